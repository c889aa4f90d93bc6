// Dragging and snapping the map, the group-name banner, choosing a stage, Start and back, all
// through the engine's touch dispatch.
#include <gtest/gtest.h>

#include <string>

#include "Screens/LoadingScene.h"
#include "Screens/TitleLayer.h"
#include "Utils/VisibleRect.h"
#include "engine/director/Transition.h"
#include "game/map/MapFixture.h"

namespace map_test {
namespace {

// Left of every button and flag, below the item frame, above Start and back.
constexpr float kDragX = 30.f;

// Drives the map with a finger at kDragX, clear of the buttons, and follows what a release sets
// off: a snap onto a piece, a settling time during which the map counts as moving, then a banner
// if the shown group has changed. press(), moveTo() and release() split a gesture so that a test
// can look at the map in the middle of it, while the inherited drag() performs a whole one. Taps
// on stages, Start and Back use the same dispatch, and their tests check the refusals that
// isMoving and isBusy stand for. Time passes only through steps and advance().
class NavigationTest : public MapFixture {
protected:
    [[nodiscard]] float top(int group) const { return piece(group)->getBoundingBox().getMaxY(); }
    [[nodiscard]] float bottom(int group) const { return piece(group)->getBoundingBox().getMinY(); }
    // Like moveTo() and release(), steps one frame after the event, so the next check sees its
    // effect.
    void press(float y) {
        boot.harness().touchDown(0, {kDragX, y});
        boot.step();
    }
    void moveTo(float y) {
        boot.harness().touchMove(0, {kDragX, y});
        boot.step();
    }
    void release(float y) {
        boot.harness().touchUp(0, {kDragX, y});
        boot.step();
    }
    // The running scene once a fade has been asked for, and the scene it fades to.
    [[nodiscard]] eng::TransitionFade* fade() const {
        // Null while an ordinary scene is running, which is how a test shows that no scene change
        // was asked for. After a tap the tests step one more frame before they look.
        return dynamic_cast<eng::TransitionFade*>(eng::Director::getInstance()->getRunningScene());
    }
};

TEST_F(NavigationTest, DraggingStopsAtTheFirstPieceAndAtThePieceOfTheUnlockedGroup) {
    ASSERT_NE(show(), nullptr);
    const float visibleTop = VisibleRect::top().y;
    // Up: the first piece's bottom may not rise above 0.
    press(200.f);
    moveTo(250.f);
    moveTo(400.f);
    EXPECT_FLOAT_EQ(bottom(1), 0.f);
    // Old y less new y, 250 - 400 = -150. The value follows the finger, even though the map itself
    // stopped at its limit.
    EXPECT_FLOAT_EQ(map->getLastMoveDelta(), -150.f);
    release(400.f);
    advance(1.f);
    EXPECT_FLOAT_EQ(top(1), visibleTop) << "the release snaps back";
    // Down: the piece of the unlocked group (1 here) may not sink below the visible top.
    press(400.f);
    moveTo(200.f);
    EXPECT_FLOAT_EQ(top(1), visibleTop);
    // The next piece still overlaps piece 1 by a point, so the area above the limit stays covered.
    EXPECT_LT(piece(2)->getBoundingBox().getMinY(), visibleTop + 1.f);
    release(200.f);
    advance(1.f);
}

TEST_F(NavigationTest, ReleaseSnapsToTheNextPieceAndNamesItsGroupOnce) {
    // Opens group 2 but stores no new current stage, so the map still starts on piece 1 with no
    // jump running.
    unlockThrough(6);
    ASSERT_NE(show(), nullptr);
    const float visibleTop = VisibleRect::top().y;
    drag({kDragX, 500.f}, {kDragX, 100.f});
    EXPECT_TRUE(map->getIsMoving());
    EXPECT_EQ(effectCount("SE_Move_1.mp3"), 1);
    // Long enough for the snap, but short of the 0.5 s after which the banner appears.
    advance(0.3f);
    EXPECT_FLOAT_EQ(top(2), visibleTop);
    // 0.5 s after the release: the drag form of the banner.
    advance(0.25f);
    EXPECT_FALSE(map->getIsMoving());
    EXPECT_TRUE(map->getIsBusy());
    // The shown group has changed from 1 to 2, and that change is what brings up the banner.
    EXPECT_EQ(map->getShownGroup(), 2);
    ASSERT_NE(map->getChildByTag(SelectLayer::kBannerPictureTag), nullptr);
    ASSERT_NE(map->getChildByTag(SelectLayer::kBannerBackTag), nullptr);
    // While it shows, drags are refused.
    drag({kDragX, 100.f}, {kDragX, 300.f});
    EXPECT_FLOAT_EQ(top(2), visibleTop);
    advance(2.f);
    EXPECT_FALSE(map->getIsBusy());
    // The drag form is removed from the map when it ends, unlike the entry form, which stays there
    // at opacity 0.
    EXPECT_EQ(map->getChildByTag(SelectLayer::kBannerPictureTag), nullptr);
    EXPECT_EQ(map->getChildByTag(SelectLayer::kBannerBackTag), nullptr);

    // Piece 2 holds the unlocked group now: the map sinks no further, and snapping back onto the
    // same piece names nothing.
    press(500.f);
    moveTo(200.f);
    EXPECT_FLOAT_EQ(top(2), visibleTop);
    release(200.f);
    advance(1.f);
    EXPECT_FLOAT_EQ(top(2), visibleTop);
    EXPECT_EQ(map->getChildByTag(SelectLayer::kBannerPictureTag), nullptr);
}

TEST_F(NavigationTest, ASnapOfOnePointOrLessMovesNothingButStillSettles) {
    unlockThrough(6);
    ASSERT_NE(show(), nullptr);
    const float before = top(1);
    // A single move from 300 to 299 leaves piece 1 one point off its snap position, which is the
    // largest gap that is not corrected.
    drag({kDragX, 300.f}, {kDragX, 299.f}, 1);
    EXPECT_FLOAT_EQ(top(1), before - 1.f);
    EXPECT_EQ(effectCount("SE_Move_1.mp3"), 0);
    EXPECT_TRUE(map->getIsMoving());
    // A stage tap while it settles is refused.
    PrivateUserDefault::setIsStageUnlock(2, true);
    tapNode(button(2));
    // Stage 2 is open and not current, so the settling alone accounts for the refusal.
    EXPECT_EQ(map->getCurrentStage(), 1);
    // Goes past the 0.5 s settling time; the one-point offset remains afterwards.
    advance(0.6f);
    EXPECT_FALSE(map->getIsMoving());
    EXPECT_FLOAT_EQ(top(1), before - 1.f);
}

struct TapCase {
    const char* name;
    int stage;
    bool moves;
};

class StageTapTest : public NavigationTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(StageTapTest, OnlyAnotherUnlockedStageMovesTheIcon) {
    const TapCase& c = GetParam();
    // Stages 1 to 4 are open and the icon rests on 3. This gives an open stage on either side, the
    // current one, and boss 5 still locked.
    progress(3, 3, 4);
    ASSERT_NE(show(), nullptr);
    const eng::Vec2 start = icon();
    tapNode(button(c.stage));
    EXPECT_EQ(effectCount("SE_Enter.mp3"), c.moves ? 1 : 0);
    // The choice is stored at the tap, before the icon has arrived.
    EXPECT_EQ(PrivateUserDefault::getCurrentStage(), c.moves ? c.stage : 3);
    EXPECT_EQ(map->getIsMoving(), c.moves);
    advance(0.3f);
    EXPECT_FALSE(map->getIsMoving());
    EXPECT_EQ(icon(), c.moves ? restingOn(c.stage) : start);
}

INSTANTIATE_TEST_SUITE_P(Taps, StageTapTest,
                         ::testing::Values(TapCase{"Unlocked", 2, true}, TapCase{"UnlockedAbove", 4, true},
                                           TapCase{"Current", 3, false}, TapCase{"LockedBoss", 5, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(NavigationTest, ABeatenBossFlagTakesNoTap) {
    progress(7, 7, 7);
    ASSERT_NE(show(), nullptr);
    advance(1.f);
    ASSERT_EQ(flags().size(), 1u);
    const eng::Vec2 before = icon();
    // The flag carries the same tag as stage 1's button, so a tap that it took could pass for
    // choosing stage 1.
    tapNode(flags()[0]);
    EXPECT_EQ(icon(), before);
    EXPECT_EQ(effectCount("SE_Enter.mp3"), 0);
}

TEST_F(NavigationTest, AChosenBossRaisesItsPortraitUntilANormalStageIsChosen) {
    // Boss 15 is open but not chosen, so its portrait is visible and still at its resting height.
    progress(14, 14, 15);
    ASSERT_NE(show(), nullptr);
    eng::Node* boss = portrait(15);
    // Read before the first tap, since choosing the boss moves the portrait.
    const float rest = boss->getPositionY();
    tapNode(button(15));
    advance(0.3f);
    EXPECT_FLOAT_EQ(boss->getPositionY(), rest + 10.f);
    EXPECT_EQ(icon(), restingOn(15));
    tapNode(button(12));
    // The portrait is back down right after the tap, while the icon still needs its 0.3 s to
    // arrive.
    EXPECT_FLOAT_EQ(boss->getPositionY(), rest);
    advance(0.3f);
    EXPECT_EQ(icon(), restingOn(12));
}

struct StartCase {
    int stage;
    bool tutorial;
    int group;
};

class StartButtonTest : public NavigationTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartButtonTest, StartStoresTutorialAndGroupAndFadesToLoading) {
    const StartCase& c = GetParam();
    progress(c.stage, c.stage, c.stage);
    // Stores the opposite of the expected value, so the later check passes only if Start has
    // written it. For stage 1, false goes in and true must come out.
    PrivateUserDefault::setShowTutorial(!c.tutorial);
    ASSERT_NE(show(), nullptr);
    tapNode(map->getStartMenu()->getChildren().at(0));
    EXPECT_EQ(PrivateUserDefault::getShowTutorial(), c.tutorial);
    EXPECT_EQ(PrivateUserDefault::getCurrentGroup(), c.group);
    EXPECT_EQ(effectCount("SE_Enter.mp3"), 1);
    boot.step();
    ASSERT_NE(fade(), nullptr);
    EXPECT_FLOAT_EQ(fade()->getDuration(), 0.8f);
    EXPECT_NE(dynamic_cast<LoadingScene*>(fade()->getInScene()), nullptr);
}

// Stage 12 lies in 11 to 15, the third group. Stage 50 is the last of its group and must still
// count as group 10.
INSTANTIATE_TEST_SUITE_P(Stages, StartButtonTest,
                         ::testing::Values(StartCase{1, true, 1}, StartCase{12, false, 3}, StartCase{50, false, 10}),
                         [](const auto& row) { return "Stage" + std::to_string(row.param.stage); });

TEST_F(NavigationTest, TheEntryBannerHoldsTouchesAndStartButNotBack) {
    progress(8, 8, 8);
    PrivateUserDefault::setShowMapName(true);
    ASSERT_NE(show(), nullptr);
    // Building the map uses up the request, so the banner shows for one visit.
    EXPECT_FALSE(PrivateUserDefault::getShowMapName());
    EXPECT_TRUE(map->getIsBusy());
    auto* picture = map->getChildByTag(SelectLayer::kBannerPictureTag);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getPosition(), VisibleRect::center());

    // Three attempts that would each work on an idle map: Start, an open stage and a drag.
    tapNode(map->getStartMenu()->getChildren().at(0));
    tapNode(button(7));
    drag({kDragX, 300.f}, {kDragX, 200.f});
    EXPECT_EQ(effectCount("SE_Enter.mp3"), 0);
    EXPECT_EQ(map->getCurrentStage(), 8);
    EXPECT_FALSE(map->isDragging());
    boot.step();
    EXPECT_EQ(fade(), nullptr);

    advance(2.3f);
    EXPECT_FALSE(map->getIsBusy());
    // The entry form stays on the map, faded out.
    EXPECT_EQ(map->getChildByTag(SelectLayer::kBannerPictureTag), picture);
    EXPECT_EQ(picture->getOpacity(), 0);

    // The first visit cleared the request, so it is stored again. After the next show(), picture
    // belongs to the replaced scene and must not be used.
    PrivateUserDefault::setShowMapName(true);
    ASSERT_NE(show(), nullptr);
    ASSERT_TRUE(map->getIsBusy());
    tapNode(map->getChildByTag(SelectLayer::kBackMenuTag)->getChildren().at(0));
    // show() cleared the recorded audio calls, so this count covers the second visit alone.
    EXPECT_EQ(effectCount("SE_Enter.mp3"), 1);
    boot.step();
    ASSERT_NE(fade(), nullptr);
    EXPECT_FLOAT_EQ(fade()->getDuration(), 0.8f);
    EXPECT_NE(dynamic_cast<TitleLayer*>(fade()->getInScene()), nullptr);
}

}  // namespace
}  // namespace map_test
