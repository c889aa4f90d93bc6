// The drag-and-release match layer hosted in a match scene: its set-up and stage files, the serve,
// the drag and the release swing with its zone judgement, returns, the final blow and misses. What
// it plays as the other story-ball layers do is in game/rally. Touches go through the real
// dispatch; random draws are seeded.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Input/InputLayer.h"
#include "Match/Alternative/GameLayer01.h"
#include "Match/GameScene.h"
#include "Sprites/BallSprite.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/PlayerSprite.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/VisibleRect.h"
#include "engine/actions/ActionManager.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/platform/System.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "game/rally/RallyFixture.h"
#include "harness/EngineHarness.h"

namespace {

// Counts all recorded calls so far, including the opponent's strokes during the serve. Tests
// therefore take the count before and after a release and compare the difference.
std::size_t hitSounds() {
    std::size_t n = 0;
    for (const auto& call : eng::SimpleAudioEngine::getInstance()->getCalls("playEffect"))
        if (call.path.find("SE_Hit.mp3") != std::string::npos) ++n;
    return n;
}

// Adds to the shared rally fixture what a release test needs: putting the ball at a known height
// in relation to the zones, and a timed press. A test calls host() first and, where a shot has to
// be under way, startRally() next.
class DragLayerTest : public rally_test::RallyFixture<rally_test::DragTraits> {
protected:
    // Holds ball 0 still at `at` with the player under it, as a flight brings it low.
    void holdBall(const eng::Vec2& at) {
        // The flight is a running action and would carry the ball off again on the next frame, so
        // it has to stop before the position is set.
        ball(0)->stopAllActions();
        // The scale must agree with the 0.4 in pointInZone(), which works out the ball's height
        // from it.
        ball(0)->setScale(0.4f);
        ball(0)->setPosition(at);
        // The player's horizontal position counts for reach, so he is put straight below the ball.
        player->setPositionX(at.x);
    }

    // A held ball within reach whose centre lies in zone `zone` (1 to 3) and in no smaller zone;
    // zone 0: below every zone.
    eng::Vec2 pointInZone(int zone) const {
        const eng::Rect z1 = box(GameLayer01::kTagZone1);
        // Half the drawn height of the held ball: a content height of 50 gives 50 * 0.4 / 2 = 10.
        const float half = ball(0)->getContentSize().height * 0.4f / 2.f;
        // Puts the ball's top edge one point under the lowest zone edge, so that it touches no
        // zone at all.
        if (zone == 0) return {z1.getMidX(), z1.getMinY() - half - 1.f};
        const eng::Rect target = box(GameLayer01::kTagZone1 + zone - 1);
        // Climbs from the zone's bottom in half points and returns the first height that fits. The
        // zones lie inside one another, zone 3 innermost, so a point in zone 1 may also be in 2 or
        // 3 and has to be ruled out there. For zone 3 the inner loop has nothing to check.
        for (float y = target.getMinY(); y <= target.getMaxY(); y += 0.5f) {
            const eng::Vec2 p{target.getMidX(), y};
            bool inner = false;
            for (int k = zone + 1; k <= 3; ++k) inner = inner || box(GameLayer01::kTagZone1 + k - 1).containsPoint(p);
            // The ball's top must also stay under the top of zone 1; a ball reaching above it is
            // out of reach, and releasing then loses the match.
            if (!inner && y + half < z1.getMaxY()) return p;
        }
        ADD_FAILURE() << "no point in zone " << zone << " alone";
        return target.origin;
    }

    // A touch held `hold` seconds, then lifted.
    void pressAndRelease(float hold, const eng::Vec2& at = {160.f, 100.f}) {
        harness.touchDown(1, at);
        harness.advance(hold);
        harness.touchUp(1, at);
        harness.step();
    }
};

// --- set-up ------------------------------------------------------------------------------

TEST_F(DragLayerTest, BuildsTheTableWithItsHiddenZonesAndBallPools) {
    host();
    for (int tag : {1, 2, 3, 4, 5, 6, 10, 11, 12, 13, 15}) EXPECT_NE(layer->getChildByTag(tag), nullptr) << tag;
    EXPECT_NE(scene->getInputLayer(), nullptr);
    EXPECT_EQ(scene->getInputLayer(), layer->getInputLayer());
    // The zones are hidden by opacity 0, whereas the player marker below is hidden by its
    // visibility flag.
    for (int tag : {4, 5, 6, 10}) EXPECT_EQ(layer->getChildByTag(tag)->getOpacity(), 0) << tag;
    EXPECT_FALSE(layer->getChildByTag(GameLayer01::kTagPlayerMarker)->isVisible());

    const eng::Rect z1 = box(GameLayer01::kTagZone1);
    // Zones 1 and 3 share one middle height, and shots land at that same height, so a ball on its
    // landing point is in the innermost zone's vertical centre.
    EXPECT_EQ(box(GameLayer01::kTagZone3).getMidY(), z1.getMidY());
    EXPECT_FLOAT_EQ(ball(0)->getLandingPoint(0).y, z1.getMidY());
    for (const BallSprite* b : layer->getRealBalls()) EXPECT_FALSE(b->isVisible());
    ASSERT_EQ(layer->getFakeBalls().size(), 6u);
    for (const BallSprite* b : layer->getFakeBalls()) EXPECT_EQ(b->getOpacity(), 128);
}

// --- stage files -------------------------------------------------------------------------

TEST(DragShotNames, NamesGiveTheirFlightAndEverythingElseThePlainOne) {
    // The match is exact. An empty string, a different case, a trailing space or an unknown name
    // all give 1, the plain flight, and so does FlyTypeSeperateNormal although it is a name used
    // in the stage files.
    const std::pair<const char*, int> cases[] = {
        {"FlyTypeSeperate", 6}, {"FlyTypeFast", 2},  {"FlyTypeCurve", 9},         {"FlyTypeSlider", 10},
        {"FlyTypeSpin", 11},    {"FlyTypeZigZag", 3}, {"FlyTypeN", 12},           {"FlyTypePause", 4},
        {"FlyTypeNumber7", 5},  {"FlyTypeZoomIn", 18}, {"FlyTypeSpiral", 19},     {"FlyTypePauseSeperate", 20},
        {"FlyTypeBackSpin", 21}, {"FlyTypeHalfSpiral", 23}, {"FlyTypeSeperateNormal", 1}, {"", 1},
        {"flytypefast", 1},     {"FlyTypeFast ", 1},  {"FlyTypeDemon", 1},        {"FlyTypeNormal", 1}};
    for (const auto& [name, code] : cases) EXPECT_EQ(GameLayer01::flyTypeForName(name), code) << '"' << name << '"';
}

TEST(DragStageGroups, FiveStagesAGroupUpToTen) {
    // The pairs stand on both sides of a group's border: 5 is still group 1 and 6 is already 2, 45
    // is 9 and 46 is 10.
    const std::pair<int, int> cases[] = {{1, 1}, {5, 1}, {6, 2}, {45, 9}, {46, 10}, {50, 10}};
    for (const auto& [stage, group] : cases) EXPECT_EQ(stageGroup(stage), group) << stage;
}

// --- serve and shots ---------------------------------------------------------------------

TEST_F(DragLayerTest, ServesOneSecondAfterTheStartAndLaunchesTheFirstShot) {
    host();
    // The tap starts the match; the serve's delay counts from here.
    harness.tap({10.f, 10.f});
    harness.advance(0.9f);
    EXPECT_FALSE(layer->getIsServeReported());
    // Makes 1.5 s in all, so the report falls between 0.9 s and 1.5 s after the tap, with room for
    // the stroke and the launch.
    harness.advance(0.6f);
    EXPECT_TRUE(layer->getIsServeReported());
    EXPECT_TRUE(ball(0)->isVisible());
    EXPECT_TRUE(ball(0)->getIsFlying());
    EXPECT_TRUE(layer->getIsTintArmed());
    EXPECT_EQ(layer->getShotSpeed(), layer->getStage().speeds[0]);
    EXPECT_TRUE(harness.logs().contains("Ball 0 fly"));
    for (int i = 1; i < 15; ++i) EXPECT_FALSE(ball(i)->isVisible()) << i;
}

TEST_F(DragLayerTest, MoveIndexOutsideTheListStartsItAgain) {
    host();
    startRally();
    // The score doubles as the index into the move list. The first value is just past the end, the
    // second is negative; enemyAfterHit() has to bring both back to 0 before it reads the list.
    for (long long index : {static_cast<long long>(layer->getStage().moves.size()), -3LL}) {
        layer->setScore(index);
        layer->enemyAfterHit();
        EXPECT_EQ(layer->getScore(), 0) << index;
    }
}

// --- drag ----------------------------------------------------------------------------------

TEST_F(DragLayerTest, DragMovesThePlayerOnlyAfterATenthOfASecond) {
    host();
    startRally();
    const float x0 = player->getPositionX();
    harness.touchDown(1, {100.f, 100.f});
    harness.step();
    harness.touchMove(1, {120.f, 100.f});
    harness.step();
    // The 20 point move came within the first tenth of a second and is ignored.
    EXPECT_EQ(player->getPositionX(), x0);
    harness.advance(0.1f);
    harness.touchMove(1, {130.f, 90.f});
    harness.step();
    // The ignored move is not lost: the distance counts from the touch-down at 100, not from the
    // last move, so 130 - 100 = 30. The change in height has no part in it.
    EXPECT_FLOAT_EQ(player->getPositionX(), x0 + 30.f);
    EXPECT_FLOAT_EQ(layer->getChildByTag(GameLayer01::kTagPlayerShadow)->getPositionX(), x0 + 30.f);

    // A second touch in the same flight goes on from the first touch's last point.
    harness.touchDown(2, {40.f, 100.f});
    harness.step();
    harness.touchMove(2, {50.f, 100.f});
    harness.step();
    // The second finger's own touch-down at 40 does not set a new starting point. The step is 50 -
    // 130 = -80, which leaves the player at x0 - 50.
    EXPECT_FLOAT_EQ(player->getPositionX(), x0 + 30.f + 50.f - 130.f);
}

TEST_F(DragLayerTest, TouchFromBeforeTheFlightStillDragsButCannotSwing) {
    host();
    harness.tap({10.f, 10.f});
    // Late enough for the opponent's stroke to be near, early enough for the ball not to be
    // launched. The assertion below makes sure of it.
    harness.advance(1.1f);
    ASSERT_FALSE(layer->getIsServeReported());
    harness.touchDown(1, {100.f, 100.f});
    harness.advance(0.4f);
    ASSERT_TRUE(ball(0)->getIsFlying());
    // A touch is taken when it goes down during a flight. This one came earlier, so dragging works
    // but its release is not judged.
    EXPECT_FALSE(layer->getIsTouchTaken());
    const float x0 = player->getPositionX();
    harness.touchMove(1, {110.f, 100.f});
    harness.step();
    EXPECT_FLOAT_EQ(player->getPositionX(), x0 + 10.f);

    const int hp = scene->getEnemyHp();
    // The best spot for a swing: a judged release here would take 3 hit points, so unchanged hit
    // points show that no swing took place.
    holdBall(pointInZone(3));
    harness.touchUp(1, {110.f, 100.f});
    EXPECT_EQ(scene->getEnemyHp(), hp);
    EXPECT_FALSE(ball(0)->getIsHit());
    EXPECT_FALSE(layer->getIsGameOver());
}

// --- release swing -----------------------------------------------------------------------

struct ZoneCase {
    const char* name;
    int zone;
    int damage;
    // How many hit sounds the release must add.
    std::size_t swings;
    // Whether the banner for the innermost zone appears.
    bool perfect;
};
// gtest finds this by argument type, so it must stay in the namespace of ZoneCase. Without it a
// failing case would be printed as raw bytes.
void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

// The rally fixture is not a parameterised one, so the parameter comes in through gtest's separate
// interface class.
class DragZoneTest : public DragLayerTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(DragZoneTest, ReleaseReturnsTheBallWithTheZonesDamage) {
    const ZoneCase& c = GetParam();
    host();
    startRally();
    const int hp = scene->getEnemyHp();
    // The largest damage is 3, so with more than 3 hit points no case can turn into the final
    // blow, which takes another path.
    ASSERT_GT(hp, 3);
    harness.touchDown(1, {160.f, 100.f});
    harness.advance(0.2f);
    // Placed after the hold, since the ball would fly on while time advances, and directly before
    // the release, so no frame passes in between.
    holdBall(pointInZone(c.zone));
    const std::size_t sounds = hitSounds();
    harness.touchUp(1, {160.f, 100.f});

    // No step is needed after the touch goes up: the swing is judged within the touch's own
    // dispatch.
    EXPECT_EQ(scene->getEnemyHp(), hp - c.damage);
    EXPECT_EQ(hitSounds() - sounds, c.swings);
    const eng::Node* banner = layer->getChildByTag(GameLayer01::kTagBanner);
    EXPECT_EQ(banner != nullptr, c.perfect);
    EXPECT_TRUE(harness.logs().contains("Player hit ball"));
    // The rally moves on to the next entry of the move list, even when the return did no damage.
    EXPECT_EQ(layer->getScore(), 1);
    EXPECT_TRUE(ball(0)->getIsHit());
    EXPECT_TRUE(layer->getIsSwingUsed());
    EXPECT_FALSE(layer->getIsGameOver());
    expectWalkToTheReturn();

    // A further release in the same flight does nothing.
    pressAndRelease(0.2f);
    EXPECT_EQ(scene->getEnemyHp(), hp - c.damage);
    EXPECT_EQ(layer->getScore(), 1);
    if (c.perfect) {
        harness.advance(0.6f);
        EXPECT_EQ(layer->getChildByTag(GameLayer01::kTagBanner), nullptr);
    }
}

// The damage equals the zone's number. With no zone touched, the ball still goes back, with two
// hit sounds and no damage.
INSTANTIATE_TEST_SUITE_P(Zones, DragZoneTest,
                         ::testing::Values(ZoneCase{"Zone3", 3, 3, 1, true}, ZoneCase{"Zone2", 2, 2, 1, false},
                                           ZoneCase{"Zone1", 1, 1, 1, false},
                                           ZoneCase{"NoZoneSwingsTwiceForNothing", 0, 0, 2, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DragLayerTest, ReturnedBallIsStruckAgainAtTheFarEnd) {
    host();
    startRally();
    // Past the opponent's walk back to the centre after its stroke.
    harness.advance(0.4f);
    ASSERT_FALSE(layer->getIsEnemyWalking());
    harness.touchDown(1, {160.f, 100.f});
    harness.advance(0.2f);
    holdBall(pointInZone(2));
    harness.touchUp(1, {160.f, 100.f});
    ASSERT_TRUE(layer->getIsSwingUsed());
    // The first shot logged the same line, so the log must be empty for the checks below to speak
    // of the second shot.
    harness.logs().clear();

    // The opponent walks to the return target and stops on the first step past it.
    const eng::Vec2 target = layer->getEnemyWalkTarget();
    // Noted before the walk, because afterwards the opponent is already beyond the target.
    const bool right = target.x > opponent->getPositionX();
    // The count is a limit that keeps a walk without end from hanging the test.
    for (int i = 0; i < 120 && layer->getIsEnemyWalking(); ++i) harness.step();
    ASSERT_FALSE(layer->getIsEnemyWalking());
    // Signed along the walk, so overshooting is positive in both directions: walking left to 100
    // and stopping at 98 gives (98 - 100) * -1 = 2.
    const float past = (opponent->getPositionX() - target.x) * (right ? 1.f : -1.f);
    EXPECT_GT(past, 0.f);
    // He stops on the first frame beyond the target, so he can be past it by one frame's walk at
    // most; the 0.01 allows for rounding.
    EXPECT_LE(past, GameLayer01::kWalkSpeed / 60.f + 0.01f);
    EXPECT_FALSE(harness.logs().contains("Ball 0 fly"));

    harness.advance(2.f);
    EXPECT_TRUE(harness.logs().contains("Ball 0 fly"));
    EXPECT_FALSE(ball(0)->getIsHit());
    // The second shot takes the second speed; the remainder covers a list with a single entry.
    EXPECT_EQ(layer->getShotSpeed(), layer->getStage().speeds[1 % layer->getStage().speeds.size()]);
    // A new flight clears the touch of the last one, so the player may swing again.
    EXPECT_FALSE(layer->getIsTouchTaken());
}

TEST_F(DragLayerTest, HoldOfASecondOrMoreNeverSwings) {
    host();
    startRally();
    harness.touchDown(1, {160.f, 100.f});
    // Just over the one second limit, while the ball is then held where a shorter press would have
    // scored 3.
    harness.advance(1.05f);
    holdBall(pointInZone(3));
    const int hp = scene->getEnemyHp();
    harness.touchUp(1, {160.f, 100.f});
    harness.step();
    // A new touch in the same flight keeps the old hold timer.
    harness.touchDown(2, {160.f, 100.f});
    // This press is short by itself. It fails to swing because the time still runs from the first
    // touch of the flight.
    harness.touchUp(2, {160.f, 100.f});
    harness.step();
    EXPECT_EQ(scene->getEnemyHp(), hp);
    EXPECT_FALSE(ball(0)->getIsHit());
    EXPECT_FALSE(layer->getIsGameOver());
}

TEST_F(DragLayerTest, ReleaseOutOfReachLosesAndTheMissEndsTheMatch) {
    host();
    startRally();
    const std::size_t sounds = hitSounds();
    pressAndRelease(0.2f);
    // Confirms that the ball's top was above zone 1 when the player let go, which is what puts it
    // out of reach.
    ASSERT_GT(ball(0)->getBoundingBox().getMaxY(), box(GameLayer01::kTagZone1).getMaxY());
    EXPECT_TRUE(layer->getIsGameOver());
    // The swing is heard although it hits nothing.
    EXPECT_EQ(hitSounds() - sounds, 1u);
    // The match is lost at the release, but the miss comes when the ball has flown past, so time
    // is given for the rest of the flight.
    harness.advance(4.f);
    EXPECT_TRUE(layer->getIsMissed());
    EXPECT_TRUE(scene->decided);
    ASSERT_NE(layer->getChildByTag(GameLayer01::kTagBanner), nullptr);
    harness.advance(2.5f);
    EXPECT_EQ(scene->ends, 1);
    EXPECT_FALSE(ball(0)->isVisible());
}

TEST_F(DragLayerTest, BallThatGetsPastLosesWithoutGameOverAndEndsTwoSecondsLater) {
    host();
    startRally();
    // Waits for the event and not for a fixed time, since the length of a flight depends on the
    // shot; the count limits the wait.
    for (int i = 0; i < 600 && !layer->getIsMissed(); ++i) harness.step();
    ASSERT_TRUE(layer->getIsMissed());
    // The flag belongs to a swing that failed or to a final blow. Here nobody swung, so it stays
    // off although the match is lost.
    EXPECT_FALSE(layer->getIsGameOver());
    EXPECT_NE(layer->getChildByTag(GameLayer01::kTagBanner), nullptr);
    // 1.8 s and then 2.2 s after the miss lie on either side of the two second wait.
    harness.advance(1.8f);
    EXPECT_EQ(scene->ends, 0);
    harness.advance(0.4f);
    EXPECT_EQ(scene->ends, 1);
    EXPECT_FALSE(ball(0)->isVisible());
}

// --- red cue -----------------------------------------------------------------------------

TEST_F(DragLayerTest, BallTurnsRedAtTheFirstZoneAndTheReleasePutsItsColourBack) {
    host();
    startRally();
    const float zoneTop = box(GameLayer01::kTagZone1).getMaxY();
    // Runs until the ball's lower edge reaches the top of zone 1, the height at which the cue
    // starts; the step after it lets the layer notice.
    for (int i = 0; i < 600 && ball(0)->getBoundingBox().getMinY() > zoneTop; ++i) harness.step();
    harness.step();
    ASSERT_FALSE(layer->getIsTintArmed());
    // The colour the layer noted before reddening the ball, and the one it has to return to.
    const eng::Color3B saved = layer->getSavedBallColor();
    // Lifted while the cue is still fading in, with the player far from the ball.
    player->setPositionX(-500.f);
    pressAndRelease(0.f);
    harness.step(3);
    EXPECT_EQ(ball(0)->getColor(), saved);
}

TEST_F(DragLayerTest, CueTurnsTheBallRedUntilItDropsBelowTheZone) {
    host();
    startRally();
    const float zoneTop = box(GameLayer01::kTagZone1).getMaxY();
    for (int i = 0; i < 600 && ball(0)->getBoundingBox().getMinY() > zoneTop; ++i) harness.step();
    // Long enough for the cue's fade to reach full red.
    harness.advance(0.15f);
    const bool below = ball(0)->getBoundingBox().getMaxY() <= box(GameLayer01::kTagZone1).getMinY();
    // A quick shot may have left the zone in that time, and then its own colour is already back,
    // so red is demanded only while the ball still touches the zone.
    if (!below) {
        EXPECT_EQ(ball(0)->getColor(), (eng::Color3B{175, 0, 0}));
    }
    const float zoneBottom = box(GameLayer01::kTagZone1).getMinY();
    for (int i = 0; i < 600 && ball(0)->getBoundingBox().getMaxY() > zoneBottom; ++i) harness.step();
    // One more frame, because the layer compares the positions in its update.
    harness.step();
    EXPECT_EQ(ball(0)->getColor(), layer->getSavedBallColor());
}

// --- final blow ----------------------------------------------------------------------------

TEST_F(DragLayerTest, ReleaseThatEmptiesTheHitPointsIsTheFinalBlow) {
    host();
    startRally();
    // Less than the 3 points of damage in the innermost zone, so the count ends below zero; the
    // end must be recognised at 0 or less, not at exactly 0.
    scene->setEnemyHp(2);
    harness.touchDown(1, {160.f, 100.f});
    harness.advance(0.2f);
    holdBall(pointInZone(3));
    harness.touchUp(1, {160.f, 100.f});

    EXPECT_LE(scene->getEnemyHp(), 0);
    EXPECT_TRUE(layer->getIsGameOver());
    EXPECT_TRUE(scene->decided);
    // Unlike an ordinary return, the final blow leaves this flag unset, so code must not rely on
    // it to tell that the last swing was made.
    EXPECT_FALSE(layer->getIsSwingUsed());
    auto* actions = harness.director()->getActionManager();
    // The opponent is frozen for the closing sequence while the player changes to his smash pose.
    EXPECT_TRUE(actions->isTargetPaused(opponent));
    EXPECT_EQ(player->getCurrentDirection(), PlayerSprite::kDirectionSmash);
    // 1.3 s and then 1.4 s after the blow enclose the moment at which the aura appears.
    harness.advance(1.3f);
    EXPECT_EQ(layer->getAuraFollower(), nullptr);
    harness.advance(0.1f);
    ASSERT_NE(layer->getAuraFollower(), nullptr);
    EXPECT_EQ(layer->getAuraFollower(), layer->getChildByTag(GameLayer01::kTagAura));
    harness.step(3);
    // The aura is moved along with the ball, checked after a few frames so that both have had time
    // to move.
    EXPECT_EQ(layer->getAuraFollower()->getPosition(), ball(0)->getPosition());
    // By now the background runs again, while the opponent stays frozen.
    EXPECT_FALSE(actions->isTargetPaused(layer->getChildByTag(GameLayer01::kTagBackground)));
    EXPECT_TRUE(actions->isTargetPaused(opponent));
    // The perfect banner has faded out; the win banner comes 2 s after the blow.
    EXPECT_EQ(layer->getChildByTag(GameLayer01::kTagBanner), nullptr);
    // About 2.05 s after the blow: 1.3 + 0.1 + three frames + 0.6.
    harness.advance(0.6f);
    EXPECT_NE(layer->getChildByTag(GameLayer01::kTagBanner), nullptr);
    // About 3.35 s after the blow the match is still open, and 0.3 s later it has ended once.
    harness.advance(1.3f);
    EXPECT_EQ(scene->ends, 0);
    harness.advance(0.3f);
    EXPECT_EQ(scene->ends, 1);
    // Touches and shots after the blow change nothing.
    pressAndRelease(0.2f);
    EXPECT_EQ(scene->ends, 1);
}

// --- teardown ------------------------------------------------------------------------------

TEST_F(DragLayerTest, DestructionLeavesThePlayedOpponentsSheetCached) {
    host();
    auto* cache = eng::SpriteFrameCache::getInstance();
    ASSERT_NE(cache->getSpriteFrameByName("main_back_1_1.png"), nullptr);
    // The old scene is dropped and its layer destroyed over the next frames, which is when the
    // sheets are removed.
    harness.director()->replaceScene(eng::Scene::create());
    harness.step(3);
    EXPECT_EQ(cache->getSpriteFrameByName("main_back_1_1.png"), nullptr);
    // The background's sheet goes and the opponent's stays, so code that runs after the match can
    // still use his frames.
    EXPECT_NE(cache->getSpriteFrameByName("main_enemy_1_1_stay_1.png"), nullptr);
}

}  // namespace
