// The story match layer in a story match scene that picks it itself: set-up, its stage files, power
// items, the serve, the opponent's shots, the per-frame judgement (hit, return, miss, final blow),
// the drag and the result panel. What it plays as the other story-ball layers do is in
// game/rally. Touches go through the real dispatch; random draws are seeded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Bridge/NativeInterface.h"
#include "Input/InputLayer.h"
#include "Match/Story/GameLayer03.h"
#include "Match/GameScene.h"
#include "Sprites/AuraSprite.h"
#include "Sprites/BallSprite.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/PlayerSprite.h"
#include "Sprites/PowerEffectSprite.h"
#include "Utils/DataHelper.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "engine/nodes/Label.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/VisibleRect.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Menu.h"
#include "engine/director/Director.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/platform/System.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/storage/UserDefault.h"
#include "game/rally/RallyFixture.h"
#include "harness/EngineHarness.h"

namespace {

// Drives a whole match layer by frames and simulated time and reads the outcome from the layer,
// the scene, the stored counters, the log and the recorded sounds. Most match tests host the
// layer, start the rally, place ball 0 by hand and let one frame judge it. The panel tests skip
// the judgement: they declare the match over and open the panel directly, then follow it along its
// timeline. Item choices and counts live in storage shared with the layer, so a test sets them
// before it hosts the layer. Times are chosen between two events, not on them, so that rounding to
// whole frames does not matter.
std::size_t played(const std::string& sound) {
    std::size_t n = 0;
    for (const auto& call : eng::SimpleAudioEngine::getInstance()->getCalls("playEffect"))
        if (call.path.find(sound) != std::string::npos) ++n;
    return n;
}

class StoryLayerTest : public rally_test::RallyFixture<rally_test::StoryTraits> {
protected:
    // The tap that starts play, then the serve `serveDelay` later and the first flight of ball 0.
    void startRally(float serveDelay = 1.f) { rally_test::StoryTraits::startRally(harness, *scene, *layer, serveDelay); }

    // Holds ball 0 still, its top edge just inside the hit window, at x.
    void holdBallAt(float x) {
        // The flight is an action that would move the ball again in the next frame, so it is
        // stopped before the ball is placed.
        BallSprite* b = ball(0);
        b->stopAllActions();
        const float half = b->getBoundingBox().size.height / 2.f;
        // The window ends at the lower of the two top edges, zone 1 or the player. The ball's
        // centre goes half its height plus 1 below that. With a window top of 100 and a ball 20
        // high the centre is at 89 and the ball's top at 99.
        const float top = std::min(box(GameLayer03::kTagZone1).getMaxY(), player->getBoundingBox().getMaxY());
        b->setPosition({x, top - half - 1.f});
        // Overlap of the two boxes is a precondition of the hit, so a changed sprite size shows up
        // here and not as a puzzling judgement later.
        ASSERT_TRUE(player->getBoundingBox().intersectsRect(b->getBoundingBox()));
    }
    void holdBallOnPlayer() { holdBallAt(player->getPositionX()); }
};

// --- set-up ------------------------------------------------------------------------------

TEST_F(StoryLayerTest, BuildsTheActorsUnderTheirTagsWithHiddenBallPools) {
    // Tags are checked as plain numbers, so renumbering a constant fails here as well. Tags 3 and
    // 15 must stay empty at this point.
    host();
    for (int tag : {1, 2, 4, 5, 6, 7, 11, 12, 13, 14, 18}) EXPECT_NE(layer->getChildByTag(tag), nullptr) << tag;
    EXPECT_EQ(layer->getChildByTag(3), nullptr);
    EXPECT_EQ(layer->getChildByTag(15), nullptr);
    EXPECT_EQ(scene->getInputLayer(), layer->getInputLayer());
    for (int tag : {5, 6, 7, 11}) EXPECT_EQ(layer->getChildByTag(tag)->getOpacity(), 0) << tag;
    EXPECT_FALSE(layer->getChildByTag(GameLayer03::kTagZone1)->isVisible());
    EXPECT_FALSE(layer->getChildByTag(GameLayer03::kTagZone2)->isVisible());
    EXPECT_TRUE(layer->getChildByTag(GameLayer03::kTagZone3)->isVisible());
    EXPECT_FALSE(layer->getChildByTag(GameLayer03::kTagPlayerMarker)->isVisible());

    // The visible top is not 427 here: the table sits 5 below the centre.
    EXPECT_FLOAT_EQ(layer->getChildByTag(GameLayer03::kTagTable)->getPositionY(), VisibleRect::center().y - 5.f);
    const eng::Node* background = layer->getChildByTag(GameLayer03::kTagBackground);
    EXPECT_NEAR(background->getBoundingBox().getMaxY(), VisibleRect::top().y, 0.01f);

    for (int i = 0; i < 15; ++i) {
        EXPECT_FALSE(ball(i)->isVisible());
        EXPECT_EQ(ball(i)->getID(), i);
        ASSERT_NE(ball(i)->getShadow(), nullptr);
        // The shadow hangs on the layer, not on its ball, so hiding or moving the ball does not by
        // itself do the same to the shadow.
        EXPECT_EQ(ball(i)->getShadow()->getParent(), layer);
    }
    ASSERT_EQ(layer->getFakeBalls().size(), 6u);
    for (const BallSprite* b : layer->getFakeBalls()) {
        EXPECT_FALSE(b->isVisible());
        EXPECT_EQ(b->getOpacity(), 128);
        EXPECT_EQ(b->getParent(), layer);
    }
}

// --- shot names ---------------------------------------------------------------------------

TEST(StoryShotNames, NamesGiveTheirFlightAndEverythingElseThePlainOne) {
    // The match is exact and case counts: "FlyTypeZigZag" gives 3, but "FlyTypeZigzag" falls
    // through to 1, as do an empty name and unknown ones. A misspelt name in a stage file
    // therefore plays as the plain flight.
    const std::pair<const char*, int> cases[] = {
        {"FlyTypeFast", 2},     {"FlyTypeZigZag", 3},          {"FlyTypePause", 4},    {"FlyTypeNumber7", 5},
        {"FlyTypeSeperate", 6}, {"FlyTypeSeperateNormal", 7},  {"FlyTypeCurve", 9},    {"FlyTypeSlider", 10},
        {"FlyTypeSpin", 11},    {"FlyTypeN", 12},              {"FlyTypeZoomIn", 18},  {"FlyTypeSpiral", 19},
        {"FlyTypePauseSeperate", 20}, {"FlyTypeBackSpin", 21}, {"FlyTypeHalfSpiral", 23},
        {"FlyTypeZigzag", 1},   {"", 1},                       {"FlyTypeDemon", 1},    {"FlyTypeNormal", 1}};
    for (const auto& [name, code] : cases) EXPECT_EQ(flyTypeForName(name), code) << '"' << name << '"';
}

// --- power items and the serve -----------------------------------------------------------

struct ItemCase {
    const char* name;
    // What the player picked before the match: 0 is no item, 1 is power-down and any other number
    // is handled as power-up.
    int choice;
    int downOwned;
    int upOwned;
    int effectTag;  // 0: no effect
    int downAfter;
    int upAfter;
    // Seconds from the starting tap to the serve: 1 without an effect, 3 when an effect is shown
    // first.
    float serveDelay;
};
void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class StoryItemTest : public StoryLayerTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(StoryItemTest, ItemChoiceSetsTheEffectTheCountAndTheServeTime) {
    const ItemCase& c = GetParam();
    // The choice and the counts are stored before the layer is hosted and the match is started, as
    // the start uses them up.
    PrivateUserDefault::setIsUsingSuperPower(c.choice);
    PrivateUserDefault::setPowerDown(c.downOwned);
    PrivateUserDefault::setPowerUp(c.upOwned);
    host();
    harness.tap({160.f, 200.f});
    harness.step();
    ASSERT_TRUE(scene->getIsGameStart());

    // The choice is cleared in every case, also when the item was not owned, so it cannot carry
    // over into the next match.
    EXPECT_EQ(PrivateUserDefault::getIsUsingSuperPower(), 0);
    EXPECT_EQ(PrivateUserDefault::getPowerDown(), c.downAfter);
    EXPECT_EQ(PrivateUserDefault::getPowerUp(), c.upAfter);
    EXPECT_EQ(played("SE_ITEMef.mp3"), c.effectTag ? 1u : 0u);
    for (int tag : {GameLayer03::kTagPowerDown, GameLayer03::kTagPowerUp})
        EXPECT_EQ(layer->getChildByTag(tag) != nullptr, tag == c.effectTag) << tag;
    if (c.effectTag) {
        ASSERT_NE(layer->getPowerEffect(), nullptr);
        EXPECT_EQ(layer->getPowerEffect()->getIsPowerUp(), c.effectTag == GameLayer03::kTagPowerUp);
        // Power-up is shown on the player, power-down on the opponent. The cast gives both
        // branches of the conditional a common pointer type.
        const eng::Node* at = c.effectTag == GameLayer03::kTagPowerUp ? static_cast<eng::Node*>(player) : opponent;
        EXPECT_EQ(layer->getPowerEffect()->getPosition(), at->getPosition());
    }

    // Touches are taken only once the match has started.
    EXPECT_EQ(layer->getIsStarted(), c.serveDelay == 1.f);
    harness.touchDown(1, {100.f, 100.f});
    harness.step();
    EXPECT_EQ(layer->getIsTouching(), c.serveDelay == 1.f);
    harness.touchUp(1, {100.f, 100.f});
    // Checks both sides of the serve. For a delay of 3 the ball still rests after 2.9 seconds and
    // flies by 3.5.
    harness.advance(c.serveDelay - 0.1f);
    EXPECT_FALSE(ball(0)->getIsFlying());
    harness.advance(0.6f);
    EXPECT_TRUE(layer->getIsStarted());
    EXPECT_TRUE(ball(0)->getIsFlying());
}

// Only the chosen item's counter drops, and only if it was owned: choice 7 with one power-up left
// goes from 1 to 0 and leaves the 2 power-downs alone. Choosing an item with a count of 0 plays
// like no item, with no effect, no sound and the short delay.
INSTANTIATE_TEST_SUITE_P(
    Items, StoryItemTest,
    ::testing::Values(ItemCase{"NoItem", 0, 2, 2, 0, 2, 2, 1.f},
                      ItemCase{"PowerDown", 1, 2, 2, GameLayer03::kTagPowerDown, 1, 2, 3.f},
                      ItemCase{"PowerUp", 2, 2, 2, GameLayer03::kTagPowerUp, 2, 1, 3.f},
                      ItemCase{"AnyOtherChoiceIsPowerUp", 7, 2, 1, GameLayer03::kTagPowerUp, 2, 0, 3.f},
                      ItemCase{"PowerDownNotOwnedPlaysWithout", 1, 0, 2, 0, 0, 2, 1.f},
                      // A count of -1 is stored as 0: counters never go below zero.
                      ItemCase{"PowerUpNotOwnedPlaysWithout", 2, 3, -1, 0, 3, 0, 1.f}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(StoryLayerTest, PowerDownSlowsEveryFlightByThirtyPercent) {
    PrivateUserDefault::setIsUsingSuperPower(1);
    PrivateUserDefault::setPowerDown(1);
    host();
    startRally(3.f);
    // The slower flight is a larger factor: a stage speed of 0.5 becomes 0.65 on the ball. The
    // stage's own list stays as it was read, so the expected value can be worked out from it.
    EXPECT_FLOAT_EQ(ball(0)->getSpeedFactor(), static_cast<float>(layer->getStage().speeds[0] * 1.3));
}

// --- opponent's shots ---------------------------------------------------------------------

TEST_F(StoryLayerTest, ServeLaunchesTheFirstShotFromTheStageFile) {
    host();
    startRally();
    EXPECT_TRUE(harness.logs().contains("Ball 0 fly"));
    EXPECT_TRUE(ball(0)->isVisible());
    EXPECT_FALSE(ball(0)->getIsHit());
    // Compared exactly, because without an item the speed from the file reaches the layer and the
    // ball unscaled.
    EXPECT_EQ(layer->getCurrentSpeed(), layer->getStage().speeds[0]);
    EXPECT_EQ(ball(0)->getSpeedFactor(), layer->getStage().speeds[0]);
    for (int i = 1; i < 15; ++i) EXPECT_FALSE(ball(i)->isVisible()) << i;
}

TEST_F(StoryLayerTest, MoveIndexPastTheListStartsItAgain) {
    host();
    startRally();
    // The score doubles as the index into the move list. With 5 moves the valid indexes are 0 to
    // 4, so 5 is the first one past the end; -3 covers the other side. Both must go back to move 0
    // instead of reading outside the list.
    for (long long index : {static_cast<long long>(layer->getStage().moves.size()), -3LL}) {
        layer->setScore(index);
        layer->enemyAfterHit();
        EXPECT_EQ(layer->getScore(), 0) << index;
        EXPECT_EQ(layer->getCurrentSpeed(), layer->getStage().speeds[0]);
    }
}

// --- judgement ----------------------------------------------------------------------------

struct DamageCase {
    const char* name;
    int choice;
    // Hit points one hit takes from the opponent: 1, or 2 with power-up.
    int damage;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class StoryHitTest : public StoryLayerTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(StoryHitTest, HitReturnsTheBallAndScoresThroughTheScene) {
    const DamageCase& c = GetParam();
    PrivateUserDefault::setIsUsingSuperPower(c.choice);
    // Both items are owned in every row, so the choice alone decides the damage.
    PrivateUserDefault::setPowerUp(1);
    PrivateUserDefault::setPowerDown(1);
    host();
    startRally(c.choice ? 3.f : 1.f);
    const int hp = scene->getEnemyHp();
    // More than 2 hit points are needed, as a doubled hit would otherwise be the final blow, which
    // takes another path and does not return the ball.
    ASSERT_GT(hp, 2);
    holdBallOnPlayer();
    harness.step();

    EXPECT_EQ(scene->getEnemyHp(), hp - c.damage);
    EXPECT_TRUE(harness.logs().contains("Player hit ball"));
    // The score goes up by one per hit whatever the damage, since it also selects the opponent's
    // next shot.
    EXPECT_EQ(layer->getScore(), 1);
    EXPECT_TRUE(ball(0)->getIsHit());
    EXPECT_TRUE(layer->getIsBallReturned());
    EXPECT_FALSE(layer->getIsGameOver());
    expectWalkToTheReturn();

    // The returned ball cannot be hit again before the opponent's next flight.
    holdBallOnPlayer();
    // The ball overlaps the player again, but its hit mark is still set, so the second judgement
    // changes neither hit points nor score.
    harness.step();
    EXPECT_EQ(scene->getEnemyHp(), hp - c.damage);
    EXPECT_EQ(layer->getScore(), 1);
}

INSTANTIATE_TEST_SUITE_P(Damage, StoryHitTest,
                         ::testing::Values(DamageCase{"Plain", 0, 1}, DamageCase{"PowerUpDoubles", 2, 2},
                                           DamageCase{"PowerDownKeepsOne", 1, 1}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(StoryLayerTest, ReturnedBallReachingTheFarEndIsStruckAgain) {
    host();
    startRally();
    holdBallOnPlayer();
    harness.step();
    ASSERT_TRUE(ball(0)->getIsHit());
    // The serve has already logged this line, so the count is taken now and compared with one more
    // later.
    const std::size_t shots = harness.logs().count("Ball 0 fly");
    // The frame limit keeps the test from hanging if the ball never arrives; the check after the
    // loop tells the two endings apart.
    for (int frame = 0; frame < 300 && ball(0)->getIsHit(); ++frame) harness.step();
    EXPECT_FALSE(ball(0)->getIsHit());
    EXPECT_EQ(harness.logs().count("Ball 0 fly"), shots + 1);
    // The hit mark goes when the shot is struck, but the new flight is checked one frame later,
    // once its first step has run.
    harness.step();
    EXPECT_TRUE(ball(0)->getIsFlying());
    EXPECT_FALSE(layer->getIsBallReturned());
    EXPECT_FALSE(layer->getIsGameOver());
}

struct WindowCase {
    const char* name;
    // An offset of the ball's centre, not of its edge.
    float dx;    // from the player box edge named by `rightEdge`
    bool rightEdge;
    bool hit;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class StoryWindowTest : public StoryLayerTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(StoryWindowTest, BallOnTheBoxEdgeStillCounts) {
    const WindowCase& c = GetParam();
    host();
    startRally();
    const int hp = scene->getEnemyHp();
    const eng::Rect pbox = player->getBoundingBox();
    // Half a point outside the edge the two boxes still overlap, as the helper asserts, and yet
    // the ball is not hit. What counts is the ball's centre x, which must lie within the player's
    // box with both edges included.
    holdBallAt((c.rightEdge ? pbox.getMaxX() : pbox.getMinX()) + c.dx);
    harness.step();
    EXPECT_EQ(scene->getEnemyHp(), c.hit ? hp - 1 : hp);
    EXPECT_EQ(ball(0)->getIsHit(), c.hit);
}

INSTANTIATE_TEST_SUITE_P(Edges, StoryWindowTest,
                         ::testing::Values(WindowCase{"OnLeftEdge", 0.f, false, true},
                                           WindowCase{"OnRightEdge", 0.f, true, true},
                                           WindowCase{"JustLeftOfTheBox", -0.5f, false, false},
                                           WindowCase{"JustRightOfTheBox", 0.5f, true, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(StoryLayerTest, BallAboveTheHitWindowIsNotHit) {
    host();
    startRally();
    const int hp = scene->getEnemyHp();
    holdBallOnPlayer();
    // The helper leaves the ball's top 1 below the window's upper end, so moving it up by 2 puts
    // it 1 above. The boxes may still overlap; the height alone prevents the hit.
    ball(0)->setPositionY(ball(0)->getPositionY() + 2.f);
    harness.step();
    EXPECT_EQ(scene->getEnemyHp(), hp);
    EXPECT_FALSE(ball(0)->getIsHit());
}

TEST_F(StoryLayerTest, MissLosesTheMatchAndEndsItTwoSecondsLater) {
    host();
    startRally();
    ball(0)->stopAllActions();
    const eng::Rect table = box(GameLayer03::kTagTable);
    // A ball at the table's lower edge that has not been hit is a miss. Its flight was stopped
    // first so that it stays there for the judgement.
    ball(0)->setPosition({0.f, table.getMinY()});
    harness.step();
    EXPECT_TRUE(layer->getIsGameOver());
    EXPECT_TRUE(layer->getIsMissed());
    EXPECT_TRUE(scene->getIsMatchDecided());
    EXPECT_EQ(played("SE_Fall.mp3"), 1u);

    // Refused from now on: touches, further judgement, the opponent's walk.
    const float x0 = player->getPositionX();
    // A touch that arrives after the decision must neither start a drag nor move the player,
    // although the layer is still on screen.
    harness.touchDown(1, {100.f, 100.f});
    harness.touchMove(1, {150.f, 100.f});
    harness.step();
    EXPECT_FALSE(layer->getIsTouching());
    EXPECT_EQ(player->getPositionX(), x0);
    harness.advance(1.1f);
    EXPECT_EQ(played("SE_Lose3.mp3"), 1u);
    // -1 means the match has not been ended yet; 0 is a loss and 1 a win. After 1.1 seconds only
    // the sound has played, after 2.1 the result is there.
    EXPECT_EQ(layer->getEndedWith(), -1);
    harness.advance(1.0f);
    EXPECT_EQ(layer->getEndedWith(), 0);
    EXPECT_NE(layer->getChildByTag(GameLayer03::kTagResult), nullptr);
    EXPECT_FALSE(ball(0)->isVisible());
    // The scene's end waits for the result panel to close.
    EXPECT_TRUE(scene->ends.empty());
}

TEST_F(StoryLayerTest, FinalBlowSmashesAwayFromThePlayersHalfAndWins) {
    host();
    startRally();
    // One hit point left makes the next plain hit the last.
    scene->setEnemyHp(1);
    // The player stands right of the centre, so the smash has to go left, which the comparison of
    // the ball's x further down relies on.
    player->setPositionX(VisibleRect::center().x + 40.f);
    holdBallOnPlayer();
    harness.step();
    EXPECT_EQ(scene->getEnemyHp(), 0);
    EXPECT_TRUE(layer->getIsGameOver());
    EXPECT_TRUE(scene->getIsMatchDecided());
    EXPECT_FALSE(layer->getIsBallReturned());
    ASSERT_NE(layer->getChildByTag(GameLayer03::kTagAura), nullptr);
    // The aura node is already on the layer at the moment of the hit, but the layer gives it out
    // only later, when it travels with the ball.
    EXPECT_EQ(layer->getAura(), nullptr);

    harness.advance(1.4f);
    ASSERT_NE(layer->getAura(), nullptr);
    const float x0 = ball(0)->getPositionX();
    harness.advance(0.1f);
    EXPECT_LT(ball(0)->getPositionX(), x0);  // towards the left side of the table
    EXPECT_EQ(layer->getAura()->getPosition(), ball(0)->getPosition());
    // The end comes between 3.6 and 3.9 seconds after the blow: 1.4 + 0.1 + 2.1 is still too
    // early, another 0.3 is enough. A win thus takes longer to end than a miss.
    harness.advance(2.1f);
    EXPECT_EQ(layer->getEndedWith(), -1);
    harness.advance(0.3f);
    EXPECT_EQ(layer->getEndedWith(), 1);
}

TEST_F(StoryLayerTest, PlayTimerRunsOnAfterTheMatchIsDecided) {
    host();
    startRally();
    scene->setEnemyHp(1);
    holdBallOnPlayer();
    harness.step();
    ASSERT_TRUE(layer->getIsGameOver());
    const float t = DataHelper::getInstance()->getTotalTimer();
    harness.advance(0.5f);
    // The tolerance leaves room for the last frame, as time moves on in whole frames.
    EXPECT_NEAR(DataHelper::getInstance()->getTotalTimer() - t, 0.5f, 0.02f);
}

// --- drag ----------------------------------------------------------------------------------

struct DragCase {
    const char* name;
    float dx;
    // The side is given by the row, so the expected position does not depend on where the player
    // starts.
    int clamp;  // -1 to the left bound, 1 to the right bound, 0 none
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class StoryDragTest : public StoryLayerTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(StoryDragTest, DragMovesThePlayerWithinTheScreen) {
    const DragCase& c = GetParam();
    host();
    startRally();
    const float x0 = player->getPositionX();
    const eng::Rect pbox = player->getBoundingBox();
    // The player's centre may come this close to a screen edge: half the box width less 0.1875 of
    // its height. For a box of 100 by 80 that is 50 - 15 = 35, so 15 of the box may stick out past
    // the edge.
    const float half = pbox.size.width / 2.f - 0.1875f * pbox.size.height;
    harness.touchDown(1, {160.f, 100.f});
    harness.step();
    ASSERT_TRUE(layer->getIsTouching());
    harness.touchMove(1, {160.f + c.dx, 100.f});
    harness.step();
    // A drag moves the player by the distance of the finger and does not jump to it. At a bound
    // the result is the bound itself, however far the finger went.
    const float expected = c.clamp > 0 ? VisibleRect::right().x - half : c.clamp < 0 ? half : x0 + c.dx;
    EXPECT_FLOAT_EQ(player->getPositionX(), expected);
    harness.touchUp(1, {160.f + c.dx, 100.f});
    harness.step();
    EXPECT_FALSE(layer->getIsTouching());
}

INSTANTIATE_TEST_SUITE_P(Drags, StoryDragTest,
                         ::testing::Values(DragCase{"SmallRight", 30.f, 0}, DragCase{"SmallLeft", -30.f, 0},
                                           DragCase{"PastTheRightEdge", 150.f, 1},
                                           DragCase{"PastTheLeftEdge", -150.f, -1}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(StoryLayerTest, CancelledTouchEndsTheDragSoTheNextOneStartsFresh) {
    host();
    startRally();
    harness.touchDown(1, {100.f, 100.f});
    harness.step();
    harness.touchCancel(1, {100.f, 100.f});
    harness.step();
    EXPECT_FALSE(layer->getIsTouching());
    const float x0 = player->getPositionX();
    harness.touchDown(2, {200.f, 100.f});
    harness.step();
    ASSERT_TRUE(layer->getIsTouching());
    // The new finger moves 10, and so must the player. If the start of the cancelled touch at 100
    // were still in use, the same move would count as 110.
    harness.touchMove(2, {210.f, 100.f});
    harness.step();
    EXPECT_FLOAT_EQ(player->getPositionX(), x0 + 10.f);
}

TEST_F(StoryLayerTest, PowerUpEffectFollowsTheDraggedPlayer) {
    PrivateUserDefault::setIsUsingSuperPower(2);
    PrivateUserDefault::setPowerUp(1);
    host();
    startRally(3.f);
    harness.touchDown(1, {160.f, 100.f});
    harness.touchMove(1, {180.f, 100.f});
    // Down and move are both handled before the position is compared, so the effect must have been
    // moved along with the player and not a frame behind.
    harness.step();
    ASSERT_NE(layer->getPowerEffect(), nullptr);
    EXPECT_EQ(layer->getPowerEffect()->getPosition(), player->getPosition());
}

// --- result panel ----------------------------------------------------------------------

class StoryResultTest : public StoryLayerTest {
protected:
    // A decided match with `diamonds` stored and `playTime` on the play clock; the panel opens now.
    void decide(bool won, int diamonds, float playTime = 0.f) {
        host();
        startRally();
        // Marking the match as over first stops the judgement, so the ball still in flight cannot
        // decide it a second time while the panel is up.
        layer->setIsGameOver(true);
        PrivateUserDefault::setDiamond(diamonds);
        // Set after the rally, because the play clock runs during the match and would add its
        // seconds to the wanted value.
        DataHelper::getInstance()->setTotalTimer(playTime);
        layer->gameEnd(won);
    }
    std::string shown() const { return layer->getDiamondLabel()->getString(); }
    void press(const eng::Node* item) {
        const eng::Size size = item->getContentSize();
        // Taps the middle of the item through the real touch path, so a disabled menu or a hidden
        // item does not react.
        harness.tap(item->convertToWorldSpace({size.width / 2.f, size.height / 2.f}));
        harness.step();
    }
    static void videoReport(bool finished) {
        // The event carries only a pointer to this local value. That works because the listeners
        // run inside the dispatch call, before it returns; callers can check the stored amount
        // straight afterwards.
        eng::Value flag(finished);
        eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kEventVideoCompleted, &flag);
    }
};

struct CountCase {
    const char* name;
    bool won;
    int diamonds;
    std::vector<std::string> steps;  // the label every 0.1 s from 0.55 s on
    int stored;
    bool chance;
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class StoryCountUpTest : public StoryResultTest, public ::testing::WithParamInterface<CountCase> {};

// The label rises by one every 0.1 seconds. Starting at 0.55 puts each look between two ticks.
// Storage keeps the old amount until the last tick and then takes the full reward at once: from 25
// the label shows 26 to 30 while 25 stays stored, then 30 is stored.
TEST_P(StoryCountUpTest, CountsTheRewardUpAndOffersTheChanceGameAtThirty) {
    const CountCase& c = GetParam();
    decide(c.won, c.diamonds);
    ASSERT_NE(layer->getDiamondLabel(), nullptr);
    EXPECT_EQ(shown(), std::to_string(c.diamonds));
    EXPECT_EQ(layer->getPlusLabel()->getString(), c.won ? "+5" : "+1");
    harness.advance(0.55f);
    for (const std::string& step : c.steps) {
        EXPECT_EQ(PrivateUserDefault::getDiamond(), c.diamonds);
        harness.advance(0.1f);
        EXPECT_EQ(shown(), step);
    }
    EXPECT_EQ(PrivateUserDefault::getDiamond(), c.stored);
    EXPECT_EQ(layer->getChildByTag(GameLayer03::kTagChanceBanner) != nullptr, c.chance);
    // While the hand-over to the chance game is pending, both the menu and the input layer are
    // off, so the panel cannot be closed under it.
    EXPECT_EQ(layer->getResultMenu()->isEnabled(), !c.chance);
    EXPECT_EQ(layer->getInputLayer()->isTouchEnabled(), !c.chance);
    harness.advance(1.4f);
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagGacha), nullptr);
    // The chance game opens between about 2.05 and 2.55 seconds after the panel; by then the
    // banner is gone and the music is back at full volume.
    harness.advance(0.5f);
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagGacha) != nullptr, c.chance);
    if (c.chance) {
        EXPECT_EQ(layer->getChildByTag(GameLayer03::kTagChanceBanner), nullptr);
        EXPECT_FLOAT_EQ(eng::SimpleAudioEngine::getInstance()->getBackgroundMusicVolume(), 1.f);
    }
}

// The limit is 30 including 30 itself: 24 + 5 = 29 gives no chance game, 25 + 5 = 30 does, and so
// does a loss from 29 with its single diamond.
INSTANTIATE_TEST_SUITE_P(Rewards, StoryCountUpTest,
                         ::testing::Values(CountCase{"WinFrom24", true, 24, {"25", "26", "27", "28", "29"}, 29, false},
                                           CountCase{"WinFrom25ReachesTheChance", true, 25,
                                                     {"26", "27", "28", "29", "30"}, 30, true},
                                           CountCase{"LossFrom29ReachesTheChance", false, 29, {"30"}, 30, true},
                                           CountCase{"LossFrom3", false, 3, {"4"}, 4, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(StoryResultTest, PanelCountsThePlayAndSlidesOntoTheCentre) {
    PrivateUserDefault::setPlayCount(6);
    decide(true, 0);
    EXPECT_EQ(PrivateUserDefault::getPlayCount(), 7);
    harness.advance(0.6f);
    // Several children can share the result tag and a lookup by tag returns just one, so the loop
    // goes over all of them.
    for (eng::Node* child : layer->getChildren()) {
        if (child->getTag() == GameLayer03::kTagResult) {
            EXPECT_FLOAT_EQ(child->getPositionX(), VisibleRect::center().x);
        }
    }
    EXPECT_EQ(played("SE_Move_1.mp3"), 5u);
}

TEST_F(StoryResultTest, CloseRightAfterTheSlideInStillStoresTheWinReward) {
    decide(true, 10);
    // The panel can already be pressed but the count-up has not begun, so the close itself has to
    // store the 5 diamonds: 10 becomes 15.
    harness.advance(0.35f);
    press(layer->getCloseButton());
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 15);
    // The scene is told once, and with false although the match was won.
    EXPECT_EQ(scene->ends, std::vector<bool>{false});
    EXPECT_EQ(played("SE_Enter.mp3"), 1u);
    harness.advance(1.f);
    // By now the count-up would have finished; it must not add another 5.
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 15);
}

TEST_F(StoryResultTest, LeavingTheStageBeforeTheCountUpStoresTheRewardOnce) {
    decide(false, 8);
    harness.advance(0.2f);
    // The parent gives up its hold on the layer when it is removed. The extra reference keeps it
    // alive until it is added again, and is released once the scene holds it.
    layer->retain();
    layer->removeFromParentAndCleanup(true);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 9);
    scene->addChild(layer, 1, 1);
    layer->release();
    // Back on the stage the layer gets time for any count-up left over from before; the amount
    // must stay at 8 + 1 = 9.
    harness.advance(1.f);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 9);
}

struct StoreCase {
    const char* name;
    // The count-up ends a little after 1 second, so 0.35 lies before it and 1.3 behind it.
    float closeAt;  // seconds after the panel opens; < 0: never closed
    float leaveAt;  // then the layer leaves the stage this much later
};
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class StoryRewardStoreTest : public StoryResultTest, public ::testing::WithParamInterface<StoreCase> {};

// Whichever comes first, the close, the count-up or the layer leaving stores the reward; what
// comes after stores nothing more.
TEST_P(StoryRewardStoreTest, TheWinRewardIsStoredOnce) {
    const StoreCase& c = GetParam();
    decide(true, 10);
    // A negative time skips the close, so in that row the reward must come from the count-up or
    // from the layer leaving.
    if (c.closeAt >= 0.f) {
        harness.advance(c.closeAt);
        press(layer->getCloseButton());
        EXPECT_EQ(PrivateUserDefault::getDiamond(), 15);
    }
    harness.advance(c.leaveAt);
    // Leaving is the last of the three moments that can store the reward. After it the layer is no
    // longer used, only the stored amount is read.
    layer->removeFromParentAndCleanup(true);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 15);
    harness.advance(1.f);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 15);
}

INSTANTIATE_TEST_SUITE_P(Moments, StoryRewardStoreTest,
                         ::testing::Values(StoreCase{"CloseDuringTheSlideIn", 0.35f, 0.1f},
                                           StoreCase{"CloseAfterTheCountUp", 1.3f, 0.1f},
                                           StoreCase{"LeaveAfterTheCountUp", -1.f, 1.3f}),
                         [](const auto& row) { return std::string(row.param.name); });

struct OfferCase {
    const char* name;
    // Seconds on the play clock when the panel opens.
    float playTime;
    bool offered;
    // The play time found in storage afterwards. It goes back to 0 once the video is offered, so
    // the next offer needs three more minutes; at 179.9 it is kept and counts on.
    float saved;
};
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

class StoryVideoOfferTest : public StoryResultTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(StoryVideoOfferTest, VideoIsOfferedAfterThreeMinutesOfPlay) {
    const OfferCase& c = GetParam();
    decide(false, 0, c.playTime);
    // The button and its picture exist in both rows; without an offer they are only hidden.
    ASSERT_NE(layer->getVideoButton(), nullptr);
    ASSERT_NE(layer->getMovieSprite(), nullptr);
    EXPECT_EQ(layer->getVideoButton()->isVisible(), c.offered);
    EXPECT_EQ(layer->getMovieSprite()->isVisible(), c.offered);
    // The fallback of -1 equals neither expected value, so a time that was never written fails the
    // check.
    EXPECT_FLOAT_EQ(eng::UserDefault::getInstance()->getFloatForKey("key_total_timer", -1.f), c.saved);
}

INSTANTIATE_TEST_SUITE_P(PlayTimes, StoryVideoOfferTest,
                         ::testing::Values(OfferCase{"JustShort", 179.9f, false, 179.9f},
                                           OfferCase{"ThreeMinutes", 180.f, true, 0.f}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(StoryResultTest, VideoOfflineShowsTheMessageAndTakesTheOfferAway) {
    decide(false, 0, 200.f);
    harness.advance(0.6f);
    // Message boxes are kept in one list for the whole process, so it is emptied before the press
    // to make the count below belong to it.
    eng::sys::clearMessageBoxes();
    press(layer->getVideoButton());
    EXPECT_EQ(played("SE_Enter.mp3"), 1u);
    const auto boxes = eng::sys::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "インターネットに接続できませんでした。");
    // The layer drops its own pointers along with the nodes, so later code can test them for null.
    // One item is left in the menu.
    EXPECT_EQ(layer->getVideoButton(), nullptr);
    EXPECT_EQ(layer->getMovieSprite(), nullptr);
    EXPECT_EQ(layer->getResultMenu()->getChildrenCount(), 1u);
}

TEST_F(StoryResultTest, VideoPaysOnlyForAFinishedVideoAndOnlyOnce) {
    decide(false, 14, 200.f);
    // Waits until the count-up has stored the loss reward, 14 + 1 = 15, so the video's 10 can be
    // told apart from it.
    harness.advance(0.7f);
    ASSERT_EQ(PrivateUserDefault::getDiamond(), 15);
    press(layer->getVideoButton());
    // A video that was broken off pays nothing but leaves the offer open: the finished report that
    // follows still pays.
    videoReport(false);
    harness.step();
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 15);

    videoReport(true);
    // Here the payment is stored first and counted up afterwards, the reverse of the match reward.
    // The label still shows 15 and then climbs by one per frame, 16 after the first.
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 25);
    EXPECT_EQ(shown(), "15");
    harness.step();
    EXPECT_EQ(shown(), "16");
    EXPECT_EQ(layer->getPlusLabel()->getString(), "+10");
    EXPECT_TRUE(layer->getPlusLabel()->isVisible());
    // The second finished report comes while the label is still counting; it must neither pay
    // again nor carry the label past 25.
    videoReport(true);
    harness.advance(0.5f);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 25);
    EXPECT_EQ(shown(), "25");
    EXPECT_EQ(layer->getChildByTag(GameLayer03::kTagChanceBanner), nullptr);
}

TEST_F(StoryResultTest, VideoReportAfterTheLayerHasGonePaysNothing) {
    decide(false, 0, 200.f);
    harness.advance(0.7f);
    press(layer->getVideoButton());
    harness.director()->replaceScene(GameScene::create());
    // The scene change takes effect in the frames after the call, so the old layer is gone only
    // once these have run.
    harness.step(2);
    // Read after the change, because a layer that leaves may still store its own reward.
    const int diamonds = PrivateUserDefault::getDiamond();
    videoReport(true);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), diamonds);
}

TEST_F(StoryResultTest, SecondChanceCheckDuringAHandOverOpensNothingMore) {
    decide(false, 34, 200.f);
    // The button has to be pressed before the count-up ends: with 34 + 1 = 35 the chance banner
    // comes up then and the menu is switched off.
    harness.advance(0.55f);
    press(layer->getVideoButton());
    harness.advance(0.1f);
    ASSERT_NE(layer->getChildByTag(GameLayer03::kTagChanceBanner), nullptr);
    // The video's 10 diamonds start a second count-up, which ends above 30 again while the first
    // hand-over is still running.
    videoReport(true);
    harness.advance(0.5f);
    std::size_t banners = 0;
    // Each comparison adds 0 or 1, so this counts every banner; a lookup by tag would not notice a
    // second one.
    for (const eng::Node* child : layer->getChildren()) banners += child->getTag() == GameLayer03::kTagChanceBanner;
    EXPECT_EQ(banners, 1u);
}

// The banner is only the announcement: without its picture the hand-over keeps its moment.
TEST_F(StoryResultTest, MissingChanceBannerStillHandsOverToTheChanceGame) {
    decide(false, 29);
    // Taken out of the cache before the count-up reaches 30, so the banner's frame is missing when
    // it is asked for.
    eng::SpriteFrameCache::getInstance()->removeSpriteFrameByName("main_result_item_chanse.png");
    harness.advance(0.65f);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 30);
    EXPECT_TRUE(harness.logs().contains("no chance banner"));
    EXPECT_EQ(layer->getChildByTag(GameLayer03::kTagChanceBanner), nullptr);
    EXPECT_FALSE(layer->getResultMenu()->isEnabled());
    // The same 2.05 seconds as with the banner: 0.65 + 1.4 is still too early, and 0.15 later the
    // chance game is open.
    harness.advance(1.4f);
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagGacha), nullptr);
    harness.advance(0.15f);
    EXPECT_NE(scene->getChildByTag(GameScene::kTagGacha), nullptr);
    EXPECT_EQ(played("SE_sc_chance.mp3"), 1u);
    EXPECT_FLOAT_EQ(eng::SimpleAudioEngine::getInstance()->getBackgroundMusicVolume(), 1.f);
}

TEST_F(StoryResultTest, ClosedChanceGameGivesTheMenuAndInputBack) {
    decide(false, 29);
    harness.advance(0.7f);
    ASSERT_FALSE(layer->getResultMenu()->isEnabled());
    // Changes the stored amount behind the panel's back, as a played chance game would. The label
    // shows 30 until the close reads the storage again.
    PrivateUserDefault::setDiamond(0);
    // Undoes both locks of the hand-over; if either stayed on, the player could not leave the
    // panel.
    layer->removeGacha();
    EXPECT_TRUE(layer->getResultMenu()->isEnabled());
    EXPECT_TRUE(layer->getInputLayer()->isTouchEnabled());
    EXPECT_EQ(shown(), "0");
}

}  // namespace
