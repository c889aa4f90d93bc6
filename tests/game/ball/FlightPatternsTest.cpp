// The single-ball flights, one table row each: where each lands for a given run of random draws,
// when it lands and leaves, which side it leaves by, what it reports and when the bounces sound.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "BallFixture.h"

namespace {

using ball_test::BallFixture;

// A time of the flight: fixed seconds plus a multiple of the speed factor.
struct When {
    // Seconds the speed factor doesn't touch; a When with only this part set lasts equally long at
    // every speed.
    float fixed = 0.f;
    float perSpeed = 0.f;
    // Both parts can be set: Spiral's landing of {0.25, 3} at a speed factor of 2 gives 0.25 + 3 *
    // 2 = 6.25 seconds.
    [[nodiscard]] float at(float s) const { return fixed + perSpeed * s; }
};
// Grows in step with the speed factor: scaled(0.85f) is 1.7 seconds at factor 2, while
// fixed(0.85f) stays at 0.85.
constexpr When scaled(float k) { return {0.f, k}; }
constexpr When fixed(float t) { return {t, 0.f}; }

// One pattern with the outcome expected of it. Landings are indexes for getLandingPoint: below 2
// the ball leaves to the left, above 2 to the right, and from 2 it goes straight down.
struct FlightCase {
    const char* name;
    // Wraps the call so that patterns with different signatures fit one table; extra arguments,
    // such as the duration or who hit the ball, are fixed inside the lambda.
    std::function<void(BallSprite&)> start;
    int landingOnZeroDraws;  // every random draw 0
    int landingOnOneDraws;   // every random draw 1
    // True if the pattern writes its landing index into the ball; otherwise
    // getCurrentPositionIndex keeps what it held before, -1 when nothing was preset.
    bool storesIndex;
    // True if an index set before the start decides the landing. This is independent of
    // storesIndex: Slider honours a preset without storing its own draw, ZoomIn stores its draw
    // but ignores the preset.
    bool honoursPreset;
    When landing;            // end of the leg onto the landing point
    When gone;               // end of the exit leg
    When moveLine;           // the reported sweep time
    // True when the "fly" report is expected ahead of "moveLine", as in the two flyFast rows;
    // every other row expects the reverse.
    bool ballAfterFlyFirst;
    // Bounce times in the order heard. Equal entries count separately, so Pause needs two bounces
    // in the same frame.
    std::vector<When> sounds;
};

constexpr float kSpeed = 2.f;  // not 1, so that an unscaled duration shows

const std::vector<FlightCase>& flights() {
    // Built on the first call and then shared by both suites. Values follow the field order: Fly
    // at factor 2 bounces at 1 second, lands at 2, is gone at 3 and reports a sweep of 1.5
    // seconds.
    static const std::vector<FlightCase> table{
        {"Fly", [](BallSprite& b) { b.fly(); }, 0, 1, true, true, scaled(1.f), scaled(1.5f), scaled(0.75f), false,
         {scaled(0.5f)}},
        {"Fast", [](BallSprite& b) { b.flyFast(); }, 1, 2, true, true, scaled(0.85f), scaled(1.15f),
         scaled(0.6375f), true, {scaled(0.35f)}},
        // The duration argument replaces the speed factor.
        {"FastFixed", [](BallSprite& b) { b.flyFast(1.f); }, 1, 2, true, true, {0.7f, 0.f}, {1.f, 0.f},
         {1.05f, 0.f}, true, {{0.35f, 0.f}}},
        {"Curve", [](BallSprite& b) { b.flyCurve(); }, 0, 2, true, true, scaled(1.2f), scaled(1.7f), scaled(0.9f),
         false, {scaled(0.6f)}},
        {"Slider", [](BallSprite& b) { b.flySlider(); }, 2, 4, false, true, scaled(1.15f), scaled(1.65f),
         scaled(0.8625f), false, {scaled(0.55f)}},
        {"Spin", [](BallSprite& b) { b.flySpin(); }, 3, 1, false, false, scaled(1.f), scaled(1.5f), scaled(0.75f),
         false, {scaled(0.5f)}},
        {"ZigZag", [](BallSprite& b) { b.flyZigZag(); }, 0, 4, false, false, scaled(1.6f), scaled(2.1f),
         scaled(1.2f), false, {scaled(1.3f)}},
        {"Number7", [](BallSprite& b) { b.flyNumber7(ball_test::kOpponent); }, 4, 0, false, false, scaled(1.15f),
         scaled(1.65f), scaled(0.8625f), false, {scaled(0.7f)}},
        // The stop on the table is heard twice at once.
        {"Pause", [](BallSprite& b) { b.flyPause(ball_test::kPlayer); }, 0, 1, false, false, scaled(1.5f),
         scaled(2.f), scaled(1.125f), false, {scaled(0.5f), scaled(0.5f)}},
        {"N", [](BallSprite& b) { b.flyN(ball_test::kOpponent); }, 3, 1, false, false, scaled(1.6f), scaled(2.1f),
         scaled(1.2f), false, {scaled(0.5f), scaled(1.1f), scaled(1.6f)}},
        {"ZoomIn", [](BallSprite& b) { b.flyZoomIn(); }, 0, 1, true, false, scaled(1.5f), scaled(2.f), scaled(0.75f),
         false, {scaled(1.f)}},
        {"Spiral", [](BallSprite& b) { b.flySpiral(); }, 0, 4, false, false, {0.25f, 3.f}, {0.25f, 3.5f},
         scaled(1.f), false, {scaled(2.5f)}},
        {"BackSpin", [](BallSprite& b) { b.flyBackSpin(); }, 0, 1, false, false, scaled(1.5f), scaled(2.f),
         scaled(0.9f), false, {scaled(1.f)}},
        {"HalfSpiral", [](BallSprite& b) { b.flyHalfSpiral(); }, 4, 0, false, false, scaled(1.5f), scaled(2.f),
         scaled(0.75f), false, {scaled(1.f)}},
        {"Blink", [](BallSprite& b) { b.flyBlink(); }, 0, 1, true, true, scaled(1.f), scaled(1.5f), scaled(0.75f),
         false, {scaled(0.5f)}},
        // The same shapes with fixed durations: the speed factor must play no part.
        {"FlyForEndless", [](BallSprite& b) { b.flyForEndless(); }, 0, 1, true, true, fixed(1.f), fixed(1.5f),
         fixed(1.f), false, {fixed(0.5f)}},
        {"CurveForEndless", [](BallSprite& b) { b.flyCurveForEndless(); }, 0, 2, true, true, fixed(1.1f),
         fixed(1.6f), fixed(0.825f), false, {fixed(0.5f)}},
        {"SliderForEndless", [](BallSprite& b) { b.flySliderForEndless(); }, 2, 4, false, true, fixed(1.1f),
         fixed(1.6f), fixed(0.825f), false, {fixed(0.5f)}},
        {"SpinForEndless", [](BallSprite& b) { b.flySpinForEndless(); }, 3, 1, false, false, fixed(1.f), fixed(1.5f),
         fixed(0.75f), false, {fixed(0.5f)}},
        {"ZigZagForEndless", [](BallSprite& b) { b.flyZigZagForEndless(); }, 0, 4, false, false, fixed(1.6f),
         fixed(2.1f), fixed(1.2f), false, {fixed(1.3f)}},
        {"Number7ForEndless", [](BallSprite& b) { b.flyNumber7ForEndless(ball_test::kOpponent); }, 4, 0, false,
         false, fixed(1.2f), fixed(1.7f), fixed(0.9f), false, {fixed(0.7f)}},
        {"PauseForEndless", [](BallSprite& b) { b.flyPauseForEndless(ball_test::kPlayer); }, 0, 1, false, false,
         fixed(1.5f), fixed(2.f), fixed(1.125f), false, {fixed(0.5f), fixed(0.5f)}},
        {"NForEndless", [](BallSprite& b) { b.flyNForEndless(ball_test::kOpponent); }, 3, 1, false, false,
         fixed(1.6f), fixed(2.1f), fixed(1.2f), false, {fixed(0.5f), fixed(1.1f), fixed(1.6f)}},
        {"ZoomInForEndless", [](BallSprite& b) { b.flyZoomInForEndless(); }, 0, 1, true, false, fixed(1.4f),
         fixed(1.9f), fixed(0.7f), false, {fixed(0.9f)}},
        {"SpiralForEndless", [](BallSprite& b) { b.flySpiralForEndless(); }, 0, 4, false, false, fixed(3.f),
         fixed(3.5f), fixed(1.f), false, {fixed(2.5f)}},
        {"BackSpinForEndless", [](BallSprite& b) { b.flyBackSpinForEndless(); }, 0, 1, false, false, fixed(1.5f),
         fixed(2.f), fixed(0.9f), false, {fixed(1.f)}},
        {"HalfSpiralForEndless", [](BallSprite& b) { b.flyHalfSpiralForEndless(); }, 4, 0, false, false,
         fixed(1.1f), fixed(1.6f), fixed(0.45f), false, {fixed(0.6f)}},
        {"BlinkForEndless", [](BallSprite& b) { b.flyBlinkForEndless(); }, 0, 1, true, true, fixed(1.f), fixed(1.5f),
         fixed(1.f), false, {fixed(0.5f)}},
    };
    return table;
}

// Holds a copy of the case, so each test parameter stands alone without a reference into the
// table.
struct FlightRun {
    FlightCase flight;
    // The value scripted for the random draws, 0 or 1. It also picks which landing column of the
    // case applies.
    long draw;
};

// GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the
// namespace of the types they print; otherwise a failure shows the parameter as raw bytes.
void PrintTo(const FlightCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const FlightRun& r, std::ostream* os) { *os << r.flight.name << " with draws " << r.draw; }

// BallFixture is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base and make its members ambiguous.
class FlightTest : public BallFixture, public ::testing::WithParamInterface<FlightRun> {};

TEST_P(FlightTest, LandsLeavesAndReportsOnTime) {
    const FlightCase& c = GetParam().flight;
    // Scripted before the start, because the pattern picks its landing point inside that call:
    // destination and index are checked below before a single frame has run.
    ball_test::scriptDraws(GetParam().draw);
    const int expected = GetParam().draw == 0 ? c.landingOnZeroDraws : c.landingOnOneDraws;
    const eng::Vec2 landing = ball->getLandingPoint(expected);
    const float exitY = ball_test::restExitY(ball);

    launch(ball, kSpeed);
    c.start(*ball);

    EXPECT_TRUE(ball->getIsFlying());
    EXPECT_EQ(ball->getDestinationPoint(), landing);
    EXPECT_EQ(ball->getCurrentPositionIndex(), c.storesIndex ? expected : -1);

    // Both reports come at once, before anything has moved.
    const std::vector<std::string> order =
        c.ballAfterFlyFirst ? std::vector<std::string>{"fly", "moveLine"} : std::vector<std::string>{"moveLine", "fly"};
    // ASSERT and not EXPECT: the lines below dereference what first() finds, which must not happen
    // when a report is missing.
    ASSERT_EQ(recorder.kinds(), order);
    for (const auto& r : recorder.reports) EXPECT_EQ(r.frame, 0) << r.kind;
    EXPECT_EQ(recorder.first("fly")->point, landing);
    const ball_test::Report& line = *recorder.first("moveLine");
    // The sweep time has its own column because it is no fixed share of the flight: Fly lands at 2
    // seconds and reports 1.5, Spiral lands at 6.25 and reports 2.
    EXPECT_FLOAT_EQ(line.duration, c.moveLine.at(kSpeed));
    EXPECT_FLOAT_EQ(line.startY, ball_test::kLaunch.y);
    EXPECT_FLOAT_EQ(line.endY, ball_test::kHitLineY);

    // runTo takes a moment on the flight's clock, not a step length, so the calls have to go
    // forward in time: Curve runs to 2.4 seconds here and to 3.4 below.
    runTo(c.landing.at(kSpeed));
    expectAt(ball, landing, "on the landing point");

    runTo(c.gone.at(kSpeed));
    // The exit leg ends 100 units outward from the landing point: Slider's draw-0 landing on 2
    // leaves straight down, its draw-1 landing on 4 ends 100 to the right.
    const float side = expected < 2 ? -100.f : (expected > 2 ? 100.f : 0.f);
    expectAt(ball, {landing.x + side, exitY}, "at the end of the exit leg");
    // A pattern that resizes or hides the ball on the way must have undone both by the end of the
    // exit leg.
    EXPECT_FLOAT_EQ(ball->getScale(), 1.f);
    EXPECT_TRUE(ball->isVisible());

    // The whole list is compared, so a missing, extra or misplaced bounce fails. N at factor 2
    // bounces at 1, 2.2 and 3.2 seconds, which is frames 60, 132 and 192 at 60 a second.
    std::vector<int> sounds;
    for (const When& w : c.sounds) sounds.push_back(frames(w.at(kSpeed)));
    EXPECT_EQ(bounceFrames(), sounds);

    // The ball never ends a flight by itself: the layer judges the miss and resets it.
    step(30);
    expectAt(ball, {landing.x + side, exitY}, "still off the screen");
    EXPECT_TRUE(ball->getIsFlying());
    // Still just the two reports made at the start: neither landing nor leaving adds one.
    EXPECT_EQ(recorder.reports.size(), 2u);
}

// Pairs each pattern with both scripted draws, so that both landing columns of the table are put
// to use.
std::vector<FlightRun> runs() {
    std::vector<FlightRun> out;
    for (const auto& f : flights()) {
        out.push_back({f, 0});
        out.push_back({f, 1});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Patterns, FlightTest, ::testing::ValuesIn(runs()),
                         [](const ::testing::TestParamInfo<FlightRun>& row) {
                             // GoogleTest needs unique instance names without spaces or
                             // punctuation, so the table names must keep to that; the suffix tells
                             // a pattern's two runs apart, as in Fly_DrawsZero.
                             return std::string(row.param.flight.name) + (row.param.draw ? "_DrawsOne" : "_DrawsZero");
                         });

class PresetTest : public BallFixture, public ::testing::WithParamInterface<FlightCase> {};

// A preset landing index is taken by the patterns that honour it, and kept by those that store
// their own choice only when they draw it.
TEST_P(PresetTest, PresetIndexIsTakenOrIgnored) {
    const FlightCase& c = GetParam();
    ball_test::scriptDraws(0);
    launch(ball, kSpeed);
    // No pattern that honours a preset lands on 3 with draws of 0 (their landings are 0, 1 or 2),
    // so reaching point 3 shows that the preset was taken.
    ball->setCurrentPositionIndex(3);
    c.start(*ball);
    const int landed = c.honoursPreset ? 3 : c.landingOnZeroDraws;
    EXPECT_EQ(ball->getDestinationPoint(), ball->getLandingPoint(landed));
    // Slider lands on 3 and stores nothing, so the index still reads 3 from the preset. ZoomIn
    // ignores the preset, lands on 0 and overwrites the index with 0.
    EXPECT_EQ(ball->getCurrentPositionIndex(), c.storesIndex ? landed : 3);
}

INSTANTIATE_TEST_SUITE_P(Patterns, PresetTest, ::testing::ValuesIn(flights()),
                         [](const ::testing::TestParamInfo<FlightCase>& row) { return std::string(row.param.name); });

TEST_F(BallFixture, FastJumpsHighOnlyAtFullSpeed) {
    struct Row {
        float speed;
        float peakAbove;
    };
    // Halfway through the first leg the jump's arc is at its top above the straight line.
    for (const Row row : {Row{1.f, 100.f}, Row{0.8f, 50.f}}) {
        ball_test::scriptDraws(0);
        launch(ball, row.speed);
        // The preset settles the landing on point 2, so the straight line worked out below doesn't
        // depend on a draw.
        ball->setCurrentPositionIndex(2);
        recorder.reports.clear();
        // Restarts the clock for this row; without it the second row's runTo would count from an
        // earlier start.
        mark();
        ball->flyFast();
        // m is where the first leg ends; line is the middle of the leg from the launch point to m,
        // where the ball would be if it didn't jump.
        const eng::Vec2 m = midpoint(ball_test::kLaunch, ball->getLandingPoint(2), 2.f) - eng::Vec2(10.f, 10.f);
        const eng::Vec2 line = (ball_test::kLaunch + m) / 2.f;
        // A quarter of the factor is 0.25 seconds at speed 1 and 0.2 seconds at 0.8; the expected
        // rise above the line drops from 100 to 50 between them.
        runTo(row.speed / 4.f);
        EXPECT_NEAR(ball->getPositionY(), line.y + row.peakAbove, 0.05f) << "speed " << row.speed;
        ball->reset();
    }
    launch(ball, 0.5f);
    recorder.reports.clear();
    ball->flyFast();
    // The sweep goes on scaling at lower factors: 0.6375 * 0.5 = 0.31875.
    EXPECT_FLOAT_EQ(recorder.first("moveLine")->duration, 0.31875f);
}

TEST_F(BallFixture, BlinkHidesTheBallOnceThenShowsIt) {
    ball_test::scriptDraws(0);
    launch(ball, kSpeed);
    ball->flyBlink();
    // At factor 2 the bounce comes at 1 second, so the two moments checked lie on either side of
    // it, well before the landing at 2.
    runTo(0.6f);
    EXPECT_FALSE(ball->isVisible());
    runTo(1.1f);
    EXPECT_TRUE(ball->isVisible());
}

// The layer may end a flight from its report; nothing of that flight may show afterwards.
TEST_F(BallFixture, ResetFromAFlightReportLeavesNothingRunning) {
    const std::function<void(BallSprite&)> starts[] = {
        [](BallSprite& b) { b.flyBlink(); }, [](BallSprite& b) { b.flyBlinkForEndless(); },
        [](BallSprite& b) { b.flyPause(ball_test::kPlayer); }, [](BallSprite& b) { b.flyN(ball_test::kOpponent); }};
    // The reset runs inside the start call, since the reports are made before it returns. Actions
    // that a pattern started after reporting would move or show a ball the layer has already put
    // away.
    recorder.onFly = [this] { ball->reset(); };
    for (const auto& start : starts) {
        launch(ball, 1.f);
        mark();
        start(*ball);
        EXPECT_EQ(ball->getNumberOfRunningActions(), 0u);
        bool everShown = false;
        // 180 frames are 3 seconds, longer than any of these flights at factor 1 (at most 2.1),
        // and visibility is sampled every frame so that even a short flash is caught.
        for (int i = 0; i < 180; ++i) {
            step();
            everShown = everShown || ball->isVisible();
        }
        EXPECT_FALSE(everShown);
        EXPECT_EQ(ball->getPosition(), ball->getOriginalPosition());
        EXPECT_TRUE(bounceFrames().empty());
    }
}

TEST_F(BallFixture, PauseRestsOnTheTableWhileStopped) {
    ball_test::scriptDraws(1);  // bounce point 2
    launch(ball, kSpeed);
    ball->flyPause(ball_test::kPlayer);
    // The stop lasts from 0.5 to 1 times the speed factor, here from 1 to 2 seconds. Checking one
    // frame before the end and again at the end pins down the release.
    runTo(0.5f * kSpeed);
    EXPECT_TRUE(ball->getIsPause());
    // The ball rests 75 above point 2, although with these draws the flight goes on to land on
    // point 1: bounce lane and landing lane need not match.
    expectAt(ball, ball->getLandingPoint(2) + eng::Vec2(0.f, 75.f), "on the bounce point");
    expectAt(ball->getShadow(), ball->getPosition() + eng::Vec2(0.f, 100.f), "shadow moved up");
    runTo(kSpeed - 1.f / 60.f);
    EXPECT_TRUE(ball->getIsPause());
    runTo(kSpeed);
    EXPECT_FALSE(ball->getIsPause());
}

TEST_F(BallFixture, FlightWithoutADelegateStillFlies) {
    // Without a listener the motion must still run in full: at factor 1 the ball is at its exit
    // height after 1.5 seconds.
    ball->setDelegate(nullptr);
    launch(ball, 1.f);
    ball->fly();
    runTo(1.5f);
    EXPECT_NEAR(ball->getPositionY(), ball_test::restExitY(ball), 0.05f);
    EXPECT_TRUE(recorder.reports.empty());
}

}  // namespace
