// Coming back from a match: the player icon's jump to the new current stage, the scroll onto a
// new group's piece, and the game-clear ending after stage 50.
#include <gtest/gtest.h>

#include <string>

#include "Input/InputLayer.h"
#include "Screens/TitleLayer.h"
#include "Utils/VisibleRect.h"
#include "engine/director/Transition.h"
#include "engine/nodes/Layer.h"
#include "game/map/MapFixture.h"

namespace map_test {
namespace {

// Follows what the map plays by itself after a match. The stored previous and current stages
// choose between no movement, a jump within a group and a scroll followed by a jump, and a
// separate stored request starts the ending. The tests store progress, build the map and advance
// through the phases, checking positions before, during and after. Since buttons scroll with the
// map, the position helpers work out their result anew on every call. BossJumpTest derives from
// MapFixture directly because it has to pass on a frame size.
class ReturnTest : public MapFixture {
protected:
    [[nodiscard]] eng::Vec2 jumpStart(int stage) const {
        const auto* b = button(stage);
        return b->getParent()->convertToWorldSpace(b->getPosition()) + eng::Vec2(0.f, iconHeight() * 0.25f);
    }
    [[nodiscard]] eng::Vec2 onButton(int stage) const {
        const auto* b = button(stage);
        return b->getParent()->convertToWorldSpace(b->getPosition()) + eng::Vec2(0.f, iconHeight() * 0.5f);
    }
};

struct JumpCase {
    const char* name;
    int previous;
    int current;
};

class SameGroupJumpTest : public ReturnTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(SameGroupJumpTest, TheIconJumpsFromTheStageBefore) {
    const JumpCase& c = GetParam();
    // The larger of the two is unlocked, so in ChosenBelow stages 1 to 8 are open although the
    // current stage is 4.
    progress(c.previous, c.current, std::max(c.previous, c.current));
    ASSERT_NE(show(), nullptr);
    // The start is the stage before the current one, not the previous stage: ChosenBelow with 8
    // and 4 starts on 3.
    EXPECT_EQ(icon(), jumpStart(c.current - 1));
    // The icon waits before it leaves; at 0.2 s it has not moved, and by 0.8 s it has landed.
    advance(0.2f);
    EXPECT_EQ(icon(), jumpStart(c.current - 1));
    advance(0.6f);
    EXPECT_EQ(icon(), onButton(c.current));
    EXPECT_EQ(PrivateUserDefault::getCurrentStage(), c.current);
}

// A stage chosen on the map and left unplayed also jumps, even below the last one played.
INSTANTIATE_TEST_SUITE_P(Returns, SameGroupJumpTest,
                         ::testing::Values(JumpCase{"Stage3Won", 3, 4}, JumpCase{"ChosenBelow", 8, 4},
                                           JumpCase{"Stage12Won", 12, 13}),
                         [](const auto& row) { return std::string(row.param.name); });

struct BossCase {
    const char* name;
    eng::Size frame;
    int current;
    // 10 points at icon scale 1.0 and 5 on the short screen, where the scale is 0.8.
    float less;  // the rise is the stage step less this
};

class BossJumpTest : public MapFixture, public ::testing::WithParamInterface<BossCase> {
protected:
    BossJumpTest() : MapFixture(GetParam().frame) {}
};

// The landing height is checked as start plus climb, not through restingOn(), so it depends on the
// stage step and the deduction for the screen.
TEST_P(BossJumpTest, TheBossPortraitRisesAtOnceAndTheIconClimbsOneStep) {
    const BossCase& c = GetParam();
    progress(c.current - 1, c.current, c.current);
    ASSERT_NE(show(), nullptr);
    const eng::Size size = button(c.current)->getContentSize();
    // The last 10 is the raise of a chosen boss. It is already there after the first frame, with
    // no time advanced.
    EXPECT_FLOAT_EQ(portrait(c.current)->getPositionY(),
                    size.height / 2.f + portrait(c.current)->getContentSize().height / 2.f + 10.f);
    const eng::Vec2 start = icon();
    advance(0.8f);
    EXPECT_FLOAT_EQ(icon().x, start.x);
    EXPECT_FLOAT_EQ(icon().y, start.y + map->getStageStep() - c.less);
}

// Boss 50 is included because group 10 has its own button factors; stages 49 and 50 are still one
// step apart.
INSTANTIATE_TEST_SUITE_P(Screens, BossJumpTest,
                         ::testing::Values(BossCase{"Boss5Scale1", kTallFrame, 5, 10.f},
                                           BossCase{"Boss5ScaleSmall", {640.f, 960.f}, 5, 5.f},
                                           BossCase{"Boss50Scale1", kTallFrame, 50, 10.f}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ReturnTest, ANewGroupScrollsOnAPieceAndLocksTouchesUntilTheIconArrives) {
    // Boss 5 won and stage 6 opened: the current stage lies in group 2, yet the map starts on
    // piece 1, where the icon stands.
    progress(5, 6, 6);
    ASSERT_NE(show(), nullptr);
    const float visibleTop = VisibleRect::top().y;
    EXPECT_FLOAT_EQ(piece(1)->getBoundingBox().getMaxY(), visibleTop);
    EXPECT_EQ(icon(), jumpStart(5));
    auto* input = map->getChildByTag<InputLayer*>(SelectLayer::kInputLayerTag);
    EXPECT_FALSE(input->isTouchEnabled());

    // The whole map scrolls down by the second piece's height.
    advance(0.8f);
    // Piece 2 overlaps piece 1 by a point, so a scroll by its full height brings its top to one
    // point below the visible top.
    const float scrolled = visibleTop - piece(2)->getBoundingBox().size.height;
    EXPECT_FLOAT_EQ(piece(1)->getBoundingBox().getMaxY(), scrolled);
    drag({30.f, 300.f}, {30.f, 200.f});
    EXPECT_FLOAT_EQ(piece(1)->getBoundingBox().getMaxY(), scrolled) << "the drag was not taken";
    // About 2.9 s in, the icon is still on its way; the next 0.4 s must bring it onto the button
    // and give touches back.
    advance(2.1f);
    EXPECT_NE(icon(), onButton(6));
    advance(0.4f);
    EXPECT_EQ(icon(), onButton(6));
    EXPECT_TRUE(input->isTouchEnabled());
    // Pressed and not released, because isDragging() holds only while the finger is down.
    boot.harness().touchDown(0, {30.f, 300.f});
    boot.step();
    EXPECT_TRUE(map->isDragging());
}

TEST_F(ReturnTest, ALostMatchLeavesTheIconOnItsStage) {
    // Previous and current are equal after a loss, so there is no jump and the icon is at its
    // resting height from the first frame.
    progress(9, 9, 9);
    ASSERT_NE(show(), nullptr);
    const eng::Vec2 start = icon();
    EXPECT_EQ(start, onButton(9));
    advance(1.f);
    EXPECT_EQ(icon(), start);
}

class GameClearTest : public ReturnTest {
protected:
    void SetUp() override {
        progress(50, 50, 50);
        // Boss 50 counts as beaten through the unlock of 51, although the map has no such stage.
        // The unlocked stage stays at 50.
        PrivateUserDefault::setIsStageUnlock(51, true);
        PrivateUserDefault::setShowGameClear(true);
        // Asks for the banner as well, so that its absence shows the ending takes precedence.
        PrivateUserDefault::setShowMapName(true);
        audio->clearCalls();
        // The build's audio calls are kept, since the ending starts its sounds while the map is
        // built. A fatal failure in SetUp() keeps the test body from running.
        ASSERT_NE(show(true), nullptr);
    }
    // Null once the ending has been dismissed, which the tests use as the sign that it is over.
    [[nodiscard]] eng::Node* black() const { return map->getChildByTag(SelectLayer::kOverlayTag); }
};

TEST_F(GameClearTest, PlaysOnceWithTheMenusOffAndEndsAtTheFirstTouchAfterwards) {
    EXPECT_FALSE(PrivateUserDefault::getShowGameClear());
    EXPECT_TRUE(map->getIsBusy());
    EXPECT_EQ(map->getChildByTag(SelectLayer::kBannerPictureTag), nullptr);
    // Back is not among these menus and keeps working during the ending.
    for (const auto* menu : {map->getStageMenu(), map->getStartMenu(), map->getItemMenu()}) {
        EXPECT_FALSE(menu->isEnabled());
    }
    ASSERT_NE(black(), nullptr);
    EXPECT_EQ(black()->getOpacity(), 0);

    // Boss 50's flag drops onto its resting place.
    ASSERT_EQ(flags().size(), 10u);
    const auto* flag = flags().back();
    const float flagHeight = flag->getBoundingBox().size.height;
    const float bossBottom = button(50)->getBoundingBox().getMinY();
    // The drop starts 2 flag heights above the button's lower edge and ends at 0.35, a fall of
    // 1.65 heights.
    EXPECT_FLOAT_EQ(flag->getPositionY(), bossBottom + flagHeight * 2.f);
    advance(1.1f);
    EXPECT_NEAR(flag->getPositionY(), bossBottom + flagHeight * 0.35f, 1e-3f);
    advance(1.f);
    EXPECT_EQ(effectCount("SE_Cheer.mp3"), 1);
    EXPECT_EQ(black()->getOpacity(), 150);

    // Touches wait for the whole presentation.
    tap({30.f, 300.f});
    EXPECT_NE(black(), nullptr);
    advance(2.2f);
    EXPECT_FALSE(map->getIsBusy());
    // Forgets the sounds of the ending, so the music found below was started by the tap.
    audio->clearCalls();
    tap({30.f, 300.f});
    EXPECT_EQ(black(), nullptr);
    // The dismissing touch is used up and does not also begin a drag.
    EXPECT_FALSE(map->isDragging());
    for (const auto* menu : {map->getStageMenu(), map->getStartMenu(), map->getItemMenu()}) {
        EXPECT_TRUE(menu->isEnabled());
    }
    const auto music = audio->getCalls("playBackgroundMusic");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].path, "BGM_Title.mp3");
    EXPECT_TRUE(music[0].loop);

    // The next visit shows the flag at rest and no ending.
    ASSERT_NE(show(), nullptr);
    EXPECT_EQ(black(), nullptr);
    // Looks the flag up again, because the earlier pointer belongs to the replaced scene.
    EXPECT_FLOAT_EQ(flags().back()->getPositionY(),
                    button(50)->getBoundingBox().getMinY() + flags().back()->getBoundingBox().size.height * 0.35f);
}

TEST_F(GameClearTest, StopsTheMusicAndCheersWithTheLogoAndRain) {
    EXPECT_EQ(audio->getCalls("stopBackgroundMusic").size(), 1u);
    EXPECT_EQ(effectCount("SE_clear.mp3"), 1);
    advance(1.3f);
    eng::Node* logo = nullptr;
    eng::Node* rain = nullptr;
    for (auto* child : black()->getChildren()) {
        // The overlay's children are told apart by class name; if there were several of a kind,
        // the last would be taken.
        if (child->getClassName() == "Sprite") logo = child;
        if (child->getClassName() == "ParticleSystemQuad") rain = child;
    }
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(rain, nullptr);
    const eng::Vec2 centre = VisibleRect::center();
    EXPECT_EQ(logo->getPosition(), eng::Vec2(centre.x, centre.y + logo->getBoundingBox().size.height / 2.f));
    EXPECT_TRUE(rain->isVisible());
}

TEST_F(GameClearTest, BackLeavesDuringThePresentation) {
    // Tapped straight after the build, while the map is still busy and the other menus are off.
    tapNode(map->getChildByTag(SelectLayer::kBackMenuTag)->getChildren().at(0));
    boot.step();
    auto* fade = dynamic_cast<eng::TransitionFade*>(eng::Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_NE(dynamic_cast<TitleLayer*>(fade->getInScene()), nullptr);
}

}  // namespace
}  // namespace map_test
