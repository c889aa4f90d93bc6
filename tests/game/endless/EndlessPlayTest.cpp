// The endless layer with its real actors and ball pools: the set-up, the serve that opens the
// rally, the per-frame judgement of strikes and misses, and the end of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Match/Endless/GameLayerEndless.h"
#include "Match/GameScene.h"
#include "Sprites/BallSpriteEndless.h"
#include "Sprites/EnemySpriteEndless.h"
#include "Sprites/PlayerSpriteEndless.h"
#include "Utils/VisibleRect.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/platform/System.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scheduler/Scheduler.h"
#include "harness/EngineHarness.h"

namespace {

// Records what the layer asks of the scene.
class RecordingScene : public GameScene {
public:
    static RecordingScene* create() { return eng::createAutoreleased<RecordingScene>(); }
    // Keeps each amount as its own entry, so a strike scored twice shows as two entries. The score
    // itself must rise too, because the opponent's next shot is drawn from it.
    void addScore(long long n) override {
        scored.push_back(n);
        setScore(getScore() + n);
    }
    // Counts calls so that a second end is noticed. The stored flag starts as true, so finding it
    // false proves that the layer passed false.
    void gameEnd(bool flag) override {
        ++ends;
        endFlag = flag;
    }
    void setMatchDecided() override { decided = true; }
    void setOver(bool over) { isGameOver = over; }

    std::vector<long long> scored;
    int ends = 0;
    bool endFlag = true;
    bool decided = false;
};

// Totals the effects played so far whose path contains the given name, so the checks below can use
// absolute counts.
std::size_t effects(const char* name) {
    std::size_t n = 0;
    for (const auto& call : eng::SimpleAudioEngine::getInstance()->getCalls("playEffect"))
        if (call.path.find(name) != std::string::npos) ++n;
    return n;
}

// Builds the layer with its real actors, then finds them by tag: 19 the player, 2 the opponent, 4
// the table. Tests either place balls by hand with showBall and step frames, or call the launch
// function directly.
class EndlessPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The frames go into the cache before the layer is created, so that its sprites can find
        // them during set-up.
        auto* cache = eng::SpriteFrameCache::getInstance();
        for (const char* sheet : {"main_gameimage1.plist", "enemy/enemy_1.plist", "main_back.plist"})
            cache->addSpriteFramesWithFile(sheet);
        // A fixed seed makes the random draws repeat from run to run.
        eng::sys::seedRandom(48271);
        scene = RecordingScene::create();
        layer = GameLayerEndless::create();
        ASSERT_NE(layer, nullptr);
        scene->addChild(layer, 1, 1);
        harness.director()->runWithScene(scene);
        harness.step();
        player = layer->getChildByTag<PlayerSpriteEndless*>(19);
        opponent = layer->getChildByTag<EnemySpriteEndless*>(2);
        table = layer->getChildByTag(4);
        // Fatal checks, since the helpers and tests use these pointers and ball ids 0 to 14
        // without looking again.
        ASSERT_NE(player, nullptr);
        ASSERT_NE(opponent, nullptr);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(layer->getRealBalls().size(), 15u);
    }

    // A still ball shown at `at`, as if in flight towards the player.
    BallSpriteEndless* showBall(int id, const eng::Vec2& at) {
        BallSpriteEndless* ball = layer->getRealBall(id);
        ball->setVisible(true);
        // Not hit means the ball is still the player's to return or miss. A test that wants it on
        // its way back sets the flag to true afterwards.
        ball->setIsHit(false);
        ball->setPosition(at);
        return ball;
    }

    // Tells whether the per-frame step is still scheduled, which is how the tests see that judging
    // has stopped.
    bool updating() {
        return harness.director()->getScheduler()->isUpdateScheduled(static_cast<eng::Node*>(layer));
    }

    // The random source is shared state outside the fixture, so it is put back after each test.
    void TearDown() override { eng::sys::resetRandom(); }

    eng::test::EngineHarness harness;
    RecordingScene* scene = nullptr;
    GameLayerEndless* layer = nullptr;
    PlayerSpriteEndless* player = nullptr;
    EnemySpriteEndless* opponent = nullptr;
    eng::Node* table = nullptr;
};

TEST_F(EndlessPlayTest, SetUpPlacesTheActorsAroundTheTableAndPoolsTheBalls) {
    EXPECT_EQ(player->getLocalZOrder(), 19);
    EXPECT_EQ(opponent->getLocalZOrder(), 2);
    EXPECT_EQ(table->getLocalZOrder(), 4);
    EXPECT_NE(layer->getInputLayer(), nullptr);
    EXPECT_EQ(player->getDelegate(), static_cast<PlayerDelegateEndless*>(layer));
    EXPECT_EQ(opponent->getDelegate(), static_cast<EnemyDelegateEndless*>(layer));

    // On a 480-high view the table's centre sits 5 points under the screen's centre.
    EXPECT_FLOAT_EQ(table->getPositionY(), 235.f);
    // The actors are checked against the table's box and their own heights, so the expectations
    // follow the sprite sizes. The player stands a quarter of its height under the near line, the
    // opponent a sixth of its height above the top edge.
    const eng::Rect box = table->getBoundingBox();
    EXPECT_FLOAT_EQ(player->getPositionX(), VisibleRect::center().x);
    EXPECT_FLOAT_EQ(player->getPositionY(),
                    GameLayerEndless::nearLine(box) - player->getBoundingBox().size.height / 4.f);
    EXPECT_FLOAT_EQ(opponent->getPositionY(), box.getMaxY() + opponent->getBoundingBox().size.height / 6.f);

    for (int id = 0; id < 15; ++id) {
        BallSpriteEndless* ball = layer->getRealBall(id);
        EXPECT_EQ(ball->getID(), id);
        EXPECT_FALSE(ball->isVisible());
        EXPECT_EQ(ball->getDelegate(), static_cast<BallDelegateEndless*>(layer));
        EXPECT_EQ(ball->getParent(), layer);
        EXPECT_EQ(ball->getLocalZOrder(), 17);
        // The shadow at 16 lies just under its ball at 17; both are drawn over the table at 4 and
        // under the player at 19.
        EXPECT_EQ(ball->getShadow()->getLocalZOrder(), 16);
    }
    ASSERT_EQ(layer->getFakeBalls().size(), 6u);
    for (BallSpriteEndless* fake : layer->getFakeBalls()) {
        EXPECT_EQ(fake->getOpacity(), 128);
        // A decoy has no delegate, so it has nobody to report to, unlike the real balls above.
        EXPECT_EQ(fake->getDelegate(), nullptr);
        EXPECT_FALSE(fake->isVisible());
        EXPECT_EQ(fake->getParent(), layer);
    }
    for (int slot : layer->getDecks().flyTypes) EXPECT_EQ(slot, 1);
    for (int slot : layer->getDecks().demons) EXPECT_EQ(slot, 1);
}

// gameStart puts ball 0 at the middle of the table's top edge at once, but the ball flies only
// some frames later, when the opponent launches it.
TEST_F(EndlessPlayTest, FirstServeComesFromTheTableThenTheOpponentLaunchesThatBall) {
    scene->setIsGameStart(true);
    layer->gameStart();
    BallSpriteEndless* first = layer->getRealBall(0);
    const eng::Rect box = table->getBoundingBox();
    EXPECT_EQ(first->getPosition(), eng::Vec2(box.getMidX(), box.getMaxY()));
    EXPECT_TRUE(updating());

    // Waits for the log line instead of a fixed time. The limit of 300 frames, five seconds at 60
    // a second, makes a serve that never comes fail instead of hanging.
    for (int frame = 0; frame < 300 && !harness.logs().contains("Ball 0 fly"); ++frame) harness.step();
    EXPECT_TRUE(harness.logs().contains("Fly type 1"));
    EXPECT_TRUE(harness.logs().contains("Ball 0 fly"));
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->getIsFlying());
    // Only the served ball is in play.
    for (int id = 1; id < 15; ++id) EXPECT_FALSE(layer->getRealBall(id)->isVisible());
}

TEST_F(EndlessPlayTest, BallWithinReachWindsThePlayerUpAndTheStrikeScoresThroughTheScene) {
    layer->gameStart();
    // The ball sits exactly on the player, so the strike takes two frames: the first only winds up
    // and notes ball 3, the second hits and scores.
    BallSpriteEndless* ball = showBall(3, player->getPosition());
    harness.step();
    EXPECT_TRUE(player->getIsReadyHit());
    EXPECT_EQ(player->getCurrentBallIndex(), 3);
    EXPECT_TRUE(scene->scored.empty());

    harness.step();
    // Comparing the whole list proves a single call with the value 1, not just a total.
    EXPECT_EQ(scene->scored, std::vector<long long>{1});
    EXPECT_TRUE(ball->getIsHit());
    EXPECT_TRUE(player->getIsHitting());
    EXPECT_TRUE(harness.logs().contains("Player hit ball 3"));
    EXPECT_EQ(effects("SE_Hit.mp3"), 1u);
    // The return heads up the table: later frames neither score again nor call it a miss.
    harness.advance(0.3f);
    EXPECT_EQ(scene->scored.size(), 1u);
    EXPECT_FALSE(layer->getIsMissed());
    EXPECT_GT(ball->getPositionY(), player->getPositionY());
}

TEST_F(EndlessPlayTest, MissIsDecidedAtOnceAndTheRunEndsWhenTheBallFallsOut) {
    layer->gameStart();
    // Off to the left and 30 points lower than the player, where the ball is called missed in the
    // first frame.
    BallSpriteEndless* ball = showBall(2, {40.f, player->getPositionY() - 30.f});
    harness.step();
    EXPECT_TRUE(layer->getIsMissed());
    EXPECT_TRUE(scene->decided);
    EXPECT_TRUE(harness.logs().contains("Miss ball 2"));
    EXPECT_EQ(effects("SE_Fall.mp3"), 1u);
    // The step must go on after the miss, because it still has to see the ball fall out.
    EXPECT_TRUE(updating());

    // Reaching the bottom edge stops the step, hides the ball and plays the cheer, but the scene
    // is not told yet.
    ball->setPositionY(VisibleRect::bottom().y);
    harness.step();
    EXPECT_FALSE(updating());
    EXPECT_FALSE(ball->isVisible());
    EXPECT_EQ(effects("SE_Cheer.mp3"), 1u);
    EXPECT_EQ(scene->ends, 0);
    harness.advance(3.6f);
    EXPECT_EQ(scene->ends, 1);
    EXPECT_FALSE(scene->endFlag);
    // The lose report has nothing more to end.
    layer->playerAfterLose();
    // Four seconds is longer than the delay before an end, so a second one set off by the lose
    // report would have shown.
    harness.advance(4.f);
    EXPECT_EQ(scene->ends, 1);
}

// The scene hears of the end three and a half seconds after the missed ball falls out, to the frame.
TEST_F(EndlessPlayTest, TheSceneEndsTheRunThreeAndAHalfSecondsAfterTheFallOut) {
    layer->gameStart();
    BallSpriteEndless* ball = showBall(2, {40.f, player->getPositionY() - 30.f});
    harness.step();
    ASSERT_TRUE(layer->getIsMissed());
    ball->setPositionY(VisibleRect::bottom().y);
    harness.step();
    ASSERT_FALSE(ball->isVisible());
    int frames = 0;
    // The bound keeps the loop finite if the end never comes.
    while (scene->ends == 0 && frames < 600) {
        harness.step();
        ++frames;
    }
    // 3.5 seconds at 60 frames a second make 210 frames, counted from the frame after the one that
    // hid the ball.
    EXPECT_EQ(frames, 210);
}

// A returned ball resting by the opponent is ahead of the falling one in the pool; it used to hold
// the run up for good.
TEST_F(EndlessPlayTest, AfterAMissAnyBallFallingOutEndsTheRun) {
    layer->gameStart();
    BallSpriteEndless* waiting = showBall(0, opponent->getPosition() - eng::Vec2(0.f, 20.f));
    // Marked as returned, with the opponent flagged as already in its stroke, ball 0 stays visible
    // beside it while ball 6 is missed.
    waiting->setIsHit(true);
    opponent->setIsHitting(true);
    BallSpriteEndless* missed = showBall(6, {40.f, player->getPositionY() - 30.f});
    harness.step();
    ASSERT_TRUE(layer->getIsMissed());
    missed->setPositionY(VisibleRect::bottom().y);
    harness.step();
    EXPECT_FALSE(updating());
    EXPECT_TRUE(waiting->isVisible());
    harness.advance(3.6f);
    EXPECT_EQ(scene->ends, 1);
}

// The opponent itself is moved down, since the exemption goes by where it stands now and not by a
// fixed height.
TEST_F(EndlessPlayTest, BallAtTheOpponentsPositionIsNotJudged) {
    layer->gameStart();
    // Where a miss would be called for any other ball.
    opponent->setPositionY(player->getPositionY() - 10.f);
    showBall(1, opponent->getPosition());
    harness.step();
    EXPECT_FALSE(layer->getIsMissed());
}

// The over flag alone stops both the sound and the launch; the report returns before a fly type is
// logged.
TEST_F(EndlessPlayTest, NoShotOnceTheMatchIsOver) {
    scene->setOver(true);
    layer->enemyAfterHit();
    EXPECT_EQ(effects("SE_Hit.mp3"), 0u);
    EXPECT_FALSE(harness.logs().contains("Fly type"));
}

// The ramp reads the scene's score by its low 32 bits.
TEST_F(EndlessPlayTest, OpponentStrokeDrawsFromTheScenesScore) {
    // The full score is 4294967301, which is 2 to the 32nd plus 5, so the log must read 5.
    scene->setScore((1LL << 32) + 5);
    // The opponent's current index chooses which pool ball the stroke launches.
    opponent->setCurrentBallIndex(4);
    layer->enemyAfterHit();
    EXPECT_TRUE(harness.logs().contains("Score 5"));
    EXPECT_TRUE(harness.logs().contains("Ball 4 fly"));
    const auto& deck = layer->getDecks().flyTypes;
    // At score 5 the first ten cards are five of type 1 and five of type 6. Drawing one moves the
    // cursor to 1 and leaves the cards in place, so the count still comes to ten.
    EXPECT_EQ(std::count(deck.begin(), deck.begin() + 10, 1), 5);
    EXPECT_EQ(std::count(deck.begin(), deck.begin() + 10, 6), 5);
    EXPECT_EQ(deck[9], 6);
    EXPECT_EQ(layer->getDecks().deckCursor, 1);
    EXPECT_TRUE(layer->getRealBall(4)->isVisible());
}

// Hands over the layer's own pools by address, so a launch changes the real balls and not copies.
// The result must not outlive the layer.
EndlessLaunch launchOf(GameLayerEndless* layer, EnemySpriteEndless* opponent) {
    EndlessLaunch launch;
    launch.realBalls = &layer->getRealBalls();
    launch.fakeBalls = &layer->getFakeBalls();
    launch.opponent = opponent;
    launch.player = layer->getChildByTag(19);
    return launch;
}

// Demon cards keep the landing point of the ball before them; plain patterns pick their own.
TEST_F(EndlessPlayTest, DemonShotKeepsTheOpponentsLandingPoint) {
    opponent->setCurrentBallIndex(7);
    // Set before the launch, because the demon shot reads its landing point from the opponent:
    // ball 7 takes over the 3.
    opponent->setCurrentBallPosition(3);
    opponent->setIsInDemonMode(true, 1.f);
    BallSpriteEndless* ball = launchEndlessShot(launchOf(layer, opponent), 13, 12);
    ASSERT_EQ(ball, layer->getRealBall(7));
    EXPECT_TRUE(ball->getIsInDemonMode());
    EXPECT_EQ(ball->getCurrentPositionIndex(), 3);
    EXPECT_EQ(opponent->getCurrentBallPosition(), 3);
    EXPECT_TRUE(ball->isVisible());
    EXPECT_FALSE(ball->getIsHit());

    // Out of demon mode the value travels the other way: ball 8 picks a landing point and the
    // opponent takes it on.
    opponent->setIsInDemonMode(false, 1.f);
    opponent->setCurrentBallIndex(8);
    BallSpriteEndless* plain = launchEndlessShot(launchOf(layer, opponent), 1, 12);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->getIsInDemonMode());
    EXPECT_EQ(opponent->getCurrentBallPosition(), plain->getCurrentPositionIndex());
    EXPECT_TRUE(harness.logs().contains("Ball 8 fly"));
}

// A fake series flies decoys from the fake pool and its one real ball at the drawn order.
TEST_F(EndlessPlayTest, FakeShotOpensASeriesOfDecoysAndOneRealBall) {
    // Every draw now returns 2, which makes the place of the real ball in the series a known 2.
    eng::sys::setLrand48([] { return 2L; });
    opponent->setCurrentBallIndex(5);
    BallSpriteEndless* real = layer->getRealBall(5);
    // Shown beforehand, so that the check below can see the opening of the series hide it.
    real->setVisible(true);
    BallSpriteEndless* decoy = launchEndlessShot(launchOf(layer, opponent), 8, 40);
    EXPECT_TRUE(opponent->getIsInFakeMode());
    ASSERT_EQ(opponent->getRealBallOrder(), 2);
    ASSERT_EQ(decoy, layer->getFakeBalls().at(0));
    EXPECT_TRUE(decoy->getIsInFakeMode());
    EXPECT_TRUE(decoy->isVisible());
    EXPECT_FALSE(real->isVisible());
    EXPECT_TRUE(harness.logs().contains("Fake ball 0 fly"));

    // Skips ahead in the series: two decoys counted as hit equals the drawn order of 2, so the
    // next launch must be the real ball. The type 1 passed with it does not end the series.
    opponent->setFakeBallsHit(2);
    opponent->setcurrentFakeBallIndex(2);
    EXPECT_EQ(launchEndlessShot(launchOf(layer, opponent), 1, 40), real);
    // Inside the series the real ball flies flagged as the rest; the miss rules still apply to it.
    EXPECT_TRUE(real->getIsInFakeMode());
    EXPECT_TRUE(real->isVisible());
    EXPECT_TRUE(harness.logs().contains("Real ball : 5"));
    EXPECT_TRUE(harness.logs().contains("Fake ball 5 fly"));
}

// The pool holds ids 0 to 14, so 15 is the first one past its end. The launch gives up before it
// logs a fly type.
TEST_F(EndlessPlayTest, LaunchWithoutItsBallDoesNothing) {
    opponent->setCurrentBallIndex(15);
    EXPECT_EQ(launchEndlessShot(launchOf(layer, opponent), 1, 0), nullptr);
    EXPECT_FALSE(harness.logs().contains("Fly type"));
}

// One strike: whether the ball carries the demon flag, how many of the series count as hit, and
// how many cheers should follow.
struct CheerCase {
    const char* name;
    bool demonBall;
    int demonBallsHit;
    std::size_t cheers;
};

class CheerTest : public EndlessPlayTest, public ::testing::WithParamInterface<CheerCase> {};

// The crowd cheers the strike that returns the last ball of a demon series.
TEST_P(CheerTest, StrikeCheersOnlyTheLastDemonBall) {
    // With a maximum of 10, a count of 10 marks the last ball and 9 an earlier one.
    opponent->setMaxDemonBallsHit(10);
    opponent->setDemonBallsHit(GetParam().demonBallsHit);
    layer->gameStart();
    showBall(0, player->getPosition())->setIsInDemonMode(GetParam().demonBall);
    // One frame to wind up and one to strike. The cheer is not part of the strike frame; it
    // follows within the next 0.2 seconds.
    harness.step(2);
    ASSERT_EQ(scene->scored.size(), 1u);
    EXPECT_EQ(effects("SE_Cheer.mp3"), 0u);
    harness.advance(0.2f);
    EXPECT_EQ(effects("SE_Cheer.mp3"), GetParam().cheers);
}

// The second and third rows each break one condition, the count or the demon flag, so both are
// shown to be needed.
INSTANTIATE_TEST_SUITE_P(Strikes, CheerTest,
                         ::testing::Values(CheerCase{"LastDemonBall", true, 10, 1u},
                                           CheerCase{"EarlierDemonBall", true, 9, 0u},
                                           CheerCase{"PlainBallAtTheCount", false, 10, 0u}),
                         [](const ::testing::TestParamInfo<CheerCase>& row) { return std::string(row.param.name); });

// A node taller than the screen's drift band used to take a modulo by zero or less.
TEST_F(EndlessPlayTest, BackObjectTallerThanTheDriftBandStartsAtTheBandsFoot) {
    layer->randomMoveBackObjects(0.f);
    eng::Node* tall = eng::Node::create();
    tall->setContentSize({10.f, 1000.f});
    // Starts unseen, so an opacity of 255 afterwards proves that the call picked this node up.
    tall->setOpacity(0);
    // The node goes into the layer's list as well as its children; the earlier call ran without
    // it, so only the next one can move it.
    layer->getBackObjects().pushBack(tall);
    layer->addChild(tall);
    layer->randomMoveBackObjects(0.f);
    EXPECT_EQ(tall->getOpacity(), 255);
    EXPECT_FLOAT_EQ(tall->getPositionY(), VisibleRect::bottom().y + VisibleRect::getVisibleRect().size.height / 4.f);
    // It starts 100 points beyond the right edge; on a 480-high view the foot of the band is 120
    // above the bottom.
    EXPECT_FLOAT_EQ(tall->getPositionX(), VisibleRect::right().x + 100.f);
}

}  // namespace
