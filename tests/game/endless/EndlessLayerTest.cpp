// The endless layers as the match scene and the input layer use them: the input layer as child
// tag 20, the start, the opponent's report, and grab-and-drag of the player through real touches,
// including ends that get lost to a cancel or a pause.
#include <gtest/gtest.h>

#include "Input/InputLayer.h"
#include "Match/Endless/GameLayerEndless.h"
#include "Match/Endless/GameLayerEndlessTutorial.h"
#include "Match/GameScene.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "harness/EngineHarness.h"

namespace {

// Lets a test set the two state flags directly, without running the scene's own way into a match
// or out of it. Both fixtures below put their layer into one of these as child 1, and the layer
// then finds it through getGameScene.
class TestScene : public GameScene {
public:
    static TestScene* create() { return eng::createAutoreleased<TestScene>(); }
    void setStarted(bool started) { isGameStart = started; }
    void setOver(bool over) { isGameOver = over; }
};

// Stands in for the endless player: a 40 x 60 box centred at (160, 100).
eng::Node* addPlayer(eng::Node* layer) {
    eng::Node* player = eng::Node::create();
    player->setContentSize({40.f, 60.f});
    // The middle anchor makes the position mean the centre, so the box reaches 20 to each side of
    // x 160 and 30 above and below y 100.
    player->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    player->setPosition({160.f, 100.f});
    // The second 19 is the tag. Touches on the layer drag whatever node carries it, so a bare node
    // is enough here.
    layer->addChild(player, 19, 19);
    return player;
}

// Searches the recorded calls for the file name anywhere in the path, so a folder in front of it
// does not matter. The result is a running total, which is why tests compare it before and after a
// step.
std::size_t hitSounds() {
    std::size_t n = 0;
    for (const auto& call : eng::SimpleAudioEngine::getInstance()->getCalls("playEffect"))
        if (call.path.find("SE_Hit.mp3") != std::string::npos) ++n;
    return n;
}

// Runs a scene holding the layer and a plain player node for one frame, with the match not yet
// started. A test that needs dragging calls startPlay first. The raw pointers own nothing; the
// nodes live as long as the scene tree holds them.
class EndlessLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = TestScene::create();
        layer = GameLayerEndless::create();
        // A fatal check, because the next line already uses the layer; a failure here also keeps
        // the test body from running.
        ASSERT_NE(layer, nullptr);
        player = addPlayer(layer);
        scene->addChild(layer, 1, 1);
        harness.director()->runWithScene(scene);
        harness.step();
    }

    // The tap-to-start, then the scene reports play.
    void startPlay() {
        // The tap lands well away from the player's box and uses finger 9, so it cannot be mixed
        // up with fingers 0 and 1 of the tests. It comes while the start flag is still off.
        harness.tap({300.f, 400.f}, 9);
        scene->setStarted(true);
    }

    eng::test::EngineHarness harness;
    TestScene* scene = nullptr;
    GameLayerEndless* layer = nullptr;
    eng::Node* player = nullptr;
};

// The casts compare pointers of the same base type, since the address of a base part may differ
// from that of the whole object. The last check shows that removing the child also clears what
// getInputLayer returns.
TEST_F(EndlessLayerTest, InputLayerIsChildTwentyWithTheLayerAsDelegate) {
    InputLayer* input = layer->getInputLayer();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input, layer->getChildByTag(20));
    EXPECT_EQ(input->getLocalZOrder(), 20);
    EXPECT_TRUE(input->isTouchEnabled());
    EXPECT_EQ(input->getTouchDelegate(), static_cast<TouchDelegate*>(layer));
    EXPECT_EQ(input->getInputHost(), static_cast<InputHost*>(scene));
    EXPECT_EQ(layer->getGameScene(), scene);
    layer->removeChildByTag(20);
    EXPECT_EQ(layer->getInputLayer(), nullptr);
}

// The second gameStart must leave the step scheduled, not toggle it off, and the three frames show
// that it stays so.
TEST_F(EndlessLayerTest, GameStartRunsThePerFrameStep) {
    auto* scheduler = harness.director()->getScheduler();
    EXPECT_FALSE(scheduler->isUpdateScheduled(static_cast<eng::Node*>(layer)));
    layer->gameStart();
    EXPECT_TRUE(scheduler->isUpdateScheduled(static_cast<eng::Node*>(layer)));
    layer->gameStart();
    harness.step(3);
    EXPECT_TRUE(scheduler->isUpdateScheduled(static_cast<eng::Node*>(layer)));
}

TEST_F(EndlessLayerTest, OpponentReportPlaysTheHitUnlessTheMatchIsOver) {
    layer->enemyAfterHit();
    EXPECT_EQ(hitSounds(), 1u);
    scene->setOver(true);
    layer->enemyAfterHit();
    EXPECT_EQ(hitSounds(), 1u);
}

TEST_F(EndlessLayerTest, ReportsWithoutActorsDoNothing) {
    layer->ballAfterServe(3);
    layer->playerAfterHit();
    layer->playerAfterLose();
    layer->changeTouchMoved({5.f, 5.f});
    EXPECT_EQ(player->getPosition(), eng::Vec2(160.f, 100.f));
}

// Without startPlay the finger is not even counted, so there is no half-open touch left when play
// begins.
TEST_F(EndlessLayerTest, BeforeTheStartTouchesDoNotDrag) {
    harness.touchDown(0, {160.f, 100.f});
    harness.touchMove(0, {220.f, 100.f});
    EXPECT_EQ(layer->getTouchCount(), 0);
    EXPECT_FLOAT_EQ(player->getPositionX(), 160.f);
}

// The grab at x 165 is 5 to the right of the centre, yet the move to 20 puts the player at 20, not
// 15: no offset is kept. The touch's y of 300 or 10 is ignored, and x is not clamped at 20 or 330.
TEST_F(EndlessLayerTest, DragFollowsTheTouchXExactly) {
    startPlay();
    harness.touchDown(0, {165.f, 110.f});
    EXPECT_TRUE(layer->getIsPlayerGrabbed());
    harness.touchMove(0, {20.f, 300.f});
    EXPECT_EQ(player->getPosition(), eng::Vec2(20.f, 100.f));
    harness.touchMove(0, {330.f, 10.f});
    EXPECT_EQ(player->getPosition(), eng::Vec2(330.f, 100.f));
    harness.touchUp(0, {330.f, 10.f});
    EXPECT_EQ(layer->getTouchCount(), 0);
}

// One point to press and whether it should grab. The name becomes part of the test's name, so it
// must be unique and made of letters and digits.
struct GrabCase {
    const char* name;
    eng::Vec2 at;
    bool grabbed;
};

class GrabBoxTest : public EndlessLayerTest, public ::testing::WithParamInterface<GrabCase> {};

// The box is the player's (140..180, 70..130) reaching one height lower, down to y 10.
TEST_P(GrabBoxTest, GrabBoxReachesOneHeightBelowThePlayer) {
    startPlay();
    harness.touchDown(0, GetParam().at);
    EXPECT_EQ(layer->getIsPlayerGrabbed(), GetParam().grabbed);
    // The same move for every row: a grabbed player goes to 60, a missed one stays at 160.
    harness.touchMove(0, {60.f, 50.f});
    EXPECT_FLOAT_EQ(player->getPositionX(), GetParam().grabbed ? 60.f : 160.f);
}

INSTANTIATE_TEST_SUITE_P(Points, GrabBoxTest,
                         ::testing::Values(GrabCase{"Centre", {160.f, 100.f}, true},
                                           GrabCase{"JustUnderTheFeet", {160.f, 65.f}, true},
                                           GrabCase{"BottomOfTheReach", {141.f, 11.f}, true},
                                           GrabCase{"BelowTheReach", {160.f, 5.f}, false},
                                           GrabCase{"AboveTheHead", {160.f, 140.f}, false},
                                           GrabCase{"BesideThePlayer", {190.f, 100.f}, false}),
                         [](const ::testing::TestParamInfo<GrabCase>& row) { return std::string(row.param.name); });

// The second finger, though far from the player, does not release the grab; it only makes moves
// ignored while the count is 2. Once it lifts, the first finger drags again without a new press.
TEST_F(EndlessLayerTest, TwoFingersHoldThePlayerUntilOneLifts) {
    startPlay();
    harness.touchDown(0, {160.f, 100.f});
    harness.touchDown(1, {300.f, 300.f});
    EXPECT_EQ(layer->getTouchCount(), 2);
    EXPECT_TRUE(layer->getIsPlayerGrabbed());
    harness.touchMove(0, {100.f, 100.f});
    EXPECT_FLOAT_EQ(player->getPositionX(), 160.f);
    harness.touchUp(1, {300.f, 300.f});
    harness.touchMove(0, {90.f, 100.f});
    EXPECT_FLOAT_EQ(player->getPositionX(), 90.f);
}

// A cancelled touch used to leave the count at 1 for good, and the player could never be dragged.
TEST_F(EndlessLayerTest, CancelledTouchGivesTheCountBack) {
    startPlay();
    harness.touchDown(0, {160.f, 100.f});
    harness.touchCancel(0, {160.f, 100.f});
    EXPECT_EQ(layer->getTouchCount(), 0);
    // A count left at 1 would become 2 here, and moves are ignored while two fingers are down.
    harness.touchDown(1, {160.f, 100.f});
    harness.touchMove(1, {200.f, 100.f});
    EXPECT_FLOAT_EQ(player->getPositionX(), 200.f);
}

// The pause switches the input layer's touches off; the finger lifts while it is up.
TEST_F(EndlessLayerTest, FingerLiftedDuringThePauseDoesNotFreezeControl) {
    startPlay();
    InputLayer* input = layer->getInputLayer();
    harness.touchDown(0, {160.f, 100.f});
    // Touches go off before the finger lifts, so the normal end does not reach the layer.
    input->setTouchEnabled(false);
    harness.touchUp(0, {160.f, 100.f});
    input->setTouchEnabled(true);
    harness.step();
    EXPECT_EQ(layer->getTouchCount(), 0);
    harness.touchDown(1, {160.f, 100.f});
    harness.touchMove(1, {70.f, 100.f});
    EXPECT_FLOAT_EQ(player->getPositionX(), 70.f);
}

// Calls the layer directly, past the input layer, so touches are counted even without startPlay.
// After two stray ends one begin must give 1, not -1.
TEST_F(EndlessLayerTest, CountNeverGoesBelowZero) {
    layer->touchEnded({0.f, 0.f});
    layer->touchEnded({0.f, 0.f});
    EXPECT_EQ(layer->getTouchCount(), 0);
    layer->touchBegan({160.f, 100.f});
    EXPECT_EQ(layer->getTouchCount(), 1);
}

TEST_F(EndlessLayerTest, WithoutAPlayerTouchesMoveNothing) {
    startPlay();
    // The fixture's pointer does not keep the node alive, so the test must not read player after
    // this.
    player->removeFromParent();
    harness.touchDown(0, {160.f, 100.f});
    harness.touchMove(0, {60.f, 100.f});
    EXPECT_FALSE(layer->getIsPlayerGrabbed());
    // The count follows fingers, not grabs, so it rises with nobody to hold.
    EXPECT_EQ(layer->getTouchCount(), 1);
}

// --- the endless tutorial layer ----------------------------------------------------------------------

class EndlessTutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = TestScene::create();
        layer = GameLayerEndlessTutorial::create();
        ASSERT_NE(layer, nullptr);
        player = addPlayer(layer);
        scene->addChild(layer, 1, 1);
        harness.director()->runWithScene(scene);
        harness.step();
    }

    eng::test::EngineHarness harness;
    TestScene* scene = nullptr;
    GameLayerEndlessTutorial* layer = nullptr;
    eng::Node* player = nullptr;
};

TEST_F(EndlessTutorialTest, StartsAtStepZeroWithItsInputLayerAtTwenty) {
    EXPECT_EQ(layer->getTutorialStep(), 0);
    EXPECT_FALSE(layer->getIsGameOver());
    InputLayer* input = layer->getInputLayer();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input, layer->getChildByTag(20));
    EXPECT_EQ(input->getLocalZOrder(), 20);
    EXPECT_EQ(input->getTouchDelegate(), static_cast<TouchDelegate*>(layer));
}

// The scene starts the tutorial at once, with its input in not-game mode.
TEST_F(EndlessTutorialTest, FirstStartShowsTheIntroductionWithoutPlay) {
    layer->getInputLayer()->setIsNotGameLayer(true);
    scene->setStarted(true);
    // One call moves the step from 0 to 1 and schedules the per-frame step, but leaves play off.
    layer->gameStart();
    EXPECT_EQ(layer->getTutorialStep(), 1);
    EXPECT_FALSE(layer->getIsPlaying());
    EXPECT_TRUE(harness.director()->getScheduler()->isUpdateScheduled(static_cast<eng::Node*>(layer)));
    // Play has not begun: a touch on the player neither grabs nor drags it.
    harness.touchDown(0, {160.f, 100.f});
    harness.touchMove(0, {60.f, 100.f});
    EXPECT_FALSE(layer->getIsTouching());
    EXPECT_FALSE(layer->getIsPlayerGrabbed());
    EXPECT_FLOAT_EQ(player->getPositionX(), 160.f);
}

// The same report gives one hit sound in the plain endless layer; at step 1 of the tutorial it
// gives none.
TEST_F(EndlessTutorialTest, OpponentReportIsSilentDuringTheIntroduction) {
    layer->gameStart();
    layer->enemyAfterHit();
    EXPECT_EQ(hitSounds(), 0u);
}

TEST_F(EndlessTutorialTest, GameOverFlag) {
    layer->setIsGameOver(true);
    EXPECT_TRUE(layer->getIsGameOver());
}

}  // namespace
