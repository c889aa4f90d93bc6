// The tap-timing rally through real touches and frames: the serve, the timing line over the
// three zones, the one tap per flight, the automatic walk, the return, the final blow and the miss.
// What it plays as the other story-ball layers do is in game/rally.
#include "TapFixture.h"

#include <limits>

#include "engine/actions/ActionManager.h"

namespace {

using tap_test::TapLayerFixture;

// Steps frames until `done` holds, at most `limit` frames; false when it never did.
template <class F>
bool stepUntil(eng::test::EngineHarness& harness, F done, int limit = 600) {
    // The condition is checked before each step, so one that already holds costs no frame, and
    // once more after the last step, so a change on frame `limit` still counts. `done` can
    // therefore run limit + 1 times, which matters for a predicate that records something as it
    // goes.
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        harness.step();
    }
    return done();
}

TEST_F(TapLayerFixture, TheTapToStartServesAfterASecondAndTheFirstFlightSweepsTheLine) {
    host();
    harness.tap({300.f, 300.f}, 9);
    EXPECT_TRUE(updating());
    const eng::Rect tableBox = table->getBoundingBox();
    // The ball already waits at the middle of the table's far edge, although it stays invisible
    // until the serve.
    EXPECT_EQ(ball(0)->getPosition(), eng::Vec2(tableBox.getMidX(), tableBox.getMaxY()));
    harness.advance(0.9f);
    EXPECT_FALSE(ball(0)->isVisible());
    EXPECT_FALSE(layer->getIsServeReported());
    // Before the serve has reported, a tap is nobody's.
    harness.tap({40.f, 400.f}, 1);
    // The early tap must not use up the flight's single tap, or the player could not answer the
    // serve.
    EXPECT_FALSE(layer->getIsTapUsed());

    harness.advance(0.6f);
    EXPECT_TRUE(layer->getIsServeReported());
    EXPECT_TRUE(harness.logs().contains("Ball 0 fly"));
    EXPECT_TRUE(ball(0)->getIsFlying());
    EXPECT_GT(line->getOpacity(), 0);
    EXPECT_GT(layer->getChildByTag(GameLayer::kTagZone3)->getOpacity(), 0);
    // The score doubles as the index of the move being played, so the first flight takes entry 0
    // of the stage's speeds.
    EXPECT_FLOAT_EQ(ball(0)->getSpeedFactor(), layer->getStage().speedAt(0));
    // Which of the two it is depends on where the ball will land relative to the player's box.
    // WalkTest pins that choice down, so either will do here.
    EXPECT_TRUE(layer->getIsPlayerWalking() || layer->getIsPlayerSidestepping());
}

// Calls the sweep directly with a duration of 1 s, a start at 400 and a landing at 150, so no ball
// or rally is involved.
TEST_F(TapLayerFixture, TheLineSweepsForTheFlightAndEndsHalfAZoneBelowTheLanding) {
    host();
    layer->moveLineAfterFly(1.f, 400.f, 150.f);
    EXPECT_FLOAT_EQ(line->getPositionY(), 400.f);
    harness.advance(1.2f);
    // Zone 1's height at set-up: 60 points at y scale 0.7.
    EXPECT_NEAR(line->getPositionY(), 150.f - 21.f, 1e-3f);
    // After 1.6 s in all, both the line and the zone have faded out completely.
    harness.advance(0.4f);
    EXPECT_EQ(line->getOpacity(), 0);
    EXPECT_EQ(layer->getChildByTag(GameLayer::kTagZone1)->getOpacity(), 0);
}

// Where the line stands relative to the three nested zones. The two edge values lie exactly on a
// boundary and show that a zone's border belongs to the zone.
enum class Where { Zone3Centre, Zone3Edge, Zone2Only, Zone2Edge, Zone1Only, Outside };

// One tap and the hit points it costs the opponent. A damage of 0 stands for a tap outside the
// zones, which loses the match.
struct TapCase {
    const char* name;
    Where where;
    int damage;
};

class TapJudgementTest : public TapLayerFixture, public ::testing::WithParamInterface<TapCase> {
protected:
    // Reads the boxes as they are now, so call it once the flight has given the zones their scale.
    // The zones share a centre, so halfway between two top edges lies inside the larger zone and
    // outside the smaller one.
    [[nodiscard]] float lineY(Where where) const {
        const eng::Rect z1 = zoneBox(4), z2 = zoneBox(5), z3 = zoneBox(6);
        switch (where) {
            case Where::Zone3Centre: return z3.getMidY();
            case Where::Zone3Edge: return z3.getMaxY();
            case Where::Zone2Only: return (z2.getMaxY() + z3.getMaxY()) / 2.f;
            case Where::Zone2Edge: return z2.getMinY();
            case Where::Zone1Only: return (z1.getMaxY() + z2.getMaxY()) / 2.f;
            case Where::Outside: return z1.getMaxY() + 1.f;
        }
        return 0.f;
    }
};

// The damage alone decides the rest: any hit arms the return, 0 ends the game, and only 3 shows
// the perfect banner.
TEST_P(TapJudgementTest, TheInnermostZoneHoldingTheLineDealsItsDamage) {
    const TapCase& c = GetParam();
    host();
    startRally();
    // Taken just before the tap, so the checks measure a difference and do not depend on the
    // stage's starting hit points.
    const int hp = scene->getEnemyHp();
    tapWithLineAt(lineY(c.where));
    EXPECT_TRUE(layer->getIsTapUsed());
    EXPECT_EQ(scene->getEnemyHp(), hp - c.damage);
    EXPECT_EQ(layer->getIsReturnArmed(), c.damage > 0);
    EXPECT_EQ(layer->getIsGameOver(), c.damage == 0);
    EXPECT_EQ(bannerFrame(), c.damage == 3 ? "main_logo_perfect.png" : "");
    // Exactly one action may be left on the line after the tap, so one stacked on top of another
    // would show up here.
    EXPECT_EQ(line->getNumberOfRunningActions(), 1u);
    EXPECT_FLOAT_EQ(line->getPositionX(), VisibleRect::center().x);

    // One tap a flight: the next is ignored wherever the line is.
    tapWithLineAt(lineY(Where::Zone3Centre));
    // The second tap is aimed at the zone worth 3, so had it counted, even the Outside row would
    // lose hit points.
    EXPECT_EQ(scene->getEnemyHp(), hp - c.damage);
    if (c.damage == 3) {
        // The banner has to be removed from the layer, not just faded, because the lookup by tag
        // must come back null.
        harness.advance(0.6f);
        EXPECT_EQ(layer->getChildByTag(GameLayer::kTagBanner), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, TapJudgementTest,
                         ::testing::Values(TapCase{"Zone3Centre", Where::Zone3Centre, 3},
                                           TapCase{"Zone3Edge", Where::Zone3Edge, 3},
                                           TapCase{"Zone2Only", Where::Zone2Only, 2},
                                           TapCase{"Zone2Edge", Where::Zone2Edge, 2},
                                           TapCase{"Zone1Only", Where::Zone1Only, 1},
                                           TapCase{"Outside", Where::Outside, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

// One flight's inputs and the zones it should produce. `moveIndex` goes in through the score, and
// `lrand` is the raw random number before it is scaled to a height.
struct ZoneCase {
    const char* name;
    int mode;
    long long moveIndex;
    long lrand;  // the draw behind the jump height
    float scale;
    float jump;  // above the landing line; 0: the zones stay put
};

class ZoneFlightTest : public TapLayerFixture, public ::testing::WithParamInterface<ZoneCase> {};

// The scale follows the move in both modes, while the height changes only in mode 1. With the
// landing at 150, the halfway draw puts the zone centres at 150 + 38 = 188 and the lowest draw
// puts them at 151.
TEST_P(ZoneFlightTest, ZonesTakeTheMovesScaleAndJumpOnlyInModeOne) {
    const ZoneCase& c = GetParam();
    host(1, c.mode);
    const eng::Vec2 home = layer->getChildByTag(4)->getPosition();
    layer->setScore(c.moveIndex);
    // Fixes the random draw for this one call. The hook is cleared straight afterwards so that no
    // later draw receives the fixed number.
    eng::sys::setLrand48([&c] { return c.lrand; });
    layer->moveLineAfterFly(1.f, 400.f, 150.f);
    eng::sys::setLrand48({});
    EXPECT_FLOAT_EQ(layer->getZoneScale(), c.scale);
    // An index past the list borrows the first scale but leaves the score alone: 9 stays 9 here.
    // Starting the list again is left to enemyAfterHit, as MoveIndexTest shows.
    EXPECT_EQ(layer->getScore(), c.moveIndex);
    for (int tag : {4, 5, 6}) {
        const eng::Node* zone = layer->getChildByTag(tag);
        EXPECT_FLOAT_EQ(zone->getScaleY(), c.scale);
        EXPECT_FLOAT_EQ(zone->getPositionY(), c.jump > 0.f ? 150.f + c.jump : home.y) << tag;
    }
}

// Stage 1's scale list: 0.8, 0.8, 0.8, 0.75, 0.8, 0.8. A draw of 2^30 is halfway: 1 + 37.
INSTANTIATE_TEST_SUITE_P(Flights, ZoneFlightTest,
                         ::testing::Values(ZoneCase{"StoryKeepsItsHeight", 0, 3, 1L << 30, 0.75f, 0.f},
                                           ZoneCase{"PastTheListTakesTheFirst", 0, 9, 0, 0.8f, 0.f},
                                           ZoneCase{"ModeOneLowestJump", 1, 0, 0, 0.8f, 1.f},
                                           ZoneCase{"ModeOneHalfwayJump", 1, 3, 1L << 30, 0.75f, 38.f}),
                         [](const auto& row) { return std::string(row.param.name); });

// A landing and the player's expected answer. `aim` is added to the landing x, so FarLeft heads
// for -1.5 + 1/3, about -1.17 widths from the centre. InsideLeftOfCentre gives -0.25 + 0.5 = 0.25,
// so the player steps right, away from a ball on its left.
struct WalkCase {
    const char* name;
    float dx;      // landing x from the centre, in player widths
    float dy;      // landing y above the player's box bottom, in player heights
    bool sidestep;
    float aim;     // the target's distance from the landing, in player widths
};

class WalkTest : public TapLayerFixture, public ::testing::WithParamInterface<WalkCase> {};

// A landing inside the player's box calls for a sidestep, and one outside it for a walk. Either
// move ends on the first frame that carries the player past the target.
TEST_P(WalkTest, ThePlayerWalksOrSidestepsToMeetTheLanding) {
    const WalkCase& c = GetParam();
    host();
    // Every ball taken, so nothing is served while the walk runs.
    for (BallSprite* b : layer->getRealBalls()) b->setIsHit(true);
    // A freshly hosted layer is not updating yet, so the game has to be started before frames can
    // be stepped through a walk.
    layer->gameStart();
    // Measured before the move begins, so the landing and the expected target both refer to the
    // box the player starts with.
    const eng::Rect box = player->getBoundingBox();
    const float w = box.size.width;
    const eng::Vec2 landing{VisibleRect::center().x + c.dx * w, box.getMinY() + c.dy * box.size.height};
    layer->ballAfterFly(landing);
    EXPECT_EQ(layer->getIsPlayerSidestepping(), c.sidestep);
    EXPECT_EQ(layer->getIsPlayerWalking(), !c.sidestep);
    const eng::Vec2 target = layer->getPlayerWalkTarget();
    EXPECT_FLOAT_EQ(target.x, landing.x + c.aim * w);
    EXPECT_FLOAT_EQ(target.y, landing.y);

    const float startY = player->getPositionY();
    const bool right = target.x > player->getPositionX();
    ASSERT_TRUE(stepUntil(harness, [&] { return !layer->getIsPlayerWalking() && !layer->getIsPlayerSidestepping(); }));
    // The distance beyond the target in the direction of travel, so one pair of bounds serves
    // moves to the left and to the right.
    const float past = right ? player->getPositionX() - target.x : target.x - player->getPositionX();
    EXPECT_GT(past, 0.f);
    // At most one frame's travel too far: 200 points a second over a sixtieth of a second is about
    // 3.33 points.
    EXPECT_LE(past, 200.f / 60.f + 1e-3f);
    // The target carries the landing's height, but the move is horizontal only.
    EXPECT_FLOAT_EQ(player->getPositionY(), startY);
    // The shadow follows on the next frame; the player has stopped.
    harness.step();
    EXPECT_FLOAT_EQ(layer->getChildByTag(GameLayer::kTagPlayerShadow)->getPositionX(), player->getPositionX());
}

// AboveThePlayer is within the box's width but 1.5 heights up, so it still needs a walk. OnTheEdge
// lies on the box's corner and counts as inside.
INSTANTIATE_TEST_SUITE_P(Landings, WalkTest,
                         ::testing::Values(WalkCase{"FarLeft", -1.5f, 0.5f, false, 1.f / 3.f},
                                           WalkCase{"FarRight", 1.5f, 0.5f, false, -1.f / 3.f},
                                           WalkCase{"AboveThePlayer", 0.2f, 1.5f, false, -1.f / 3.f},
                                           WalkCase{"InsideLeftOfCentre", -0.25f, 0.5f, true, 0.5f},
                                           WalkCase{"InsideRightOfCentre", 0.25f, 0.5f, true, -0.5f},
                                           WalkCase{"OnTheEdge", 0.5f, 0.f, true, -0.5f}),
                         [](const auto& row) { return std::string(row.param.name); });

// A good tap only arms the return. The strike waits until the ball has come down to the middle of
// the player's box plus one ball height.
TEST_F(TapLayerFixture, AnArmedBallIsReturnedOnlyOnceItIsDownAtThePlayer) {
    host();
    startRally();
    BallSprite* b = ball(0);
    tapWithLineAt(zoneBox(6).getMidY());
    ASSERT_TRUE(layer->getIsReturnArmed());
    const float reach = player->getBoundingBox().getMidY() + b->getBoundingBox().size.height;
    EXPECT_GT(b->getPositionY(), reach);
    EXPECT_FALSE(b->getIsHit());

    // Holds the ball's height on the last frame it was still armed. That height must not be below
    // `reach`, otherwise the return came a frame or more late.
    float before = std::numeric_limits<float>::max();
    ASSERT_TRUE(stepUntil(harness, [&] {
        if (!layer->getIsReturnArmed()) return true;
        before = b->getPositionY();
        return false;
    }));
    EXPECT_GE(before, reach - 1e-3f);
    EXPECT_TRUE(b->getIsHit());
    // The score goes up at the return, not at the tap, and so selects the next move.
    EXPECT_EQ(layer->getScore(), 1);
    EXPECT_TRUE(harness.logs().contains("Player hit ball"));
    expectWalkToTheReturn();

    // The walk back home, 0.3 s later.
    harness.advance(0.35f);
    EXPECT_EQ(layer->getPlayerWalkTarget(), eng::Vec2(VisibleRect::center().x, player->getPositionY()));

    // The returned ball reaches the far end and the opponent strikes it into the next flight.
    ASSERT_TRUE(stepUntil(harness, [&] { return harness.logs().count("Ball 0 fly") == 2; }));
    EXPECT_EQ(layer->getHitPoint(), b->getPosition());
    // The new flight starts with its tap unused and the ball unhit, otherwise the rally could not
    // go on past one exchange.
    EXPECT_FALSE(layer->getIsTapUsed());
    EXPECT_FALSE(b->getIsHit());
    EXPECT_FALSE(layer->getIsGameOver());
    EXPECT_EQ(scene->ends, 0);
}

// Two ways to leave the ball unarmed: no tap at all, or a tap that misses every zone and so loses
// the match while the ball is still in flight.
struct MissCase {
    const char* name;
    bool tapOutside;
};

class MissTest : public TapLayerFixture, public ::testing::WithParamInterface<MissCase> {};

// Both cases must end alike, even though the wrong tap has already set the game-over flag before
// the ball gets past.
TEST_P(MissTest, AnUnarmedBallPassesTheMissLineAndTheMatchEndsTwoSecondsLater) {
    host();
    startRally();
    if (GetParam().tapOutside) {
        tapWithLineAt(zoneBox(4).getMaxY() + 5.f);
        EXPECT_TRUE(layer->getIsGameOver());
    }
    BallSprite* b = ball(0);
    const eng::Rect tableBox = table->getBoundingBox();
    ASSERT_TRUE(stepUntil(harness, [&] { return layer->getIsMissed(); }));
    // The miss line lies 18.25% of the way up the table. The ball's top edge is compared, so the
    // whole ball has to be below it.
    EXPECT_LT(b->getBoundingBox().getMaxY(), tableBox.getMinY() + 0.1825f * tableBox.size.height);
    EXPECT_FALSE(b->getIsHit());
    EXPECT_TRUE(layer->getIsGameOver());
    EXPECT_TRUE(scene->decided);
    EXPECT_FALSE(layer->getIsPlayerWalking());
    EXPECT_EQ(bannerFrame(), "ending_logo_lose.png");
    EXPECT_EQ(layer->getScore(), 0);

    // The checks at 1.9 s and 2.1 s enclose the two-second delay, and the count of 1 shows that
    // the end is reported once.
    harness.advance(1.9f);
    EXPECT_EQ(scene->ends, 0);
    harness.advance(0.2f);
    EXPECT_EQ(scene->ends, 1);
    EXPECT_FALSE(b->isVisible());
    EXPECT_FALSE(updating());
}

INSTANTIATE_TEST_SUITE_P(Misses, MissTest,
                         ::testing::Values(MissCase{"NoTap", false}, MissCase{"TapOutsideTheZones", true}),
                         [](const auto& row) { return std::string(row.param.name); });

// Times the ending from the moment of the return: the background runs again by 1.4 s, the opponent
// by 1.6 s, the win banner is up by 2.1 s, and the scene ends between 3.4 s and 3.6 s.
TEST_F(TapLayerFixture, TheReturnAfterTheLastHitPointIsTheFinalBlow) {
    host();
    startRally();
    // Exactly what a zone 3 tap deals, so the tap brings the opponent to 0 with nothing left over.
    scene->setEnemyHp(3);
    BallSprite* b = ball(0);
    tapWithLineAt(zoneBox(6).getMidY());
    EXPECT_EQ(scene->getEnemyHp(), 0);
    // Not at the tap: at the return.
    EXPECT_FALSE(layer->getIsGameOver());
    ASSERT_TRUE(stepUntil(harness, [&] { return !layer->getIsReturnArmed(); }));

    auto* actions = harness.director()->getActionManager();
    EXPECT_TRUE(layer->getIsGameOver());
    EXPECT_TRUE(scene->decided);
    EXPECT_TRUE(actions->isTargetPaused(opponent));
    EXPECT_TRUE(actions->isTargetPaused(layer->getChildByTag(GameLayer::kTagBackground)));
    eng::Node* aura = layer->getChildByTag(GameLayer::kTagAura);
    ASSERT_NE(aura, nullptr);
    // The aura is placed on the ball but starts fully transparent, and it does not follow the ball
    // until later.
    EXPECT_EQ(aura->getOpacity(), 0);
    EXPECT_EQ(aura->getPosition(), b->getPosition());
    EXPECT_EQ(layer->getAuraFollower(), nullptr);
    const eng::Vec2 walkTarget = layer->getPlayerWalkTarget();

    harness.advance(1.4f);
    EXPECT_EQ(layer->getAuraFollower(), aura);
    EXPECT_TRUE(actions->isTargetPaused(opponent));
    EXPECT_FALSE(actions->isTargetPaused(layer->getChildByTag(GameLayer::kTagBackground)));
    // An ordinary return sends the player home after 0.3 s. After the final blow the target stays
    // as it was.
    EXPECT_EQ(layer->getPlayerWalkTarget(), walkTarget);
    harness.advance(0.2f);
    EXPECT_FALSE(actions->isTargetPaused(opponent));
    EXPECT_GT(opponent->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(aura->getPosition(), b->getPosition());
    EXPECT_EQ(bannerFrame(), "");
    harness.advance(0.5f);
    EXPECT_EQ(bannerFrame(), "ending_logo_win.png");
    harness.advance(1.3f);
    EXPECT_EQ(scene->ends, 0);
    harness.advance(0.2f);
    EXPECT_EQ(scene->ends, 1);
    EXPECT_FALSE(updating());
    EXPECT_FALSE(layer->getIsMissed());
}

struct MoveCase {
    const char* name;
    long long moveIndex;
    long long played;
};

class MoveIndexTest : public TapLayerFixture, public ::testing::WithParamInterface<MoveCase> {};

// An index outside the list goes to move 0 and does not wrap round: 40 would be 4 modulo six, yet
// 0 is played. The score itself is rewritten, so the following moves count on from there.
TEST_P(MoveIndexTest, PastTheMoveListTheStageStartsAgain) {
    const MoveCase& c = GetParam();
    host();
    layer->setScore(c.moveIndex);
    layer->enemyAfterHit();
    EXPECT_EQ(layer->getScore(), c.played);
    EXPECT_FLOAT_EQ(ball(0)->getSpeedFactor(), layer->getStage().speedAt(static_cast<std::size_t>(c.played)));
    EXPECT_TRUE(ball(0)->isVisible());
    EXPECT_TRUE(harness.logs().contains("Ball 0 fly"));
}

// Stage 1 has six moves; its fourth is the slower one.
INSTANTIATE_TEST_SUITE_P(Moves, MoveIndexTest,
                         ::testing::Values(MoveCase{"Fourth", 3, 3}, MoveCase{"Last", 5, 5},
                                           MoveCase{"OnePastTheEnd", 6, 0}, MoveCase{"FarPast", 40, 0},
                                           MoveCase{"Negative", -2, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

// The two balls stand 40 and 200 points above the bottom of the screen, one on each side of the
// line, and a single frame must hide only the lower one.
TEST_F(TapLayerFixture, FakeBallsBelowTheBannerLineAreResetEachFrame) {
    host();
    layer->gameStart();
    BallSprite* low = layer->getFakeBalls().at(0);
    BallSprite* high = layer->getFakeBalls().at(1);
    // The pool's balls start hidden, so both are shown by hand; otherwise the check on the lower
    // one would prove nothing.
    for (BallSprite* fake : {low, high}) fake->setVisible(true);
    low->setPosition({100.f, VisibleRect::bottom().y + 40.f});
    high->setPosition({100.f, VisibleRect::bottom().y + 200.f});
    harness.step();
    EXPECT_FALSE(low->isVisible());
    EXPECT_TRUE(high->isVisible());
}

}  // namespace
