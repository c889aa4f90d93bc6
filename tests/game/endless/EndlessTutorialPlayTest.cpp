// The endless tutorial with its real actors: the three introduction steps driven by real touches,
// the drag under the tutorial ball, the scripted return and the hand-over to ordinary play.
#include <gtest/gtest.h>

#include <string>

#include "Input/InputLayer.h"
#include "Match/Endless/GameLayerEndlessTutorial.h"
#include "Match/GameScene.h"
#include "Sprites/BallSpriteEndless.h"
#include "Sprites/PlayerSpriteEndless.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/VisibleRect.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/platform/System.h"
#include "engine/resources/SpriteFrameCache.h"
#include "harness/EngineHarness.h"

namespace {

// Plays the endless tutorial from its first hint into ordinary play, with a real layer, player and
// balls under a scene that only counts start prompts and adds up the score. Control runs through
// the layer's steps: a tap on the first hint moves step 1 to 2, a drag under the landed ball
// returns it and moves to 3, and then the prompt comes and touches are given back. The tests share
// this clock, so each advance() counts on from the state the earlier touches left. gameStart()
// opens the introduction on its first call and play on the call after the hand-over.
class RecordingScene : public GameScene {
public:
    static RecordingScene* create() { return eng::createAutoreleased<RecordingScene>(); }
    // Adds straight to the stored total, so a test can read the point from getScore() as soon as
    // the ball is returned.
    void addScore(long long n) override { setScore(getScore() + n); }
    void gameTapStartTutorial() override { ++prompts; }
    int prompts = 0;
};

// Holds the scene at the start of step 1. The scene is autoreleased and kept by the director, and
// layer and player are reached through it, so the fixture releases none of them.
class TutorialPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* cache = eng::SpriteFrameCache::getInstance();
        // The sheets go in before any actor is created, since the sprites take their pictures from
        // this cache.
        for (const char* sheet : {"main_gameimage1.plist", "enemy/enemy_1.plist", "main_back.plist", "main_tutorial.plist",
                                  "main_gameimage3.plist"})
            cache->addSpriteFramesWithFile(sheet);
        // A fixed seed gives each run the same draws; TearDown puts the shared random source back
        // so that later tests don't inherit it.
        eng::sys::seedRandom(16807);
        scene = RecordingScene::create();
        layer = GameLayerEndlessTutorial::create();
        ASSERT_NE(layer, nullptr);
        scene->addChild(layer, 1, 1);
        harness.director()->runWithScene(scene);
        harness.step();
        player = layer->getChildByTag<PlayerSpriteEndless*>(19);
        ASSERT_NE(player, nullptr);
        // The scene starts the tutorial at once, with every touch passed on.
        layer->getInputLayer()->setIsNotGameLayer(true);
        scene->setIsGameStart(true);
        layer->gameStart();
    }
    void TearDown() override { eng::sys::resetRandom(); }

    // Step 1 shown and tapped away, the tutorial ball served and landed.
    void reachLandedBall() {
        // The first hint is up by 1.3 s; a tap at 1.0 s is still ignored, so a shorter wait would
        // leave the tutorial at step 1.
        harness.advance(1.3f);
        harness.tap({160.f, 300.f});
        ASSERT_EQ(layer->getTutorialStep(), 2);
        harness.advance(1.f);
        ASSERT_TRUE(layer->getIsTutorialBallLanded());
    }

    eng::test::EngineHarness harness;
    RecordingScene* scene = nullptr;
    GameLayerEndlessTutorial* layer = nullptr;
    PlayerSpriteEndless* player = nullptr;
};

TEST_F(TutorialPlayTest, IntroductionIgnoresTapsUntilEachHintIsUp) {
    EXPECT_EQ(layer->getTutorialStep(), 1);
    EXPECT_TRUE(layer->getIsBusy());
    // At 1.0 s the layer is still busy and drops the tap. The next 0.3 s bring up the hint, and
    // only then does the same tap count.
    harness.advance(1.f);
    harness.tap({160.f, 300.f});
    EXPECT_EQ(layer->getTutorialStep(), 1);
    harness.advance(0.3f);
    ASSERT_NE(layer->getChildByTag(23), nullptr);
    EXPECT_EQ(layer->getChildByTag(21)->getPosition(), VisibleRect::center());
    EXPECT_FALSE(layer->getIsBusy());

    harness.tap({160.f, 300.f});
    EXPECT_EQ(layer->getTutorialStep(), 2);
    EXPECT_EQ(layer->getChildByTag(23), nullptr);
    // Halfway through the ball's 1 s flight the layer is busy again, so this tap must not skip
    // step 2.
    harness.advance(0.5f);
    harness.tap({160.f, 300.f});
    EXPECT_EQ(layer->getTutorialStep(), 2);
    // Nothing is launched while the introduction runs, though the opponent served.
    for (BallSpriteEndless* ball : layer->getRealBalls()) EXPECT_FALSE(ball->isVisible());
    harness.advance(0.5f);
    EXPECT_TRUE(layer->getIsTutorialBallLanded());
    EXPECT_NE(layer->getChildByTag(23), nullptr);
    EXPECT_FALSE(layer->getIsBusy());
}

// The drag moves the player by the finger's movement, not to the finger.
TEST_F(TutorialPlayTest, DragUnderTheBallReturnsItAndHandsOverToPlay) {
    reachLandedBall();
    const float startX = player->getPositionX();
    harness.touchDown(0, {250.f, 300.f});
    harness.touchMove(0, {230.f, 200.f});
    // The finger goes from 250 to 230, so the player moves by -20. The 100 points of vertical
    // movement have no effect on x.
    EXPECT_FLOAT_EQ(player->getPositionX(), startX - 20.f);
    harness.touchUp(0, {230.f, 200.f});
    // A new touch drags on from where the player stands.
    harness.touchDown(1, {40.f, 300.f});
    harness.touchMove(1, {30.f, 300.f});
    EXPECT_FLOAT_EQ(player->getPositionX(), startX - 30.f);
    EXPECT_EQ(layer->getTutorialStep(), 2);
    // Chosen to bring the player to x = 80 wherever it started: it stands at startX - 30 and the
    // finger moves by -(startX - 110). With startX = 160 the finger goes from 30 to -20 and the
    // player from 130 to 80.
    harness.touchMove(1, {30.f - (startX - 30.f - 80.f), 300.f});
    EXPECT_EQ(layer->getTutorialStep(), 3);
    EXPECT_EQ(scene->getScore(), 1);
    harness.touchUp(1, {0.f, 300.f});

    // The hand-over comes in stages after the return: the ball is gone by 0.9 s, the prompt and
    // the saved step are there by 1.1 s, and touches stop being passed on by 1.7 s.
    harness.advance(0.9f);
    EXPECT_EQ(layer->getTutorialBall(), nullptr);
    EXPECT_EQ(scene->prompts, 0);
    harness.advance(0.2f);
    EXPECT_EQ(scene->prompts, 1);
    EXPECT_EQ(PrivateUserDefault::getTutorialEndlessStep(), 1);
    EXPECT_TRUE(layer->getInputLayer()->getIsNotGameLayer());
    harness.advance(0.6f);
    EXPECT_FALSE(layer->getInputLayer()->getIsNotGameLayer());
    // Taps of step 3 do nothing.
    harness.tap({160.f, 300.f});
    EXPECT_EQ(layer->getTutorialStep(), 3);

    // The second gameStart() begins play instead of the introduction, and ball 0 is placed at the
    // middle of the table's top edge.
    layer->gameStart();
    EXPECT_TRUE(layer->getIsPlaying());
    const eng::Rect table = layer->getChildByTag(4)->getBoundingBox();
    EXPECT_EQ(layer->getRealBall(0)->getPosition(), eng::Vec2(table.getMidX(), table.getMaxY()));
}

// A drag counts only for a touch that begins after the landing. This finger goes down during the
// flight and is still down when the ball lands, yet its move of -50 leaves the player in place.
TEST_F(TutorialPlayTest, TouchBegunBeforeTheBallLandsDoesNotDrag) {
    harness.advance(1.3f);
    harness.tap({160.f, 300.f});
    harness.touchDown(0, {250.f, 300.f});
    harness.advance(1.f);
    ASSERT_TRUE(layer->getIsTutorialBallLanded());
    const float startX = player->getPositionX();
    harness.touchMove(0, {200.f, 300.f});
    EXPECT_FLOAT_EQ(player->getPositionX(), startX);
}

struct ClampCase {
    const char* name;
    // 400 is more than the width of the view, so the player reaches the margin from any starting
    // place.
    float dx;
    bool atRightEdge;  // else at the left margin
};

class TutorialClampTest : public TutorialPlayTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(TutorialClampTest, DragKeepsThePlayerWithinItsMargins) {
    reachLandedBall();
    const float margin = 0.3125f * player->getBoundingBox().size.width;
    harness.touchDown(0, {160.f, 300.f});
    harness.touchMove(0, {160.f + GetParam().dx, 300.f});
    EXPECT_FLOAT_EQ(player->getPositionX(), GetParam().atRightEdge ? VisibleRect::right().x - margin : margin);
    // Going right leads away from the ball, so step 2 stays open; going left passes under it and
    // returns it, even though the player ends at the margin.
    EXPECT_EQ(layer->getTutorialStep(), GetParam().atRightEdge ? 2 : 3);
}

INSTANTIATE_TEST_SUITE_P(Edges, TutorialClampTest,
                         ::testing::Values(ClampCase{"FarRight", 400.f, true}, ClampCase{"FarLeft", -400.f, false}),
                         [](const ::testing::TestParamInfo<ClampCase>& row) { return std::string(row.param.name); });

TEST_F(TutorialPlayTest, MissInPlaySetsGameOver) {
    reachLandedBall();
    harness.touchDown(0, {160.f, 300.f});
    harness.touchMove(0, {0.f, 300.f});
    // Long enough for the prompt, which shows by 1.1 s, but short of the 1.7 s after which a tap
    // is known to start play, so gameStart() is called directly.
    harness.advance(1.2f);
    layer->gameStart();
    BallSpriteEndless* ball = layer->getRealBall(5);
    ball->setVisible(true);
    // Shown and placed by hand 30 below the player, the ball counts as missed within a single
    // step, with no launch or flight needed.
    ball->setPosition({300.f, player->getPositionY() - 30.f});
    harness.step();
    EXPECT_TRUE(layer->getIsGameOver());
    EXPECT_TRUE(layer->getIsMissed());
}

// After the hand-over the tap-to-start begins play; a cancelled touch must not leave the player
// stuck as if a finger were still down.
TEST_F(TutorialPlayTest, TapToStartBeginsPlayAndACancelledTouchFreesTheDrag) {
    reachLandedBall();
    harness.touchDown(0, {160.f, 300.f});
    harness.touchMove(0, {0.f, 300.f});
    harness.touchUp(0, {0.f, 300.f});
    harness.advance(1.7f);
    ASSERT_FALSE(layer->getInputLayer()->getIsNotGameLayer());
    // Play starts here from a tap away from the player, not from a direct gameStart(), which needs
    // the full 1.7 s wait above.
    harness.tap({300.f, 400.f}, 5);
    ASSERT_TRUE(layer->getIsPlaying());

    const eng::Vec2 at = player->getPosition();
    harness.touchDown(1, at);
    EXPECT_TRUE(layer->getIsTouching());
    // No touchUp follows for finger 1, so the cancel alone must clear the touching state;
    // otherwise finger 2 could not take over the drag.
    harness.touchCancel(1, at);
    EXPECT_FALSE(layer->getIsTouching());
    harness.touchDown(2, at);
    harness.touchMove(2, {at.x + 50.f, 300.f});
    EXPECT_FLOAT_EQ(player->getPositionX(), at.x + 50.f);
}

}  // namespace
