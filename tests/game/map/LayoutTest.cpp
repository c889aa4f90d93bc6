// The stage map as built from stored progress: pieces, stage buttons, portraits, flags, overlays,
// the player icon and the item frame.
#include <gtest/gtest.h>

#include <string>

#include "Utils/VisibleRect.h"
#include "engine/nodes/Label.h"
#include "game/map/MapFixture.h"

namespace map_test {
namespace {

// Measures the map as it stands one frame after it is built. Progress goes into PrivateUserDefault
// before show(), which builds and runs the scene, so the checks see a map made from that progress.
// Expected positions are worked out from the bounding boxes of neighbouring pieces and buttons and
// from VisibleRect, not from fixed coordinates. The parameterized fixtures repeat one check over
// several stored progresses or screen sizes, and a screen size has to reach MapFixture's
// constructor, before the map exists.
class LayoutTest : public MapFixture {};

TEST_F(LayoutTest, FirstLaunchStacksTheTenPiecesWithOnlyStageOneOpen) {
    ASSERT_NE(show(), nullptr);
    const float top = VisibleRect::top().y;
    ASSERT_EQ(map->getMapPieces().size(), 10u);
    EXPECT_FLOAT_EQ(piece(1)->getBoundingBox().getMaxY(), top);
    for (int g = 1; g <= 10; ++g) {
        EXPECT_EQ(piece(g)->getLevel(), g);
        EXPECT_EQ(piece(g)->getTag(), SelectLayer::kMapPieceTag);
        EXPECT_EQ(piece(g)->getParent(), map);
        if (g > 1) {
            // Neighbouring pieces overlap by one point: with piece 1 ending at y 568, piece 2
            // starts at 567.
            EXPECT_FLOAT_EQ(piece(g)->getBoundingBox().getMinY(), piece(g - 1)->getBoundingBox().getMaxY() - 1.f)
                << "group " << g;
        }
    }
    // Per group: the boss first, then stages 4 to 1.
    const auto& buttons = map->getStageButtons();
    // Ten groups of five. Index order is not stage order: stage 8 is third in group 2, so it sits
    // at 5 + (5 - 3) = index 7.
    ASSERT_EQ(buttons.size(), 50u);
    EXPECT_EQ(buttons[0]->getTag(), 5);
    EXPECT_EQ(buttons[4]->getTag(), 1);
    EXPECT_EQ(buttons[5]->getTag(), 10);
    for (int s = 1; s <= 50; ++s) {
        const std::string kind = s % 5 == 0 ? "boss" : "normal";
        // Stage 1 alone shows a lit frame: s = 1 gives main_select_stage_normal.png, s = 2 the
        // same name with _off, and s = 5 main_select_stage_boss_off.png.
        EXPECT_TRUE(shows(button(s), "main_select_stage_" + kind + (s == 1 ? ".png" : "_off.png"))) << "stage " << s;
        EXPECT_EQ(button(s)->getParent(), map->getStageMenu());
        EXPECT_EQ(button(s)->getLocalZOrder(), s);
    }
    for (int boss = 5; boss <= 50; boss += 5) EXPECT_FALSE(portrait(boss)->isVisible()) << "boss " << boss;
    EXPECT_TRUE(flags().empty());

    // No scroll; the icon stands on stage 1, and the overlays start just above piece 1.
    EXPECT_EQ(map->getCurrentStage(), 1);
    EXPECT_EQ(icon(), restingOn(1));
    EXPECT_EQ(map->getPlayerIcon()->getLocalZOrder(), SelectLayer::kPlayerIconTag);
    ASSERT_EQ(map->getDarkOverlays().size(), 2u);
    const auto* dark = map->getDarkOverlays()[0];
    EXPECT_FLOAT_EQ(dark->getPositionY(), top + dark->getBoundingBox().size.height * 0.35f);
    EXPECT_FLOAT_EQ(map->getDarkOverlays()[1]->getBoundingBox().getMinY(), dark->getBoundingBox().getMaxY() - 1.f);

    // The save slots: one per group, on its first stage, written once.
    EXPECT_FALSE(PrivateUserDefault::getIsFirstGame());
    // s % 5 == 1 picks 1, 6, 11 and so on up to 46; the other forty slots must read false.
    for (int s = 1; s <= 50; ++s) EXPECT_EQ(PrivateUserDefault::getSaveSlot(s), s % 5 == 1) << "stage " << s;
}

TEST_F(LayoutTest, LaterLaunchesLeaveTheSaveSlotsAlone) {
    PrivateUserDefault::setIsFirstGame(false);
    PrivateUserDefault::setSaveSlot(8, true);
    ASSERT_NE(show(), nullptr);
    EXPECT_TRUE(PrivateUserDefault::getSaveSlot(8));
    // Slot 6 is one that a first launch fills, so finding it still false shows that the filling
    // was skipped.
    EXPECT_FALSE(PrivateUserDefault::getSaveSlot(6));
}

TEST_F(LayoutTest, ButtonsStandAtTheirFactorsBelowThePieceTop) {
    ASSERT_NE(show(), nullptr);
    // Stage 1's button height is the unit for every row, boss rows included.
    const float h = button(1)->getBoundingBox().size.height;
    struct Row {
        int stage;
        float factor;
    };
    // Within a group the factor falls by 1.5 per stage: stage 44 is fourth in group 9, so 7.4 - 3
    // * 1.5 = 2.9. Group 10 sits 0.2 of a button lower, hence 7.6, 4.6 and 1.6 for stages 46, 48
    // and 50.
    for (const Row& r : {Row{1, 7.4f}, Row{3, 4.4f}, Row{5, 1.4f}, Row{44, 2.9f}, Row{46, 7.6f}, Row{48, 4.6f},
                         Row{50, 1.6f}}) {
        const float pieceTop = piece(SelectLayer::getGroupByLevel(r.stage))->getBoundingBox().getMaxY();
        EXPECT_FLOAT_EQ(button(r.stage)->getPositionY(), pieceTop - h * r.factor) << "stage " << r.stage;
        EXPECT_FLOAT_EQ(button(r.stage)->getPositionX(), VisibleRect::center().x);
    }
    // The same 1.5 as between two neighbouring factors; the boss jump test measures the icon's
    // climb with this step.
    EXPECT_FLOAT_EQ(map->getStageStep(), 1.5f * h);
}

struct PortraitCase {
    const char* name;
    int current;
    int unlocked;  // stages 1 to this are open
    bool boss5;
    bool boss10;
};

class PortraitTest : public MapFixture, public ::testing::WithParamInterface<PortraitCase> {};

// A portrait appears once the stage before the boss is open: 4 open shows boss 5, 8 open does not
// yet show boss 10, and 9 open does. Stage9Open keeps the current stage at 3, which proves that
// the unlocked stage counts and not only the current one.
TEST_P(PortraitTest, ABossShowsOnceItsStageIsNear) {
    const PortraitCase& c = GetParam();
    // Previous and current are equal, so no jump is pending when the portraits are read.
    progress(c.current, c.current, c.unlocked);
    ASSERT_NE(show(), nullptr);
    EXPECT_EQ(portrait(5)->isVisible(), c.boss5);
    EXPECT_EQ(portrait(10)->isVisible(), c.boss10);
    EXPECT_FALSE(portrait(15)->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Progress, PortraitTest,
                         ::testing::Values(PortraitCase{"Stage3", 3, 3, false, false},
                                           PortraitCase{"Stage4Current", 4, 4, true, false},
                                           PortraitCase{"Stage9Open", 3, 9, true, true},
                                           PortraitCase{"Stage8", 8, 8, true, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LayoutTest, BeatenBossesCarryAFlagAndAFinishedMapHasNoOverlays) {
    progress(50, 50, 50);
    ASSERT_NE(show(), nullptr);
    // Boss 50 is beaten only once its win has opened "stage 51".
    ASSERT_EQ(flags().size(), 9u);
    for (int boss = 5; boss <= 45; boss += 5) {
        // Flags come back in boss order, so boss 5 is at index 0 and boss 45 at index 8.
        const auto* flag = flags()[static_cast<std::size_t>(boss / 5 - 1)];
        EXPECT_EQ(flag->getLocalZOrder(), 1);
        EXPECT_FLOAT_EQ(flag->getPositionX(), VisibleRect::center().x / 2.f);
        EXPECT_FLOAT_EQ(flag->getPositionY(),
                        button(boss)->getBoundingBox().getMinY() + flag->getBoundingBox().size.height * 0.35f);
    }
    // With the last group open there is no locked piece left above to darken.
    EXPECT_TRUE(map->getDarkOverlays().empty());
    // Scrolled so that piece 10 meets the top of the visible area.
    EXPECT_FLOAT_EQ(piece(10)->getBoundingBox().getMaxY(), VisibleRect::top().y);
    EXPECT_EQ(map->getShownGroup(), 10);
    // Placed on the button, then scrolled with it: the same point up to rounding.
    EXPECT_NEAR(icon().x, restingOn(50).x, 1e-3f);
    EXPECT_NEAR(icon().y, restingOn(50).y, 1e-3f);
}

TEST_F(LayoutTest, AJumpStartsOnTheStageBeforeAndScrollsToItsPiece) {
    // Won stage 6 and moved on to 7, both in group 2, so the map can open directly on piece 2.
    progress(6, 7, 7);
    ASSERT_NE(show(), nullptr);
    const eng::Vec2 six = button(6)->getParent()->convertToWorldSpace(button(6)->getPosition());
    // An icon about to jump stands a quarter of its height above the button, not the half that
    // restingOn() uses for a normal stage.
    EXPECT_EQ(icon(), six + eng::Vec2(0.f, iconHeight() * 0.25f));
    EXPECT_FLOAT_EQ(piece(2)->getBoundingBox().getMaxY(), VisibleRect::top().y);
    // The overlays scrolled with the map: still just above the unlocked group's piece.
    EXPECT_FLOAT_EQ(map->getDarkOverlays()[0]->getPositionY(),
                    piece(2)->getBoundingBox().getMaxY() + map->getDarkOverlays()[0]->getBoundingBox().size.height * 0.35f);
}

// A corrupted store must not leave the icon without a button.
TEST_F(LayoutTest, AStoredStageOutsideTheMapIsReadAsTheNearestStage) {
    for (int stored : {0, -7}) {
        // Written under its key instead of through setCurrentStage(), so the setter takes no part
        // in what is stored.
        PrivateUserDefault::setValue(PrivateUserDefault::getKeyName("CurrentStageNumber"), stored);
        PrivateUserDefault::setPreviousStage(stored);
        // The second round replaces the first scene, and map then points to the new layer.
        ASSERT_NE(show(), nullptr) << stored;
        EXPECT_EQ(map->getCurrentStage(), 1);
        EXPECT_EQ(icon(), restingOn(1));
    }
}

// The number in a case name is the visible top in points, half the frame height: 960 / 2 = 480 and
// 854 / 2 = 427.
struct ScaleCase {
    const char* name;
    eng::Size frame;
    float scale;
};

class IconScaleTest : public MapFixture, public ::testing::WithParamInterface<ScaleCase> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() already works
    // here, in time for the engine to boot with this frame.
    IconScaleTest() : MapFixture(GetParam().frame) {}
};

TEST_P(IconScaleTest, ShortScreensShrinkButtonsFlagsAndIcon) {
    // Stage 6 being open means boss 5 is beaten, which supplies the one flag measured below.
    progress(6, 6, 6);
    ASSERT_NE(show(), nullptr);
    EXPECT_FLOAT_EQ(map->getIconScale(), GetParam().scale);
    EXPECT_FLOAT_EQ(button(3)->getScale(), GetParam().scale);
    EXPECT_FLOAT_EQ(map->getPlayerIcon()->getScale(), GetParam().scale);
    ASSERT_EQ(flags().size(), 1u);
    EXPECT_FLOAT_EQ(flags()[0]->getScale(), GetParam().scale);
}

// Top480 and Top500 close in on the switch from 0.8 to 1.0: it lies above 480 points and no higher
// than 500.
INSTANTIATE_TEST_SUITE_P(Screens, IconScaleTest,
                         ::testing::Values(ScaleCase{"Top480", {640.f, 960.f}, 0.8f},
                                           ScaleCase{"Top427", {640.f, 854.f}, 0.8f},
                                           ScaleCase{"Top568", {640.f, 1136.f}, 1.f},
                                           ScaleCase{"Top500", {640.f, 1000.f}, 1.f}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LayoutTest, ItemFrameHoldsBothIconsWithTheirCounts) {
    // One item in stock and one at zero, to cover both states in a single build.
    PrivateUserDefault::setPowerDown(3);
    PrivateUserDefault::setPowerUp(0);
    ASSERT_NE(show(), nullptr);
    const eng::Rect frame = map->getChildByTag(SelectLayer::kItemFrameTag)->getBoundingBox();
    auto* down = map->getPowerDownItem();
    auto* up = map->getPowerUpItem();
    EXPECT_FLOAT_EQ(down->getPositionY(), frame.getMaxY() - down->getBoundingBox().size.height * 1.1f);
    EXPECT_FLOAT_EQ(up->getPositionY(), frame.getMinY() + up->getBoundingBox().size.height * 1.2f);
    // Both icons start out grey whatever their count, so colour does not tell stock from none; the
    // enabled state does.
    EXPECT_EQ(down->getColor(), eng::Color3B::GRAY);
    EXPECT_EQ(up->getColor(), eng::Color3B::GRAY);
    EXPECT_TRUE(down->isEnabled());
    EXPECT_FALSE(up->isEnabled());
    EXPECT_EQ(map->getPowerDownCountLabel()->getString(), "3");
    EXPECT_EQ(map->getPowerUpCountLabel()->getString(), "0");
    EXPECT_FALSE(map->getItemUseMarker()->isVisible());
}

}  // namespace
}  // namespace map_test
