// The story layer under the endless ramp, hosted in a match scene: set-up and stage files, the item
// at the start, the serve, the drag, returns and the miss, the shot drawn from the ramp by the
// scene's score and the result panel. What it plays as the other story-ball layers do is in
// game/rally. Random draws are seeded; touches go through the real dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Input/InputLayer.h"
#include "Match/Alternative/GameLayer04.h"
#include "Match/GameScene.h"
#include "Sprites/BallSprite.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/FlyType.h"
#include "Sprites/PlayerSprite.h"
#include "Sprites/PowerEffectSprite.h"
#include "Utils/DataHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/VisibleRect.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/storage/UserDefault.h"
#include "engine/director/Director.h"
#include "engine/platform/System.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"
#include "game/rally/RallyFixture.h"
#include "harness/EngineHarness.h"
#include "Bridge/NativeInterface.h"

namespace {

// Both helpers use ball 0 and the player, so the tests call host() and get a rally under way
// before they hold a ball.
class RampStoryTest : public rally_test::RallyFixture<rally_test::RampTraits> {
protected:
    // Holds ball 0 still at `at` with the player under it.
    void holdBall(const eng::Vec2& at) {
        // Actions have to stop first: one still running on the ball would overwrite the position
        // and scale set below on the next step.
        ball(0)->stopAllActions();
        ball(0)->setVisible(true);
        // The 0.4 here is also the factor with which reachPoint() and the test of the miss work
        // out the ball's half height, so the three have to change together.
        ball(0)->setScale(0.4f);
        ball(0)->setPosition(at);
        // Only x is moved. The player keeps its own height, so whether the two boxes overlap
        // depends on at.y.
        player->setPositionX(at.x);
    }

    // A point where a held ball overlaps the player with its top at or below target zone 1's top.
    eng::Vec2 reachPoint() const {
        // getContentSize() ignores the node's scale, so the hold scale is applied by hand: a ball
        // 100 points high gives a half height of 20.
        const float half = ball(0)->getContentSize().height * 0.4f / 2.f;
        const eng::Rect p = player->getBoundingBox();
        // The lower of the two tops counts, and the last point puts the ball's top just under it.
        // With tops at 120 and 150 and a half height of 20, the centre goes to 99 and the ball's
        // top to 119.
        return {p.getMidX(), std::min(box(GameLayer04::kTagZone1).getMaxY(), p.getMaxY()) - half - 1.f};
    }
};

// --- set-up ------------------------------------------------------------------------------

TEST_F(RampStoryTest, BuildsTheTableAndPoolsWithEveryDeckCardPlain) {
    host();
    // The tag is streamed into the message because the loop would otherwise not tell which child
    // was not found.
    for (int tag : {1, 2, 4, 5, 12, 13, 18}) EXPECT_NE(layer->getChildByTag(tag), nullptr) << tag;
    EXPECT_EQ(scene->getInputLayer(), layer->getInputLayer());
    EXPECT_FALSE(layer->getChildByTag(GameLayer04::kTagZone1)->isVisible());
    for (const BallSprite* b : layer->getRealBalls()) EXPECT_FALSE(b->isVisible());
    for (const BallSprite* b : layer->getFakeBalls()) EXPECT_EQ(b->getOpacity(), 128);
    // The landing point is set at set-up already, before a shot is drawn: index 0 aims at the
    // middle height of target zone 1.
    EXPECT_FLOAT_EQ(ball(0)->getLandingPoint(0).y, box(GameLayer04::kTagZone1).getMidY());
    // These first cards matter later on: a score that steps over the first value of a band never
    // refills the deck, and then they are what is drawn.
    for (int card : layer->getDecks().flyTypes) EXPECT_EQ(card, 1);
    for (int card : layer->getDecks().demons) EXPECT_EQ(card, 1);
}

// One stage file and what has to come out of it: map is written to disk as the plist, while hp and
// moves are the values expected from readRampStage().
struct FileCase {
    const char* name;
    eng::ValueMap map;
    float hp;
    std::size_t moves;
};
// googletest finds this overload through its argument type and prints the case's name in a failure
// message instead of the bytes of the struct.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class RampStageFileTest : public ::testing::TestWithParam<FileCase> {
protected:
    eng::test::EngineHarness harness;
};

TEST_P(RampStageFileTest, FillsWhatTheFileLacks) {
    const FileCase& c = GetParam();
    // The closing slash is needed, as the paths below are made by plain concatenation.
    const std::string dir = harness.writableDir() + "stages/";
    std::filesystem::create_directories(dir + "maps");
    // This has to be an assertion: with no file on disk the reader falls back to one hit point,
    // which is just what two of the cases expect, and they would pass without testing a file at
    // all.
    ASSERT_TRUE(eng::FileUtils::getInstance()->writeValueMapToFile(c.map, dir + "maps/stage_77.plist"));
    // The reader asks for a relative name under maps/, so the folder above it has to be on the
    // search path before the call.
    eng::FileUtils::getInstance()->addSearchPath(dir, true);
    const RampStage stage = readRampStage(77);
    EXPECT_EQ(stage.enemyHp, c.hp);
    EXPECT_EQ(stage.moves.size(), c.moves);
}

// The rows go from a full file, through an absent hit point key, to values of the wrong kind. In
// the last one 0 hit points are raised to 1, and a string where the move list belongs gives an
// empty list.
INSTANTIATE_TEST_SUITE_P(
    Files, RampStageFileTest,
    ::testing::Values(FileCase{"Complete",
                               {{"enemy_hp", eng::Value(9)},
                                {"move_list", eng::Value(eng::ValueVector{eng::Value("FlyTypeFast")})},
                                {"speed_list", eng::Value(eng::ValueVector{eng::Value(0.5)})}},
                               9.f, 1},
                      FileCase{"NoHitPoints", {{"move_list", eng::Value(eng::ValueVector{})}}, 1.f, 0},
                      FileCase{"ZeroHitPointsAndWrongTypes",
                               {{"enemy_hp", eng::Value(0)}, {"move_list", eng::Value("x")}, {"speed_list", eng::Value(3)}},
                               1.f, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// No file is written for stage 99. The reader still has to return a stage with one hit point and
// leave the path it looked for in the log.
TEST(RampStageFile, MissingFileGivesOneHitPoint) {
    eng::test::EngineHarness harness;
    EXPECT_EQ(readRampStage(99).enemyHp, 1.f);
    EXPECT_TRUE(harness.logs().contains("maps/stage_99.plist"));
}

// --- the item at the start ---------------------------------------------------------------

struct ItemCase {
    const char* name;
    // The stored choice: 0 for none, 1 for the power-down, 2 for the power-up.
    int choice;
    int downCount;
    int upCount;
    int effectTag;  // 0: none
    int downAfter;
    int upAfter;
    float serveAfter;
};
void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds GetParam() without a second Test base, which TestWithParam would bring
// to a fixture that already has one.
class RampItemTest : public RampStoryTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(RampItemTest, SpendsTheChosenItemAndDelaysTheServe) {
    const ItemCase& c = GetParam();
    host();
    // The choice and both counts are stored ahead of the tap, since the tap is what begins the
    // stage and spends the item.
    PrivateUserDefault::setIsUsingSuperPower(c.choice);
    PrivateUserDefault::setPowerDown(c.downCount);
    PrivateUserDefault::setPowerUp(c.upCount);
    harness.tap({10.f, 10.f});
    harness.step();
    // The choice is cleared in all rows, also in the one with nothing left to spend, so it cannot
    // be applied again in a later stage.
    EXPECT_EQ(PrivateUserDefault::getIsUsingSuperPower(), 0);
    EXPECT_EQ(PrivateUserDefault::getPowerDown(), c.downAfter);
    EXPECT_EQ(PrivateUserDefault::getPowerUp(), c.upAfter);
    EXPECT_EQ(layer->getPowerEffect() != nullptr, c.effectTag != 0);
    if (c.effectTag) {
        EXPECT_EQ(layer->getChildByTag(c.effectTag), layer->getPowerEffect());
    }
    // With an item the tap does not begin play. The effect is shown first, and getIsStarted()
    // turns true later, as the last check of this test confirms.
    EXPECT_EQ(layer->getIsStarted(), c.effectTag == 0);

    // Touches move the player only once play has begun.
    const float x0 = player->getPositionX();
    harness.touchDown(1, {160.f, 100.f});
    harness.touchMove(1, {170.f, 100.f});
    harness.touchUp(1, {170.f, 100.f});
    EXPECT_EQ(player->getPositionX() != x0, c.effectTag == 0);

    // The serve is checked as a window. For a serveAfter of 3 there must be no flight at 2.8 s and
    // a visible ball at 3.4 s, so small shifts in timing do not fail the test.
    harness.advance(c.serveAfter - 0.2f);
    EXPECT_FALSE(ball(0)->getIsFlying());
    harness.advance(0.6f);
    EXPECT_TRUE(ball(0)->isVisible());
    EXPECT_TRUE(layer->getIsStarted());
}

// Only the counter of the chosen item goes down, from 2 to 1. The stale row has a choice of 2 with
// a count of 0: it must play like the row without an item, and the count must stay at 0 and not
// drop to -1.
INSTANTIATE_TEST_SUITE_P(Items, RampItemTest,
                         ::testing::Values(ItemCase{"NoItem", 0, 2, 2, 0, 2, 2, 1.f},
                                           ItemCase{"PowerDownSitsOnTheOpponent", 1, 2, 2, 3, 1, 2, 3.f},
                                           ItemCase{"PowerUpSitsOnThePlayer", 2, 2, 2, 15, 2, 1, 3.f},
                                           ItemCase{"StaleChoiceWithNoneLeftPlaysWithout", 2, 0, 0, 0, 0, 0, 1.f}),
                         [](const auto& row) { return std::string(row.param.name); });

// --- rally -------------------------------------------------------------------------------

struct ReturnCase {
    const char* name;
    int item;  // 0 none, 2 power-up
    // What the scene is given for one return: 1 as a rule, 2 under the power-up.
    long long points;
};
void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }

class RampReturnTest : public RampStoryTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(RampReturnTest, AReachableBallIsReturnedOnceForItsPoints) {
    const ReturnCase& c = GetParam();
    host();
    // A power-up is in stock in both rows, so the stored choice alone decides whether it is used.
    PrivateUserDefault::setPowerUp(1);
    PrivateUserDefault::setIsUsingSuperPower(c.item);
    harness.tap({10.f, 10.f});
    // The serve comes after about 1 s, or 3 s with an item; 0.6 s more puts the ball in the air.
    harness.advance(c.item ? 3.6f : 1.6f);
    ASSERT_TRUE(ball(0)->getIsFlying());
    holdBall(reachPoint());
    harness.step();
    // Comparing the whole list catches a wrong value as well as a second score in the same step.
    EXPECT_EQ(scene->scores, std::vector<long long>{c.points});
    EXPECT_TRUE(ball(0)->getIsHit());
    EXPECT_TRUE(layer->getIsReturned());
    expectWalkToTheReturn();
    // Ball and player may still overlap on the steps after the stroke, and that must not score
    // again.
    harness.step(3);
    EXPECT_EQ(scene->scores.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Returns, RampReturnTest,
                         ::testing::Values(ReturnCase{"Plain", 0, 1}, ReturnCase{"WithPowerUp", 2, 2}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(RampStoryTest, ABallAboveTheReachLineIsNotReturnedButCanStillBeMissed) {
    host();
    startRally();
    const float half = ball(0)->getContentSize().height * 0.4f / 2.f;
    holdBall({player->getPositionX(), box(GameLayer04::kTagZone1).getMaxY() - half + 2.f});
    // The ball's top was put 2 points above the zone's top. This makes sure that the boxes still
    // overlap, so the height alone can be what prevents the return.
    ASSERT_TRUE(player->getBoundingBox().intersectsRect(ball(0)->getBoundingBox()));
    harness.step();
    EXPECT_TRUE(scene->scores.empty());

    const eng::Rect table = box(GameLayer04::kTagTable);
    // Two hundred points to the side rule out a return, and the ball's top lies one point under a
    // line a tenth of the way up the table. For a table from 100 to 400 that line is at 130; with
    // a half height of 20 the centre is 109 and the top 129.
    ball(0)->setPosition({player->getPositionX() + 200.f, table.getMinY() + 0.1f * table.size.height - half - 1.f});
    harness.step();
    EXPECT_TRUE(layer->getIsGameOver());
    EXPECT_TRUE(layer->getIsMissed());
    EXPECT_TRUE(scene->decided);
    // The scene learns of the result at once, but the panel comes 2 s after the miss: not there at
    // 1.9 s, there at 2.1 s.
    harness.advance(1.9f);
    EXPECT_EQ(layer->getChildByTag(GameLayer04::kTagPanelPicture), nullptr);
    harness.advance(0.2f);
    EXPECT_NE(layer->getChildByTag(GameLayer04::kTagPanelPicture), nullptr) << "the result panel";
    EXPECT_FALSE(ball(0)->isVisible());

    // The play timer keeps counting and the music fades after the end.
    const float timer = DataHelper::getInstance()->getTotalTimer();
    harness.advance(1.f);
    EXPECT_GT(DataHelper::getInstance()->getTotalTimer(), timer + 0.9f);
    EXPECT_LT(layer->getFadeVolume(), 0.f);
    EXPECT_EQ(scene->ends, 0) << "only the close button leaves";
}

struct DragCase {
    const char* name;
    float dx;
    bool right;
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class RampDragTest : public RampStoryTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(RampDragTest, ADragPastAnEdgeStopsThePlayerHalfItsReachFromIt) {
    const DragCase& c = GetParam();
    host();
    startRally();
    const eng::Rect b = player->getBoundingBox();
    // The limit is half the box's width less three sixteenths of its height. A box of 80 by 80
    // gives 40 - 15 = 25, so at the edge the box may reach 15 points out of view.
    const float half = b.size.width / 2.f - b.size.height * 0.1875f;
    harness.touchDown(1, {160.f, 100.f});
    // A move of 400 points is meant to overshoot the limit, so that the clamp and not the length
    // of the drag sets the final position.
    harness.touchMove(1, {160.f + c.dx, 100.f});
    // The left limit is counted from x = 0 and the right one from the visible edge, so the left
    // row relies on a visible area that begins at 0.
    EXPECT_NEAR(player->getPositionX(), c.right ? VisibleRect::right().x - half : half, 0.01f);
    // The player is already clamped when the touch arrives; the shadow has to match it only after
    // a step.
    harness.step();
    EXPECT_NEAR(layer->getChildByTag(GameLayer04::kTagPlayerShadow)->getPositionX(), player->getPositionX(), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Edges, RampDragTest,
                         ::testing::Values(DragCase{"Right", 400.f, true}, DragCase{"Left", -400.f, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(RampStoryTest, ReleasingDuringTheSmashPoseKeepsIt) {
    host();
    startRally();
    harness.touchDown(1, {160.f, 100.f});
    // The pose, direction 4, is set while the finger is down, so that the release is the one thing
    // left that could change it.
    player->setCurrentDirection(4);
    harness.touchUp(1, {160.f, 100.f});
    EXPECT_EQ(player->getCurrentDirection(), 4);
    // The release still ends the touch; only the change of pose is held back.
    EXPECT_FALSE(layer->getIsTouching());
}

// --- shot choice -------------------------------------------------------------------------

TEST_F(RampStoryTest, UnderAStoryScoreEveryShotIsThePlainOneWithItsOwnLanding) {
    host();
    startRally();
    for (int k = 0; k < 6; ++k) {
        // The log is emptied for each shot, or the flight line of an earlier one could satisfy the
        // check below.
        harness.logs().clear();
        layer->enemyAfterHit();
        // The index is read anew after the shot, so the checks hold whichever ball of the pool was
        // used.
        const BallSprite* b = ball(opponent->getCurrentBallIndex());
        EXPECT_TRUE(b->getIsFlying());
        EXPECT_GE(b->getCurrentPositionIndex(), 0);
        EXPECT_FLOAT_EQ(b->getSpeedFactor(), 1.3f);
        EXPECT_TRUE(harness.logs().contains("Ball " + std::to_string(opponent->getCurrentBallIndex()) + " fly"));
        harness.advance(0.5f);
    }
    EXPECT_FALSE(opponent->getIsInDemonMode());
    EXPECT_FALSE(opponent->getIsInFakeMode());
    // A cursor still at 0 shows that six shots took no card from the deck; a score of 5, tested
    // further down, takes the first.
    EXPECT_EQ(layer->getDecks().deckCursor, 0);
}

TEST_F(RampStoryTest, ThePowerDownEffectSlowsTheBall) {
    host();
    PrivateUserDefault::setPowerDown(1);
    PrivateUserDefault::setIsUsingSuperPower(1);
    harness.tap({10.f, 10.f});
    harness.advance(3.6f);
    ASSERT_TRUE(ball(0)->getIsFlying());
    // The plain factor of 1.3 is multiplied by 1.3 for the effect, giving 1.69. A larger factor
    // means a slower ball.
    EXPECT_FLOAT_EQ(ball(0)->getSpeedFactor(), 1.3f * 1.3f);
}

TEST_F(RampStoryTest, TheShotAtFiveStartsTheFirstBand) {
    host();
    startRally();
    // The score has to be exactly 5, because a band fills the deck only on its first value. The
    // same shot then takes the first card, which is why the cursor is expected at 1.
    scene->setScore(5);
    layer->enemyAfterHit();
    EXPECT_EQ(layer->getDecks().deckCursor, 1);
    EXPECT_EQ(opponent->getMaxDemonBallsHit(), 10);
    int plain = 0, split = 0;
    // The conditional yields the counter itself, so += adds to the one that was picked. Five cards
    // of each kind are required, but their order is left open.
    for (int i = 0; i < 10; ++i) (layer->getDecks().flyTypes[i] == FlyTypeNormal ? plain : split) += 1;
    EXPECT_EQ(plain, 5);
    EXPECT_EQ(split, 5);
}

// A fake series whose real ball is not first has no stroke to go on from: its decoys follow one
// another by themselves until the real ball flies again, in the series or after it.
TEST_F(RampStoryTest, AFakeSeriesGoesOnUntilTheRealBallFliesAgain) {
    host();
    startRally();
    const int real = opponent->getCurrentBallIndex();
    // Mode and order are set directly instead of waiting for a card, so the series surely has its
    // real ball after the first decoy.
    opponent->setIsInFakeMode(true);
    opponent->setRealBallOrder(2);
    harness.logs().clear();
    layer->enemyAfterHit();
    EXPECT_TRUE(harness.logs().contains("Fake ball 0 fly"));
    EXPECT_FALSE(ball(real)->getIsFlying()) << "the decoy at index 0 resets the real ball";
    // The loop ends once the real ball flies. The limit of 600 steps makes a series that dies out
    // fail the next check instead of hanging the run.
    for (int i = 0; i < 600 && !ball(real)->getIsFlying(); ++i) harness.step();
    EXPECT_TRUE(ball(real)->getIsFlying());
    EXPECT_TRUE(harness.logs().contains("Fake ball 3 fly"));
    // Both lines are accepted because the ball may come back inside the series, logged as a real
    // ball, or with an ordinary shot after it.
    EXPECT_TRUE(harness.logs().contains("Real ball : " + std::to_string(real)) ||
                harness.logs().contains("Ball " + std::to_string(real) + " fly"));
}

// A series whose real ball waits to be struck again goes on from that ball: nothing extra flies.
TEST_F(RampStoryTest, ADecoyWithARealBallStillInPlayAddsNoShot) {
    host();
    startRally();
    opponent->setIsInFakeMode(true);
    opponent->setRealBallOrder(3);
    // Starting at index 2 passes over the decoy at index 0, which would reset the real ball and
    // take it out of play.
    opponent->setcurrentFakeBallIndex(2);
    harness.logs().clear();
    layer->enemyAfterHit();
    ASSERT_TRUE(harness.logs().contains("Fake ball 2 fly"));
    ASSERT_TRUE(ball(opponent->getCurrentBallIndex())->isVisible());
    // Hold the real ball where nothing judges it, so only the layer's own follow-up could launch.
    ball(opponent->getCurrentBallIndex())->stopAllActions();
    ball(opponent->getCurrentBallIndex())->setPosition(opponent->getPosition());
    // The decoy's own launch is in the log by now and must not count against the check below.
    harness.logs().clear();
    harness.advance(1.5f);
    // The text is kept this short so that it matches the launch line of a plain ball and of a
    // decoy alike.
    EXPECT_FALSE(harness.logs().contains(" fly"));
}

// --- the ramp on its own -----------------------------------------------------------------

class RampDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("main_gameimage1.plist");
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("enemy/enemy_1.plist");
        // No parent node holds this sprite, so the RefPtr is what keeps it alive for the test.
        opponent = eng::RefPtr<EnemySprite>(EnemySprite::create(1, 1));
        ASSERT_NE(opponent.get(), nullptr);
        eng::sys::srand48(3);
    }
    // Members are destroyed in reverse order, so with the harness declared first the opponent is
    // released while the engine still exists.
    eng::test::EngineHarness harness;
    eng::RefPtr<EnemySprite> opponent;
    EndlessDecks decks;
};

TEST_F(RampDrawTest, ADrawPastTheEndOfADeckIsThePlainShot) {
    opponent->setIsInDemonMode(true, 1.f);
    opponent->setMaxDemonBallsHit(30);
    // With a demon card in each slot, a plain shot can come only from the rule for the end of the
    // deck and not from a card that was read.
    decks.demons.fill(FlyTypeDemon);
    decks.demonCursor = EndlessDecks::kDemonSlots;
    EXPECT_EQ(drawRampShot(decks, *opponent, 120), FlyTypeNormal);
    // The cursor must stay on the end value; if it moved on, further draws would lead ever farther
    // out of the array.
    EXPECT_EQ(decks.demonCursor, EndlessDecks::kDemonSlots);

    // Outside demon mode the draw turns to the other deck, which has its own cursor and has to
    // keep the same rule.
    opponent->setIsInDemonMode(false, 1.f);
    decks.deckCursor = EndlessDecks::kFlyTypeSlots;
    EXPECT_EQ(drawRampShot(decks, *opponent, 120), FlyTypeNormal);
    EXPECT_EQ(decks.deckCursor, EndlessDecks::kFlyTypeSlots);
}

// With returns worth 2 the score steps over a band's first value: the decks keep their cards.
TEST_F(RampDrawTest, ASteppedOverBandStartKeepsTheSetUpCardsAndAZeroMaximum) {
    EXPECT_EQ(opponent->getMaxDemonBallsHit(), 0);
    // These are ten draws, at 6, 8 and so on up to 24. The value 5 is not among them, so the first
    // band never fills the deck.
    for (long long s = 6; s <= 24; s += 2) EXPECT_EQ(drawRampShot(decks, *opponent, s), FlyTypeNormal) << s;
    EXPECT_TRUE(opponent->getIsInDemonMode()) << "the threshold card opens a demon series";
    // One demon card has been used by now, and it came out plain too, since the demon deck also
    // keeps its first cards.
    EXPECT_EQ(decks.demonCursor, 1);
}

TEST_F(RampDrawTest, FakeModeDrawsNothing) {
    opponent->setIsInFakeMode(true);
    // A score of 5 would otherwise start a band. In fake mode the cursor and the maximum must both
    // stay untouched.
    EXPECT_EQ(drawRampShot(decks, *opponent, 5), FlyTypeNormal);
    EXPECT_EQ(decks.deckCursor, 0);
    EXPECT_EQ(opponent->getMaxDemonBallsHit(), 0);
}

// --- result panel ------------------------------------------------------------------------

class RampPanelTest : public RampStoryTest {
protected:
    // Order matters here: the diamonds and the timer are stored before gameEnd(), which bases the
    // panel and the video offer on them, and the play count is read before gameEnd() raises it.
    void end(bool won, int diamonds, float playTime = 0.f) {
        host();
        PrivateUserDefault::setDiamond(diamonds);
        DataHelper::getInstance()->setTotalTimer(playTime);
        playsBefore = PrivateUserDefault::getPlayCount();
        layer->gameEnd(won);
    }
    std::string diamondText() const { return layer->getDiamondLabel()->getString(); }
    // Sends the event that reports the end of a video. The flag is a local passed by address, so a
    // listener has to read it during the dispatch.
    void videoReport(bool finished) {
        eng::Value flag(finished);
        harness.director()->getEventDispatcher()->dispatchCustomEvent(kEventVideoCompleted, &flag);
    }
    int playsBefore = 0;
};

struct EndCase {
    const char* name;
    bool won;
    int diamonds;
    const char* plus;
    int reward;
    float countEnds;
    // True when the new total reaches 30: 29 + 1 does, 28 + 1 does not.
    bool chance;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RampEndTest : public RampPanelTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RampEndTest, CountsUpTheEndsDiamondsAndStoresThemAtTheLastStep) {
    const EndCase& c = GetParam();
    end(c.won, c.diamonds);
    EXPECT_EQ(PrivateUserDefault::getPlayCount(), playsBefore + 1);
    ASSERT_NE(layer->getPlusLabel(), nullptr);
    ASSERT_NE(layer->getDiamondLabel(), nullptr);
    EXPECT_EQ(layer->getPlusLabel()->getString(), c.plus);
    EXPECT_EQ(diamondText(), std::to_string(c.diamonds));
    // Just before the last step the label is one short of the total, 7 for 3 + 5, while the stored
    // count is still the old one.
    harness.advance(c.countEnds - 0.08f);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), c.diamonds);
    // A reward of 1 has no step before the last, so there is no value in between to look for.
    if (c.reward > 1) {
        EXPECT_EQ(diamondText(), std::to_string(c.diamonds + c.reward - 1));
    }
    harness.advance(0.1f);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), c.diamonds + c.reward);
    EXPECT_EQ(diamondText(), std::to_string(c.diamonds + c.reward));
    EXPECT_EQ(layer->getChildByTag(GameLayer04::kTagChanceBanner) != nullptr, c.chance);
    // The menu is locked while the banner shows, so the player cannot leave before the chance game
    // opens.
    EXPECT_EQ(layer->getResultMenu()->isEnabled(), !c.chance);
    harness.advance(2.f);
    EXPECT_EQ(scene->gachas, c.chance ? 1 : 0);
    EXPECT_EQ(layer->getChildByTag(GameLayer04::kTagChanceBanner), nullptr);
    EXPECT_FALSE(layer->getPlusLabel()->isVisible());
}

// The times fit half a second of waiting and then 0.1 s for each diamond: 0.5 + 5 x 0.1 = 1.0 for
// a win and 0.5 + 0.1 = 0.6 for a loss.
INSTANTIATE_TEST_SUITE_P(Ends, RampEndTest,
                         ::testing::Values(EndCase{"Won", true, 3, "+5", 5, 1.0f, false},
                                           EndCase{"LostWith28", false, 28, "+1", 1, 0.6f, false},
                                           EndCase{"LostWith29OpensTheChanceGame", false, 29, "+1", 1, 0.6f, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(RampPanelTest, AQuickCloseStillStoresTheEndsRewardOnce) {
    end(true, 3);
    // At 0.35 s the count has not made its first step, so closing has to store 3 + 5 = 8 by
    // itself.
    harness.advance(0.35f);
    ASSERT_NE(layer->getCloseButton(), nullptr);
    layer->getCloseButton()->activate();
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 8);
    EXPECT_EQ(scene->ends, 1);
    // This goes past 1.0 s, where the count would have ended, and shows that the reward is not
    // paid a second time.
    harness.advance(1.f);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 8);
}

TEST_F(RampPanelTest, LeavingTheStageMidCountStoresTheReward) {
    end(false, 3);
    harness.advance(0.2f);
    // Removal with cleanup ends the count, so the reward has to be stored on the way out. The
    // layer may be gone after this call, and only the stored value is read.
    layer->removeFromParentAndCleanup(true);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 4);
}

struct OfferCase {
    const char* name;
    float playTime;
    bool offered;
    float timerAfter;
};
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

class RampOfferTest : public RampPanelTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(RampOfferTest, OffersTheVideoAfterEnoughPlayAndSavesTheTimer) {
    const OfferCase& c = GetParam();
    end(false, 0, c.playTime);
    ASSERT_NE(layer->getVideoButton(), nullptr);
    // The button is created in both rows and merely hidden when there is no offer.
    EXPECT_EQ(layer->getVideoButton()->isVisible(), c.offered);
    EXPECT_EQ(layer->getVideoPicture()->isVisible(), c.offered);
    EXPECT_FLOAT_EQ(DataHelper::getInstance()->getTotalTimer(), c.timerAfter);
    // The fallback of -1 tells a key that was never written from a stored 0.
    EXPECT_FLOAT_EQ(eng::UserDefault::getInstance()->getFloatForKey("key_total_timer", -1.f), c.timerAfter);
}

// The limit of 180 s is inclusive. Making the offer uses up the play time, so the timer goes back
// to 0; otherwise it is kept for later stages.
INSTANTIATE_TEST_SUITE_P(Offers, RampOfferTest,
                         ::testing::Values(OfferCase{"JustShort", 179.9f, false, 179.9f},
                                           OfferCase{"Enough", 180.f, true, 0.f}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(RampPanelTest, TheOfferIsTakenOnceAndPaysOnlyOneFinishedVideo) {
    // 19 and the 1 for a loss make 20, so the 10 for the video bring the total to exactly 30,
    // where the chance game opens.
    end(false, 19, 200.f);
    harness.advance(1.f);
    ASSERT_EQ(PrivateUserDefault::getDiamond(), 20);
    eng::sys::clearMessageBoxes();
    layer->getVideoButton()->activate();
    // The offer is withdrawn by the press itself, even though no video could be shown.
    EXPECT_EQ(layer->getVideoButton(), nullptr);
    EXPECT_EQ(layer->getVideoPicture(), nullptr);
    ASSERT_EQ(eng::sys::messageBoxes().size(), 1u) << "no host: no video";

    videoReport(false);
    harness.step();
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 20) << "an unfinished video pays nothing";

    videoReport(true);
    // Unlike the reward for the end, the payment for a video is stored at once: the saved total is
    // 30 while the label still begins at 20.
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 30);
    EXPECT_EQ(diamondText(), "20");
    harness.step();
    EXPECT_EQ(diamondText(), "21");
    EXPECT_EQ(layer->getPlusLabel()->getString(), "+10");
    videoReport(true);
    // Ten diamonds count up at about 0.05 s each. The label reads 21 after the first step, 29
    // after eight more (0.40 s) and 30 at 0.45 s, so 0.42 s falls between the last two.
    harness.advance(0.42f);
    EXPECT_EQ(diamondText(), "29");
    EXPECT_EQ(layer->getChildByTag(GameLayer04::kTagChanceBanner), nullptr);
    harness.advance(0.05f);
    EXPECT_EQ(diamondText(), "30");
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 30) << "a second report pays nothing";
    EXPECT_NE(layer->getChildByTag(GameLayer04::kTagChanceBanner), nullptr);
    harness.advance(1.6f);
    EXPECT_EQ(scene->gachas, 1);

    // The chance game took its 30 and closed.
    PrivateUserDefault::setDiamond(0);
    // Closing the chance game has to read the stored diamonds again, or the label would stay at
    // 30, and it has to unlock the menu and the touches.
    layer->removeGacha();
    EXPECT_EQ(diamondText(), "0");
    EXPECT_TRUE(layer->getResultMenu()->isEnabled());
    EXPECT_TRUE(layer->getInputLayer()->isTouchEnabled());
}

}  // namespace
