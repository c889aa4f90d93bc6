// The endless ball on its own: creation and the parked state, the serve's report, every single-ball
// flight landing on its point and leaving on the frames its fixed durations give, the return
// flight, the shadow rule, and stopping a ball mid-way.
#include <algorithm>
#include <functional>

#include "BallFixture.h"
#include "engine/resources/SpriteFrameCache.h"

namespace endlessball {
namespace {

using eng::Vec2;
// Case names, not byte dumps, in the listed test names.
using endlessball::PrintTo;

// Flies one BallSpriteEndless at a time through a scene stepped in 10 ms frames and checks on
// which frame it lands, leaves, sounds, reports or comes to rest. A typical test makes a ball,
// places it at the opponent's racket, calls startClock() and then launches, in that order, because
// the expected frames count from the launch. Flights, returns, shadow scaling and stops are tables
// of rows run by one test body per table. expectParked() holds the resting state that both a new
// ball and a demon or fake ball after its return must show.
class BallTest : public BallFixture {};

// Position, scale, flags and actions are checked together, so a ball that is hidden but still
// carries a flag or a pending action does not pass as parked.
void expectParked(const BallSpriteEndless* ball) {
    EXPECT_FALSE(ball->isVisible());
    EXPECT_TRUE(samePoint(ball->getPosition(), ball->getOriginalPosition()));
    EXPECT_FLOAT_EQ(ball->getScale(), 0.4f);
    EXPECT_FALSE(ball->getShadow()->isVisible());
    EXPECT_FLOAT_EQ(ball->getShadow()->getScale(), 0.4f);
    // -1 stands for no landing point chosen, the same value placeForFlight() uses for a flight
    // without a preset.
    EXPECT_EQ(ball->getCurrentPositionIndex(), -1);
    EXPECT_FALSE(ball->getIsFlying() || ball->getIsHit() || ball->getIsStop() || ball->getIsFast() ||
                 ball->getIsCurve() || ball->getIsInDemonMode() || ball->getIsInFakeMode() || ball->getIsPause());
    EXPECT_EQ(ball->getNumberOfRunningActions(), 0u);
}

TEST_F(BallTest, CreatedParkedBesideTheOpponentWithFiveLandingPoints) {
    BallSpriteEndless* ball = makeBall();
    ASSERT_NE(ball, nullptr);
    // With the opponent at (160, 425) this is (140, 440).
    EXPECT_TRUE(samePoint(ball->getOriginalPosition(), kOpponent + Vec2(-20.f, 15.f)));
    expectParked(ball);
    // The spacing is uneven: 50 and 70 on the left, 70 and 30 on the right, so points cannot be
    // derived from one step width.
    const float xs[] = {40.f, 90.f, 160.f, 230.f, 260.f};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(samePoint(ball->getLandingPoint(i), {xs[i], kHitLine})) << "point " << i;
    EXPECT_EQ(ball->getLandingOrder(), (std::array<int, 3>{0, 2, 4}));
    EXPECT_TRUE(samePoint(ball->getPlayerPosition(), kPlayer));
    // The shadow is added to the scene beside the ball, not under it, so it does not inherit the
    // ball's position or scale.
    EXPECT_EQ(ball->getShadow()->getParent(), scene);
}

TEST_F(BallTest, MissingBallFrameGivesNoBall) {
    // Taken out after the fixture loaded the sheet and before create(), which must then return
    // null instead of a ball without a picture.
    eng::SpriteFrameCache::getInstance()->removeSpriteFrameByName("main_ball.png");
    EXPECT_EQ(BallSpriteEndless::create(kOpponent, kHitLine, kPlayer), nullptr);
}

TEST_F(BallTest, ServeHopsAndReportsItsIdOnTheFrameTheHopEnds) {
    BallSpriteEndless* ball = makeBall(7);
    // The racket position, 10 below the opponent. It differs from the parked position, so the hop
    // has to start from where the ball is.
    const Vec2 start{160.f, 415.f};
    ball->setPosition(start);
    startClock();
    ball->serve();
    EXPECT_TRUE(ball->isVisible());
    // One frame short of the 0.5 s hop, so an early report shows up here.
    stepFrames(49);
    EXPECT_TRUE(delegate.served.empty());
    // Goes 29 frames beyond the hop's end, so a second report would be caught by the size check.
    stepFrames(30);
    ASSERT_EQ(delegate.served.size(), 1u);
    EXPECT_EQ(delegate.served[0].id, 7);
    EXPECT_EQ(delegate.served[0].frame, 50);
    EXPECT_TRUE(samePoint(ball->getPosition(), start + Vec2(-20.f, 15.f)));
}

TEST_F(BallTest, ServeWithoutDelegateLogsAndReportsNothing) {
    // The fixture's delegate exists but is not attached; the 60 frames below run past the hop's
    // end at 50, where the report would be due.
    BallSpriteEndless* ball = makeBall(3, false);
    ball->serve();
    stepFrames(60);
    EXPECT_TRUE(delegate.served.empty());
    EXPECT_TRUE(harness.logs().contains("without a delegate"));
}

// One single-ball flight: the draws it gets, where it lands and when, when it sounds.
struct FlightCase {
    const char* name;
    std::function<void(BallSpriteEndless*)> launch;
    // Landing index set before the launch, or -1 to let the flight draw one.
    int preset;
    // Handed out in order, one per random draw; once they run out the fixture gives 0.
    std::vector<std::uint32_t> draws;
    int landing;        // landing index
    int landFrame;      // first frame on the landing point
    int exitFrame;      // first frame at the exit leg's end
    std::vector<int> bounceFrames;
    // Some flights record the index they drew and others leave the field as it was: Fly stores 3,
    // while Slider lands on 4 and keeps -1.
    int storedIndex;    // CurrentPositionIndex after the call
    // Counted separately because growth need not end with the flight: Number7 is full size at 70
    // but leaves until 170.
    int scaleFrames;    // when the ball reaches scale 1.0
};

class SingleFlightTest : public BallFixture, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(SingleFlightTest, LandsLeavesAndSoundsOnItsFrames) {
    const FlightCase& c = GetParam();
    BallSpriteEndless* ball = makeBall();
    placeForFlight(ball, c.preset);
    draws.assign(c.draws.begin(), c.draws.end());
    // Measured before the launch, because the box grows with the ball's scale and the exit leg is
    // expected to end below the view by the height the ball had at the start.
    const float height = ball->getBoundingBox().size.height;
    const Vec2 landing = ball->getLandingPoint(c.landing);
    const Vec2 exit = exitEnd(landing, c.landing, height);

    startClock();
    c.launch(ball);
    EXPECT_TRUE(ball->getIsFlying());
    EXPECT_EQ(ball->getCurrentPositionIndex(), c.storedIndex);
    // The destination must be known as soon as the call returns, before the first step.
    EXPECT_TRUE(samePoint(ball->getDestinationPoint(), landing));

    // -1 means not reached yet. Just the first match is stored, so a ball that rests on the point
    // for several frames keeps its arrival frame.
    int landedAt = -1;
    int exitedAt = -1;
    float scaleAtEnd = 0.f;
    // Whichever ends later, movement or growth, plus 20 frames to let extra sounds or leftover
    // actions show. For Number7 this is 170 + 20 = 190.
    const int last = std::max(c.exitFrame, c.scaleFrames) + 20;
    while (frame < last) {
        stepFrame();
        if (landedAt < 0 && samePoint(ball->getPosition(), landing)) landedAt = frame;
        if (exitedAt < 0 && samePoint(ball->getPosition(), exit)) exitedAt = frame;
        if (frame == c.scaleFrames) scaleAtEnd = ball->getScale();
    }
    EXPECT_EQ(landedAt, c.landFrame);
    EXPECT_EQ(exitedAt, c.exitFrame);
    // Compares the whole list, so a missing, extra or shifted sound fails.
    EXPECT_EQ(boundFrames, c.bounceFrames);
    EXPECT_FLOAT_EQ(scaleAtEnd, 1.0f);
    EXPECT_EQ(ball->getNumberOfRunningActions(), 0u);
}

const Vec2 kAbove = kOpponent;

// FastPlain lands after 0.7 s and leaves for 0.3 s: frames 70 and 100. FastDemon stretches both by
// 9/7, giving 0.9 s and about 0.386 s, so it lands on 90 and ends at 128.6, first seen on frame
// 129. Its draw of 0 gives point 1 and FastPlain's 2 gives point 3, so the fast draw starts at 1.
// ZoomIn has preset 1 but is expected to follow its draw to point 0.
INSTANTIATE_TEST_SUITE_P(
    Flights, SingleFlightTest,
    ::testing::Values(
        FlightCase{"Fly", [](auto* b) { b->fly(); }, -1, {3}, 3, 100, 150, {50}, 3, 100},
        FlightCase{"FlyPreset", [](auto* b) { b->fly(); }, 0, {}, 0, 100, 150, {50}, 0, 100},
        FlightCase{"FastPlain", [](auto* b) { b->flyFast(1.0f); }, -1, {2}, 3, 70, 100, {35}, 3, 100},
        FlightCase{"FastDemon", [](auto* b) { b->flyFast(9.f / 7.f); }, -1, {0}, 1, 90, 129, {45}, 1, 129},
        FlightCase{"Blink", [](auto* b) { b->flyBlink(); }, -1, {4}, 4, 100, 150, {50}, 4, 100},
        FlightCase{"Curve", [](auto* b) { b->flyCurve(); }, -1, {1}, 2, 110, 160, {50}, 2, 160},
        FlightCase{"Slider", [](auto* b) { b->flySlider(); }, -1, {1}, 4, 110, 160, {50}, -1, 160},
        FlightCase{"SliderPreset", [](auto* b) { b->flySlider(); }, 3, {}, 3, 110, 160, {50}, 3, 160},
        FlightCase{"Spin", [](auto* b) { b->flySpin(); }, -1, {0}, 3, 100, 150, {50}, -1, 100},
        FlightCase{"ZigZag", [](auto* b) { b->flyZigZag(); }, -1, {1}, 4, 160, 210, {130}, -1, 210},
        FlightCase{"Number7", [](auto* b) { b->flyNumber7(kAbove); }, -1, {1}, 0, 120, 170, {70}, -1, 70},
        FlightCase{"Pause", [](auto* b) { b->flyPause(kPlayer); }, -1, {2, 3}, 4, 150, 200, {50, 50}, -1, 200},
        FlightCase{"N", [](auto* b) { b->flyN(kAbove); }, -1, {0}, 3, 160, 210, {50, 110, 160}, -1, 160},
        FlightCase{"ZoomInIgnoresPreset", [](auto* b) { b->flyZoomIn(); }, 1, {0}, 0, 140, 190, {90}, 0, 190},
        FlightCase{"Spiral", [](auto* b) { b->flySpiral(); }, -1, {1}, 4, 300, 350, {250}, -1, 350},
        FlightCase{"BackSpin", [](auto* b) { b->flyBackSpin(); }, -1, {2, 1}, 2, 150, 200, {100}, -1, 150},
        FlightCase{"HalfSpiral", [](auto* b) { b->flyHalfSpiral(); }, -1, {1}, 4, 110, 160, {60}, -1, 160}),
    CaseName());

TEST_F(BallTest, FastFlightJumpsHigherOnlyAtTheUndemonedFactor) {
    struct Row {
        float factor;
        float height;
    };
    for (const Row& row : {Row{1.0f, 100.f}, Row{9.f / 7.f, 50.f}}) {
        BallSpriteEndless* ball = makeBall();
        // A preset landing point keeps the draw out of it, so both rows fly the same way.
        placeForFlight(ball, 2);
        const Vec2 from = ball->getPosition();
        const Vec2 to = ball->getLandingPoint(2);
        // Rounded, since 0.7 * 9/7 / 0.01 in floats may come out just under 90 and a plain cast
        // would cut it to 89.
        const int legFrames = static_cast<int>(std::lround(0.7f * row.factor / kDt));
        startClock();
        ball->flyFast(row.factor);
        float highest = 0.f;
        while (frame < legFrames) {
            stepFrame();
            const float t = static_cast<float>(frame) / static_cast<float>(legFrames);
            // Height is taken above the straight line from start to landing, because the ball also
            // sinks from 415 to 147 during the leg.
            highest = std::max(highest, ball->getPositionY() - (from.y + (to.y - from.y) * t));
        }
        // The top of a hop can fall between two frames, so the highest sample may be a little
        // below the real height.
        EXPECT_NEAR(highest, row.height, 1.0f) << "factor " << row.factor;
    }
}

TEST_F(BallTest, BlinkHidesTheBallForHalfASecondFromHalfASecond) {
    BallSpriteEndless* ball = makeBall();
    placeForFlight(ball, 2);
    startClock();
    ball->flyBlink();
    std::vector<int> hidden;
    // Runs 20 frames past the end of the hidden stretch, so the last check sees the ball shown
    // again.
    while (frame < 120) {
        stepFrame();
        if (!ball->isVisible()) hidden.push_back(frame);
    }
    ASSERT_FALSE(hidden.empty());
    // The bounds include both end frames, leaving open on which side of 50 and 100 the switch is
    // seen.
    EXPECT_GE(hidden.front(), 50);
    EXPECT_LE(hidden.back(), 100);
    EXPECT_TRUE(ball->isVisible());
}

TEST_F(BallTest, ExitLegLeavesSidewaysByTheSideOfTheLandingPoint) {
    // Written out per point instead of using exitEnd(), so the helper's side rule is checked too.
    // For point 0 the ball ends at x = 40 - 100 = -60.
    const float offsets[] = {-100.f, -100.f, 0.f, 100.f, 100.f};
    for (int k = 0; k < 5; ++k) {
        BallSpriteEndless* ball = makeBall();
        placeForFlight(ball, k);
        const float height = ball->getBoundingBox().size.height;
        ball->fly();
        // 100 frames to the landing point and 50 for the exit leg.
        stepFrames(150);
        EXPECT_TRUE(samePoint(ball->getPosition(), {ball->getLandingPoint(k).x + offsets[k],
                                                    VisibleRect::bottom().y - height}))
            << "index " << k;
    }
}

TEST_F(BallTest, PauseFlightHoldsTheBallOnTheTableForHalfASecond) {
    BallSpriteEndless* ball = makeBall();
    placeForFlight(ball);
    draws = {0, 0};  // over point 1, landing on point 0
    startClock();
    ball->flyPause(kPlayer);
    std::vector<int> paused;
    while (frame < 200) {
        stepFrame();
        if (ball->getIsPause()) paused.push_back(frame);
    }
    ASSERT_FALSE(paused.empty());
    // The flag is up from the frame the ball arrives and down again on frame 100, which makes 50
    // frames or 0.5 s.
    EXPECT_EQ(paused.front(), 50);
    EXPECT_EQ(paused.back(), 99);
}

// The return flight from where the ball was hit, with the flags it carries.
struct ReturnCase {
    const char* name;
    Vec2 from;
    Vec2 target;
    bool fast, demon, fake;
    bool straightUp;  // the first leg ends right below the target
    // 50 normally and 30 when fast; the second leg adds 30 or 18, so a fast return takes 0.6 of
    // the normal time throughout.
    int firstLegFrames;
    int endFrame;
};

class ReturnFlightTest : public BallFixture, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnFlightTest, HopsBelowTheTargetThenOntoIt) {
    const ReturnCase& c = GetParam();
    BallSpriteEndless* ball = makeBall();
    placeForFlight(ball);
    ball->setPosition(c.from);
    // These flags are raised first so that the check after flyBack() proves they were cleared, not
    // merely never set.
    ball->setIsFlying(true);
    ball->setIsStop(true);
    ball->setIsCurve(true);
    ball->setIsFast(c.fast);
    ball->setIsInDemonMode(c.demon);
    ball->setIsInFakeMode(c.fake);
    startClock();
    // Reads the fast flag for its timing before clearing it, as the Fast row's 30 frames show
    // although the flag is down right after the call.
    ball->flyBack(c.target);
    EXPECT_FALSE(ball->getIsFlying() || ball->getIsStop() || ball->getIsFast() || ball->getIsCurve());

    stepFrames(c.firstLegFrames);
    const Vec2 first = ball->getPosition();
    // Rows level with or exactly at the target give a line with no usable slope; this stops the
    // test if a division by zero reached the position.
    ASSERT_TRUE(std::isfinite(first.x) && std::isfinite(first.y));
    EXPECT_NEAR(first.y, c.target.y - 40.f, kEps);
    if (c.straightUp) {
        EXPECT_NEAR(first.x, c.target.x, kEps);
    } else {
        // On the straight line from where the ball was hit to the target.
        const Vec2 a = c.target - c.from;
        const Vec2 b = first - c.from;
        // The cross product is zero when both vectors lie on one line. From (230, 147) to (160,
        // 425) the leg ends at y = 385, where the line is at x of about 170.
        EXPECT_NEAR(a.x * b.y - a.y * b.x, 0.f, 0.5f);
        EXPECT_NE(first.x, c.target.x);
    }
    EXPECT_EQ(boundFrames, std::vector<int>{c.firstLegFrames});

    // Stops one frame before the end, so the next step alone must bring the ball onto its final
    // point.
    stepFrames(c.endFrame - c.firstLegFrames - 1);
    EXPECT_FALSE(samePoint(ball->getPosition(), c.target - Vec2(0.f, 10.f)));
    stepFrame();
    // A demon or fake ball puts itself away on the very frame the return ends.
    if (c.demon || c.fake) {
        expectParked(ball);
    } else {
        EXPECT_TRUE(samePoint(ball->getPosition(), c.target - Vec2(0.f, 10.f)));
        // An ordinary ball must stay where it is, shown and at its small scale, until someone
        // launches it again.
        stepFrames(100);
        EXPECT_TRUE(ball->isVisible());
        EXPECT_TRUE(samePoint(ball->getPosition(), c.target - Vec2(0.f, 10.f)));
        EXPECT_FLOAT_EQ(ball->getScale(), 0.4f);
    }
}

// From (100, 425) a straight line to the target never gets down to 40 below it, so LevelWithTarget
// expects the leg to end at (160, 385), as the rows straight below and at the target do.
INSTANTIATE_TEST_SUITE_P(
    Returns, ReturnFlightTest,
    ::testing::Values(ReturnCase{"RightOfTarget", {230.f, 147.f}, kOpponent, false, false, false, false, 50, 80},
                      ReturnCase{"LeftOfTarget", {60.f, 150.f}, kOpponent, false, false, false, false, 50, 80},
                      ReturnCase{"Fast", {230.f, 147.f}, kOpponent, true, false, false, false, 30, 48},
                      ReturnCase{"StraightBelow", {160.f, 147.f}, kOpponent, false, false, false, true, 50, 80},
                      ReturnCase{"LevelWithTarget", {100.f, 425.f}, kOpponent, false, false, false, true, 50, 80},
                      ReturnCase{"AtTheTarget", kOpponent, kOpponent, false, false, false, true, 50, 80},
                      ReturnCase{"DemonEndsParked", {90.f, 147.f}, kOpponent, false, true, false, false, 50, 80},
                      ReturnCase{"FakeEndsParked", {260.f, 147.f}, kOpponent, true, false, true, false, 30, 48}),
    CaseName());

TEST_F(BallTest, ReturnFromStraightBelowEndsItsFirstLegExactlyBelowTheTarget) {
    BallSpriteEndless* ball = makeBall();
    placeForFlight(ball);
    ball->setPosition({kOpponent.x, 150.f});
    ball->flyBack(kOpponent);
    stepFrames(50);
    EXPECT_TRUE(samePoint(ball->getPosition(), kOpponent - Vec2(0.f, 40.f)));
}

struct ShadowCase {
    const char* name;
    // farY and nearY are the two lines handed to update(); the shadow's own height is set
    // directly, without moving the ball.
    float shadowY, farY, nearY;
    // Rows that expect no change use a start value the scaling would not produce, so an untouched
    // scale can be told apart.
    float scaleBefore, scaleAfter;
};

class ShadowTest : public BallFixture, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(ShadowTest, ScalesByHeightBetweenTheLines) {
    const ShadowCase& c = GetParam();
    BallSpriteEndless* ball = makeBall();
    ball->getShadow()->setPositionY(c.shadowY);
    ball->getShadow()->setScale(c.scaleBefore);
    ball->update(c.farY, c.nearY);
    EXPECT_NEAR(ball->getShadow()->getScale(), c.scaleAfter, 1e-4f);
}

// With lines at 300 and 100 the middle is 200. Up to the middle the rows follow (300 - y) / 200:
// 1.0 at 100, 1.25 at 50 and 0.5 at 200. Above it the divisor is 100, so 201 gives 0.99. At or
// beyond the far line, and when the lines coincide and leave no distance to divide by, the scale
// stays as it was.
INSTANTIATE_TEST_SUITE_P(Shadow, ShadowTest,
                         ::testing::Values(ShadowCase{"AtFarLineUnchanged", 300.f, 300.f, 100.f, 0.7f, 0.7f},
                                           ShadowCase{"AboveFarLineUnchanged", 350.f, 300.f, 100.f, 0.7f, 0.7f},
                                           ShadowCase{"NearLine", 100.f, 300.f, 100.f, 0.4f, 1.0f},
                                           ShadowCase{"BelowNearLine", 50.f, 300.f, 100.f, 0.4f, 1.25f},
                                           ShadowCase{"AtTheMiddle", 200.f, 300.f, 100.f, 0.4f, 0.5f},
                                           ShadowCase{"JustAboveTheMiddle", 201.f, 300.f, 100.f, 0.4f, 0.99f},
                                           ShadowCase{"LinesTogetherUnchanged", 100.f, 200.f, 200.f, 0.6f, 0.6f}),
                         CaseName());

// Something started on a ball, then stopped part-way: nothing pending may run afterwards.
struct StopCase {
    const char* name;
    std::function<void(BallSpriteEndless*)> start;
    std::function<void(BallSpriteEndless*)> stop;
    // Frames stepped between start and stop, chosen to leave something still pending.
    int stopFrame;
};

class StopMidwayTest : public BallFixture, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopMidwayTest, CancelsEveryPendingStep) {
    const StopCase& c = GetParam();
    BallSpriteEndless* ball = makeBall(4);
    placeForFlight(ball);
    startClock();
    c.start(ball);
    stepFrames(c.stopFrame);
    c.stop(ball);
    // The snapshots are taken after the stop, so whatever reset() or normal() itself changes
    // belongs to the baseline and only later changes fail.
    const std::size_t soundsSoFar = boundFrames.size();
    const Vec2 stoppedAt = ball->getPosition();
    const bool wasPaused = ball->getIsPause();
    const bool wasVisible = ball->isVisible();
    // Longer than any of the started moves would have needed, so a step that survived the stop
    // would have run by then.
    stepFrames(400);
    EXPECT_EQ(boundFrames.size(), soundsSoFar);
    EXPECT_TRUE(delegate.served.empty());
    EXPECT_TRUE(samePoint(ball->getPosition(), stoppedAt));
    EXPECT_EQ(ball->getIsPause(), wasPaused);
    EXPECT_EQ(ball->isVisible(), wasVisible);
    EXPECT_EQ(ball->getNumberOfRunningActions(), 0u);
}

const auto kReset = [](BallSpriteEndless* b) { b->reset(); };
const auto kNormal = [](BallSpriteEndless* b) { b->normal(); };

// Each stop frame sits inside a gap: 49 is one short of the serve's report at 50, 70 lies within
// the pause from 50 to 99, and 60 comes between the N flight's sounds at 50 and 110, within the
// blink, and between a return's first leg at 50 and its end at 80.
INSTANTIATE_TEST_SUITE_P(
    Stops, StopMidwayTest,
    ::testing::Values(StopCase{"ServeByReset", [](auto* b) { b->serve(); }, kReset, 49},
                      StopCase{"ServeByNormal", [](auto* b) { b->serve(); }, kNormal, 30},
                      StopCase{"PauseBeforeTheTable", [](auto* b) { b->flyPause(kPlayer); }, kNormal, 49},
                      StopCase{"PauseOnTheTable", [](auto* b) { b->flyPause(kPlayer); }, kReset, 70},
                      StopCase{"NBeforeItsSecondSound", [](auto* b) { b->flyN(kOpponent); }, kNormal, 60},
                      StopCase{"BlinkWhileHidden", [](auto* b) { b->flyBlink(); }, kNormal, 60},
                      StopCase{"DemonReturnBeforeItsReset",
                               [](auto* b) {
                                   // Has to be set before flyBack(), so that the return ends by
                                   // parking the ball. stopAllActions() must cancel that pending
                                   // reset too, leaving the ball visible where it stopped.
                                   b->setIsInDemonMode(true);
                                   b->setPosition({200.f, 150.f});
                                   b->flyBack(kOpponent);
                               },
                               [](auto* b) { b->stopAllActions(); }, 60}),
    CaseName());

TEST_F(BallTest, NormalClearsDemonModeAndDemonSetsOnlyTheFlag) {
    BallSpriteEndless* ball = makeBall();
    placeForFlight(ball);
    ball->demon();
    EXPECT_TRUE(ball->getIsInDemonMode());
    EXPECT_TRUE(ball->isVisible());
    // Started so that the zero action count after normal() shows a flight being cancelled.
    ball->fly();
    ball->normal();
    EXPECT_FALSE(ball->getIsInDemonMode());
    EXPECT_EQ(ball->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace endlessball
