// The ball itself: creation, landing points, serve, reset, the shadow rule, the return flight,
// and that stopping the ball cancels every pending step of what it was doing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "BallFixture.h"
#include "engine/resources/SpriteFrameCache.h"

namespace {

using ball_test::BallFixture;

// Home is the opponent's place moved by (-20, 15): from (160, 425) that gives (140, 440). The
// order {0, 2, 4} and the index -1 are the values before a flight has been chosen, and
// ResetClearsEverythingAFlightLeft expects the same -1 again after a flight.
TEST_F(BallFixture, CreatedRestingAtHomeWithFiveLandingPoints) {
    const float xs[] = {40.f, 90.f, 160.f, 230.f, 260.f};
    for (int i = 0; i < BallSprite::kLandingPointCount; ++i)
        EXPECT_EQ(ball->getLandingPoint(i), eng::Vec2(xs[i], ball_test::kHitLineY)) << "point " << i;
    EXPECT_EQ(ball->getPosition(), ball_test::kOpponent + eng::Vec2(-20.f, 15.f));
    EXPECT_EQ(ball->getOriginalPosition(), ball->getPosition());
    EXPECT_EQ(ball->getPlayerPosition(), ball_test::kPlayer);
    EXPECT_EQ(ball->getLandingOrder(), (std::array<int, 3>{0, 2, 4}));
    EXPECT_EQ(ball->getCurrentPositionIndex(), -1);
    EXPECT_FALSE(ball->isVisible());
    EXPECT_FALSE(ball->getShadow()->isVisible());
    EXPECT_FLOAT_EQ(ball->getScale(), 0.4f);
    EXPECT_FLOAT_EQ(ball->getShadow()->getScale(), 0.4f);
}

// The fixture's own ball was made while the frames were loaded, so only this new create call meets
// the empty cache. It must give nullptr, not a ball without a picture.
TEST_F(BallFixture, NoBallFrameNoBall) {
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    EXPECT_EQ(BallSprite::create(ball_test::kOpponent, ball_test::kHitLineY, ball_test::kPlayer), nullptr);
}

// Dirties the state by setters and by real flights, two of them started on top of each other, and
// lets ten frames run so that position and scale have had time to move before reset is called.
TEST_F(BallFixture, ResetClearsEverythingAFlightLeft) {
    launch(ball, 1.f);
    ball->getShadow()->setVisible(true);
    ball->setIsInFakeMode(true);
    ball->demon();
    ball->setIsStop(true);
    ball->flyFast();
    ball->flyCurve();
    ball->setIsHit(true);
    step(10);
    ball->reset();
    EXPECT_EQ(ball->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(ball->getPosition(), ball->getOriginalPosition());
    EXPECT_FALSE(ball->isVisible() || ball->getShadow()->isVisible());
    // One flag left standing makes the whole expression true, so this line demands that all eight
    // are down.
    EXPECT_FALSE(ball->getIsFlying() || ball->getIsHit() || ball->getIsFast() || ball->getIsCurve() ||
                 ball->getIsStop() || ball->getIsPause() || ball->getIsInDemonMode() || ball->getIsInFakeMode());
    EXPECT_EQ(ball->getCurrentPositionIndex(), -1);
    EXPECT_FLOAT_EQ(ball->getScale(), 0.4f);
    EXPECT_FLOAT_EQ(ball->getShadow()->getScale(), 0.4f);
}

TEST_F(BallFixture, ServeHopsAndReportsOnceAtItsEnd) {
    const eng::Vec2 from = ball->getPosition();
    ball->serve();
    EXPECT_TRUE(ball->isVisible());
    // runTo works in whole frames: 0.35 s is 21 frames and this stop is at 20, one frame before
    // the report is due. A report that comes a frame early fails on the next line.
    runTo(0.35f - 1.f / 60.f);
    EXPECT_TRUE(recorder.reports.empty());
    runTo(0.35f);
    ASSERT_EQ(recorder.kinds(), std::vector<std::string>{"serve"});
    EXPECT_EQ(recorder.reports[0].id, 7);
    EXPECT_EQ(recorder.reports[0].frame, 21);
    expectAt(ball, from + eng::Vec2(20.f, 15.f), "after the hop");
    // One more second of frames shows that the hop does not repeat and the report is not sent
    // twice.
    step(60);
    EXPECT_EQ(recorder.reports.size(), 1u);
}

// The report arrives in the middle of a step, while the serve is still being carried out, so reset
// stops the very actions that led to the call. The ball must end at home with nothing running.
TEST_F(BallFixture, ResetInsideTheServeReportIsSafe) {
    recorder.onServe = [this] { ball->reset(); };
    ball->serve();
    runTo(0.5f);
    EXPECT_EQ(recorder.reports.size(), 1u);
    EXPECT_FALSE(ball->isVisible());
    EXPECT_EQ(ball->getPosition(), ball->getOriginalPosition());
    EXPECT_EQ(ball->getNumberOfRunningActions(), 0u);
    // And the ball serves again as new.
    recorder.onServe = nullptr;
    // Restarts the frame count. Thirty frames have already gone by, so without a new mark
    // runTo(0.35f), which aims at frame 21, would return without a step. The recorder is not
    // emptied by mark, hence two reports below.
    mark();
    ball->serve();
    runTo(0.35f);
    EXPECT_EQ(recorder.reports.size(), 2u);
}

// One height of the shadow and the scale that update must give it.
struct ShadowCase {
    const char* name;
    float shadowY;
    float scale;  // expected; the rest scale 0.4 where nothing changes
};

// GoogleTest finds PrintTo by the type of its argument and prints the row's name in messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const ShadowCase& c, std::ostream* os) { *os << c.name; }

class ShadowTest : public BallFixture, public ::testing::WithParamInterface<ShadowCase> {};

// The rows above the mid line fit 1 - (y - 200) / 100: 250 gives 0.5 and 200.1 gives 0.999, inside
// the tolerance of 0.002. Crossing the mid line drops the scale back to 0.5, and it grows to 1
// again at the near line.
TEST_P(ShadowTest, ScaleFollowsTheHeightBetweenTheLines) {
    // far 300, near 100: the mid line is 200
    ball->getShadow()->setPositionY(GetParam().shadowY);
    ball->update(300.f, 100.f);
    EXPECT_NEAR(ball->getShadow()->getScale(), GetParam().scale, 0.002f);
}

INSTANTIATE_TEST_SUITE_P(Heights, ShadowTest,
                         ::testing::Values(ShadowCase{"AboveFar", 350.f, 0.4f}, ShadowCase{"OnFar", 300.f, 0.4f},
                                           ShadowCase{"HalfwayToMid", 250.f, 0.5f},
                                           ShadowCase{"JustAboveMid", 200.1f, 1.f},
                                           ShadowCase{"JustBelowMid", 199.9f, 0.5f}, ShadowCase{"OnNear", 100.f, 1.f}),
                         [](const ::testing::TestParamInfo<ShadowCase>& row) { return std::string(row.param.name); });

// With both lines at 100 the band between them has no height, so a share of that height cannot be
// worked out. The scale has to stay at rest.
TEST_F(BallFixture, ShadowLinesOnTopOfEachOtherChangeNothing) {
    ball->getShadow()->setPositionY(50.f);
    ball->update(100.f, 100.f);
    EXPECT_FLOAT_EQ(ball->getShadow()->getScale(), 0.4f);
}

// Legs are in seconds. The first ends below the target, by 80 on a plain return and by 40 on a
// smash; the second ends on the target, or 200 above it on a smash. soundFrames are the frames,
// counted from the mark, in which a bounce is heard.
struct ReturnCase {
    const char* name;
    bool smash;
    bool demon;
    bool fake;
    eng::Vec2 from;
    eng::Vec2 target;
    float firstLeg;
    eng::Vec2 firstPoint;
    float secondLeg;
    eng::Vec2 endPoint;
    std::vector<int> soundFrames;
};

void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }

class ReturnTest : public BallFixture, public ::testing::WithParamInterface<ReturnCase> {};

// Sets beforehand what an earlier flight may have left, so the checks show which parts flyBack
// clears (flying, stop, fast, curve) and which it must keep (the hit flag and the landing index).
// The scale starts at 1 so that the shrinking to 0.4 can be seen.
TEST_P(ReturnTest, ReturnsAlongTheLineToTheTarget) {
    const ReturnCase& c = GetParam();
    launch(ball, 1.f);
    ball->setScale(1.f);
    ball->setPosition(c.from);
    ball->setIsInDemonMode(c.demon);
    ball->setIsInFakeMode(c.fake);
    ball->setIsFast(true);
    ball->setIsCurve(true);
    ball->setIsStop(true);
    ball->setIsFlying(true);
    ball->setIsHit(true);
    ball->setCurrentPositionIndex(3);
    ball->flyBack(c.target, c.smash);
    EXPECT_FALSE(ball->getIsFlying() || ball->getIsStop() || ball->getIsFast() || ball->getIsCurve());
    EXPECT_TRUE(ball->getIsHit());
    EXPECT_EQ(ball->getCurrentPositionIndex(), 3);

    runTo(c.firstLeg);
    // A vertical or level line is where a slope calculation can give infinity or NaN, so this is
    // checked before the exact place.
    EXPECT_TRUE(std::isfinite(ball->getPositionX()) && std::isfinite(ball->getPositionY()));
    expectAt(ball, c.firstPoint, "end of the first leg");
    runTo(c.firstLeg + c.secondLeg);
    expectAt(ball, c.endPoint, "end of the return");
    // The longest return ends at 0.8 s, so running to 1 s also catches a sound that comes too late
    // or once too often.
    runTo(1.f);
    EXPECT_FLOAT_EQ(ball->getScale(), 0.4f);
    EXPECT_EQ(bounceFrames(), c.soundFrames);
    EXPECT_TRUE(recorder.reports.empty());
}

// From (100, 150) to (160, 425) the slope is 275 / 60.
const float kSlope = 275.f / 60.f;

INSTANTIATE_TEST_SUITE_P(
    Returns, ReturnTest,
    ::testing::Values(
        ReturnCase{"Plain", false, false, false, {100.f, 150.f}, {160.f, 425.f}, 0.5f, {160.f - 80.f / kSlope, 345.f},
                   0.3f, {160.f, 425.f}, {30}},
        ReturnCase{"PlainFromTheRight", false, false, false, {220.f, 150.f}, {160.f, 425.f}, 0.5f,
                   {160.f + 80.f / kSlope, 345.f}, 0.3f, {160.f, 425.f}, {30}},
        ReturnCase{"Smash", true, false, false, {100.f, 150.f}, {160.f, 425.f}, 0.35f, {160.f - 40.f / kSlope, 385.f},
                   0.4f, {160.f, 625.f}, {21}},
        ReturnCase{"DemonBallBouncesTwice", false, true, false, {100.f, 150.f}, {160.f, 425.f}, 0.5f,
                   {160.f - 80.f / kSlope, 345.f}, 0.3f, {160.f, 425.f}, {30, 48}},
        ReturnCase{"FakeSmashBouncesTwice", true, false, true, {100.f, 150.f}, {160.f, 425.f}, 0.35f,
                   {160.f - 40.f / kSlope, 385.f}, 0.4f, {160.f, 625.f}, {21, 45}},
        ReturnCase{"StraightUp", false, false, false, {160.f, 150.f}, {160.f, 425.f}, 0.5f, {160.f, 345.f}, 0.3f,
                   {160.f, 425.f}, {30}},
        // A flat line has no slope to divide by: the ball goes by the target's x.
        ReturnCase{"FlatLine", false, false, false, {100.f, 300.f}, {160.f, 300.f}, 0.5f, {160.f, 220.f}, 0.3f,
                   {160.f, 300.f}, {30}},
        ReturnCase{"OnTheTarget", true, false, false, {160.f, 300.f}, {160.f, 300.f}, 0.35f, {160.f, 260.f}, 0.4f,
                   {160.f, 500.f}, {21}}),
    [](const ::testing::TestParamInfo<ReturnCase>& row) { return std::string(row.param.name); });

// The two counts hold at the moment of the stop and must still hold long after it.
struct StopCase {
    const char* name;
    std::function<void(BallSprite&)> start;
    float stopAt;
    int soundsBeforeStop;
    int reportsBeforeStop;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopTest : public BallFixture, public ::testing::WithParamInterface<StopCase> {};

// The layer stops a ball (before a return, or a miss): nothing of the old flight may come later.
TEST_P(StopTest, StoppingCancelsEveryPendingStep) {
    const StopCase& c = GetParam();
    ball_test::scriptDraws(1);
    launch(ball, 1.f);
    c.start(*ball);
    runTo(c.stopAt);
    ball->stopAllActions();
    const eng::Vec2 stoppedAt = ball->getPosition();
    // Read after the stop and not compared with a fixed value: one row stops before the pause and
    // another during it. What matters is that no later step changes the flag.
    const bool pause = ball->getIsPause();
    // Five seconds, well beyond the end of these flights at speed factor 1, so a step that
    // survived the stop would have run by then.
    step(300);
    EXPECT_EQ(ball->getPosition(), stoppedAt);
    EXPECT_EQ(static_cast<int>(bounceFrames().size()), c.soundsBeforeStop);
    EXPECT_EQ(static_cast<int>(recorder.reports.size()), c.reportsBeforeStop);
    EXPECT_EQ(ball->getIsPause(), pause);
}

// Stop times fall between two events of a flight. N is stopped at 0.8 s, after its bounce at 0.5 s
// and before the next; ZigZag at 1 s, when its swings end and its hops to the table have yet to
// sound. The flights have made both reports by 0.3 s.
INSTANTIATE_TEST_SUITE_P(
    Stops, StopTest,
    ::testing::Values(StopCase{"ServeBeforeItsReport", [](BallSprite& b) { b.serve(); }, 0.2f, 0, 0},
                      StopCase{"NBetweenItsBounces", [](BallSprite& b) { b.flyN(ball_test::kOpponent); }, 0.8f, 1, 2},
                      StopCase{"PauseBeforeTheTable", [](BallSprite& b) { b.flyPause(ball_test::kPlayer); }, 0.3f, 0, 2},
                      StopCase{"PauseWhileOnTheTable", [](BallSprite& b) { b.flyPause(ball_test::kPlayer); }, 0.7f, 2, 2},
                      StopCase{"ZigZagBeforeItsSound", [](BallSprite& b) { b.flyZigZag(); }, 1.f, 0, 2}),
    [](const ::testing::TestParamInfo<StopCase>& row) { return std::string(row.param.name); });

// At speed factor 1 the flight lasts 1.5 s, so in the 120 frames after normal a bounce that had
// not been cancelled would be heard.
TEST_F(BallFixture, NormalStopsTheBallAndEndsTheDemonLook) {
    launch(ball, 1.f);
    ball->demon();
    EXPECT_TRUE(ball->getIsInDemonMode());
    ball->fly();
    ball->normal();
    EXPECT_FALSE(ball->getIsInDemonMode());
    EXPECT_EQ(ball->getNumberOfRunningActions(), 0u);
    step(120);
    EXPECT_TRUE(bounceFrames().empty());
}

}  // namespace
