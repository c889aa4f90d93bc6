// Paths, end points and property interpolation of the interval actions.
#include <cmath>
#include <string>
#include <vector>

#include "ActionsFixture.h"

namespace actions_test {
namespace {

using namespace eng;

// Frames of 1/60 s that a duration takes.
int framesFor(float seconds) { return static_cast<int>(std::lround(seconds * 60.f)); }

// One jump from start to end: height is the peak of each hop above the straight line between them,
// and jumps is how many hops share the duration.
struct JumpCase {
    const char* name;
    float duration;
    Vec2 start;
    Vec2 end;
    float height;
    int jumps;
};

class JumpToTest : public ActionsTest, public ::testing::WithParamInterface<JumpCase> {};

// Compares each frame before the last with the expected parabola, then requires the end point bit
// for bit.
TEST_P(JumpToTest, FollowsTheHopsAndLandsExactly) {
    const JumpCase& c = GetParam();
    node->setPosition(c.start);
    node->runAction(JumpTo::create(c.duration, c.end, c.height, c.jumps));
    // At 60 frames a second 0.75 s is 45 frames. The loop stops one short, so that the landing
    // frame is checked by itself.
    const int frames = framesFor(c.duration);
    float highest = -1e9f;
    for (int i = 1; i < frames; ++i) {
        step();
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        const Vec2 onLine = c.start + (c.end - c.start) * t;
        // f is the progress within the current hop, and 4f(1 - f) is 0 at its ends and 1 in its
        // middle. With two jumps, t = 0.25 gives f = 0.5, the top of the first hop.
        const float f = std::fmod(t * static_cast<float>(c.jumps), 1.f);
        ASSERT_NEAR(node->getPositionX(), onLine.x, 1e-3f) << "frame " << i;
        ASSERT_NEAR(node->getPositionY(), onLine.y + c.height * 4.f * f * (1.f - f), 1e-2f) << "frame " << i;
        highest = std::max(highest, node->getPositionY() - onLine.y);
    }
    step();
    EXPECT_EQ(node->getPosition(), c.end);
    // Frames may straddle the peak, hence the 2 % margin: two hops in 45 frames peak at frame
    // 11.25, and frame 11 reaches about 49.98 of 50. The constant keeps a tolerance for the flat
    // case, whose height is 0.
    EXPECT_NEAR(highest, c.height, c.height * 0.02f + 1e-3f);
    // A finished action must leave the node alone on later frames.
    step(3);
    EXPECT_EQ(node->getPosition(), c.end);
}

// Start and end points that float arithmetic does not reproduce by start + (end - start).
INSTANTIATE_TEST_SUITE_P(
    Jumps, JumpToTest,
    ::testing::Values(JumpCase{"FlatIsAStraightMove", 0.2f, {13.7f, 401.3f}, {80.1f, 97.15f}, 0.f, 1},
                      JumpCase{"DemoBallTwoHops", 0.75f, {160.3f, 300.7f}, {80.f, 63.3f}, 50.f, 2},
                      JumpCase{"HighBackSpin", 1.f, {0.1f, 0.7f}, {113.3f, 330.9f}, 300.f, 1},
                      JumpCase{"ShortReturn", 0.3f, {77.7f, 88.8f}, {-12.3f, 401.1f}, 25.f, 1}),
    [](const auto& row) { return std::string(row.param.name); });

// Half of 30 frames covers half the offset, (-10, 7.5), plus the full 35 of the single hop. At the
// end the hop adds nothing and the offset (-20, 15) remains.
TEST_F(ActionsTest, JumpByHopsFromThePositionAtStart) {
    node->setPosition(Vec2(100, 100));
    node->runAction(JumpBy::create(0.5f, Vec2(-20, 15), 35.f, 1));
    step(15);
    EXPECT_NEAR(node->getPositionX(), 90.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 107.5f + 35.f, 1e-3f);
    step(15);
    EXPECT_NEAR(node->getPositionX(), 80.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 115.f, 1e-3f);
}

TEST_F(ActionsTest, ConcurrentRelativeMovesAddUp) {
    // Quick taps on the help pages start a move before the last one has ended.
    node->setPosition(Vec2(10, 10));
    node->runAction(MoveBy::create(0.5f, Vec2(-300, 0)));
    step(10);
    node->runAction(MoveBy::create(0.5f, Vec2(-300, 0)));
    node->runAction(JumpBy::create(0.25f, Vec2(0, 40), 20.f, 1));
    // Sixty more frames outlast all three actions. Each must add just its own change: x is 10 -
    // 300 - 300 = -590, and y is 10 + 40 = 50, since the hop comes back to zero.
    step(60);
    EXPECT_NEAR(node->getPositionX(), -590.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 50.f, 1e-3f);
}

TEST_F(ActionsTest, RelativeMoveKeepsAPositionSetBetweenSteps) {
    node->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    step(30);
    // An action that rewrote the position from its remembered start would lose this shift and end
    // at 60. Adding to the current position gives 30 + 1000 + 30 = 1060.
    node->setPositionX(node->getPositionX() + 1000.f);
    step(30);
    EXPECT_NEAR(node->getPositionX(), 1060.f, 1e-3f);
}

TEST_F(ActionsTest, MoveToLandsExactlyOnItsTarget) {
    node->setPosition(Vec2(0.1f, 0.2f));
    const Vec2 target(0.3f, 97.15f);
    node->runAction(MoveTo::create(0.35f, target));
    // 0.35 s is 21 frames. After 20 the node must still be short of the target, so an action that
    // ends a frame early fails here too.
    step(framesFor(0.35f) - 1);
    EXPECT_NE(node->getPosition(), target);
    step();
    EXPECT_EQ(node->getPosition(), target);
}

TEST_F(ActionsTest, BezierFollowsTheCubicAndLandsExactly) {
    const Vec2 p0(13.3f, 20.7f);
    // The end point comes first, then the two control points. The first control point equals the
    // start here.
    BezierConfig config{{250.1f, 430.9f}, {13.3f, 20.7f}, {40.f, 300.f}};
    node->setPosition(p0);
    node->runAction(BezierTo::create(0.5f, config));
    step(15);
    // B(1/2) = (P0 + 3 C1 + 3 C2 + E) / 8
    const Vec2 half = (p0 + config.controlPoint_1 * 3.f + config.controlPoint_2 * 3.f + config.endPosition) / 8.f;
    EXPECT_NEAR(node->getPositionX(), half.x, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), half.y, 1e-3f);
    step(15);
    EXPECT_EQ(node->getPosition(), config.endPosition);
}

// All three points are offsets from (100, 100), with the end (40, -20) listed first. Half way the
// offset is (160 / 8, 460 / 8) = (20, 57.5), so the node is at (120, 157.5).
TEST_F(ActionsTest, BezierByIsRelativeToTheStart) {
    node->setPosition(Vec2(100, 100));
    node->runAction(BezierBy::create(0.5f, BezierConfig{{40, -20}, {0, 80}, {40, 80}}));
    step(15);
    EXPECT_NEAR(node->getPositionX(), 100.f + (0.f + 0.f + 120.f + 40.f) / 8.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 100.f + (0.f + 240.f + 240.f - 20.f) / 8.f, 1e-3f);
    step(15);
    EXPECT_NEAR(node->getPositionX(), 140.f, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 80.f, 1e-4f);
}

TEST_F(ActionsTest, AbsoluteSplinePassesThroughEveryPointAtEqualTimes) {
    const std::vector<Vec2> points{{10.1f, 10.3f}, {200.7f, 40.2f}, {30.3f, 300.9f}, {250.9f, 420.1f}};
    node->runAction(CardinalSplineTo::create(0.3f, points, 0.f));
    step(1);
    // The node was left at its default position, so the first frame has to bring it near the first
    // point. The margin is wide because it has already moved a sixth of the first segment.
    EXPECT_NEAR(node->getPosition().distance(points[0]), 0.f, 60.f);
    for (std::size_t i = 1; i < points.size(); ++i) {
        // Four points make three segments in 18 frames, six frames each. One frame has already
        // run, so the first segment needs five more.
        step(i == 1 ? 5 : 6);
        EXPECT_NEAR(node->getPositionX(), points[i].x, 1e-2f) << "point " << i;
        EXPECT_NEAR(node->getPositionY(), points[i].y, 1e-2f) << "point " << i;
    }
    EXPECT_EQ(node->getPosition(), points.back());
}

TEST_F(ActionsTest, RelativeSplinePointsAreOffsetsFromTheStart) {
    // The zig-zag: offsets from where the ball is, not a running sum of steps.
    const std::vector<Vec2> zigzag{{0, 0}, {-40, 0}, {40, -20}, {-40, -40}, {40, -60}, {-40, -80}};
    node->setPosition(Vec2(160.5f, 300.25f));
    node->runAction(CardinalSplineBy::create(1.f, zigzag, 0.f));
    // Five segments share 60 frames, so frame 24 ends the second one, at offset (40, -20). Summing
    // the steps instead would put x at 160.5, not 200.5.
    step(24);  // the third point is reached at 2/5 of the time
    EXPECT_NEAR(node->getPositionX(), 200.5f, 1e-2f);
    EXPECT_NEAR(node->getPositionY(), 280.25f, 1e-2f);
    step(36);
    EXPECT_EQ(node->getPosition(), Vec2(160.5f, 300.25f) + zigzag.back());
}

TEST_F(ActionsTest, CatmullRomIsTheCardinalSplineOfTensionZero) {
    const std::vector<Vec2> points{{0, 0}, {100, 50}, {0, 100}, {100, 150}, {50, 20}};
    Node* other = addNode();
    node->runAction(CatmullRomTo::create(0.4f, points));
    other->runAction(CardinalSplineTo::create(0.4f, points, 0.f));
    for (int i = 0; i < 24; ++i) {
        step();
        // Both nodes advance in the same frame, and exact equality requires the two actions to
        // compute the same path, not just a similar one.
        ASSERT_EQ(node->getPosition(), other->getPosition()) << "frame " << i;
    }
    EXPECT_EQ(node->getPosition(), points.back());
    // Neighbours are clamped at the ends, so the first segment starts on the first point.
    EXPECT_EQ(cardinalSplinePoint(points, 0.f, 0.f), points.front());
    // Changing just the second argument from 0 to 0.5 must move the point, which shows that the
    // parameter has an effect.
    EXPECT_NE(cardinalSplinePoint(points, 0.5f, 0.3f), cardinalSplinePoint(points, 0.f, 0.3f));
}

TEST_F(ActionsTest, LongSplineEndsOnItsLastPoint) {
    std::vector<Vec2> spiral;
    for (int i = 0; i < 144; ++i) {
        const float a = static_cast<float>(i) * 0.3f;
        spiral.emplace_back(160.f + std::cos(a) * static_cast<float>(i) * 0.7f, 240.f + std::sin(a) * static_cast<float>(i));
    }
    // The 143 segments of the spiral share 120 frames, so a frame can pass more than one point.
    // The 15 frames of the move come first, and after 135 in total the node must be exactly on the
    // last point.
    node->runAction(Sequence::create(MoveTo::create(0.25f, spiral.front()), CardinalSplineTo::create(2.f, spiral, 0.f)));
    step(framesFor(2.25f));
    EXPECT_EQ(node->getPosition(), spiral.back());
}

// An ease under test: make wraps a given action in it. A plain function pointer is enough because
// the lambdas in the table capture nothing.
struct EaseCase {
    const char* name;
    ActionInterval* (*make)(ActionInterval*);
    float atHalf;  // eased progress at t = 1/2
};

class EaseTest : public ActionsTest, public ::testing::WithParamInterface<EaseCase> {};

// Runs the ease over a long move to measure its curve, then over a short one to check the landing.
TEST_P(EaseTest, ShapesTheProgressAndEndsOnTheTarget) {
    const EaseCase& c = GetParam();
    const Vec2 target(0.3f, 97.15f);
    node->setPosition(Vec2(0.1f, 0.2f));
    node->runAction(c.make(MoveTo::create(0.5f, Vec2(1000.1f, 0.2f))));
    step(15);
    // The move is 1000 units long, so the tolerance of 0.05 allows an error of 0.00005 in the
    // eased progress. BackIn expects about -87.6 here, behind the start, so progress must not be
    // clamped to 0..1.
    EXPECT_NEAR(node->getPositionX(), 0.1f + 1000.f * c.atHalf, 0.05f);
    step(15);
    EXPECT_EQ(node->getPosition(), Vec2(1000.1f, 0.2f));
    node->setPosition(Vec2(0.1f, 0.2f));
    // The second target has fractions in both coordinates, so an end point reached by adding up
    // rounded steps could miss it.
    node->runAction(c.make(MoveTo::create(0.25f, target)));
    step(15);
    EXPECT_EQ(node->getPosition(), target);
}

// The expected values follow from the curves at t = 1/2: In2 is 0.5 squared, Out2 its square root,
// SineIn 1 - cos(45°), and ExponentialIn 2 to the power of -5. BackOut and ElasticOut pass 1 on
// their way to the target.
INSTANTIATE_TEST_SUITE_P(
    Eases, EaseTest,
    ::testing::Values(
        EaseCase{"ExponentialIn", [](ActionInterval* a) -> ActionInterval* { return EaseExponentialIn::create(a); },
                 0.03125f},
        EaseCase{"ExponentialOut", [](ActionInterval* a) -> ActionInterval* { return EaseExponentialOut::create(a); },
                 0.96875f},
        EaseCase{"ExponentialInOut",
                 [](ActionInterval* a) -> ActionInterval* { return EaseExponentialInOut::create(a); }, 0.5f},
        EaseCase{"In2", [](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, 2.f); }, 0.25f},
        EaseCase{"Out2", [](ActionInterval* a) -> ActionInterval* { return EaseOut::create(a, 2.f); }, 0.70711f},
        EaseCase{"InOut2", [](ActionInterval* a) -> ActionInterval* { return EaseInOut::create(a, 2.f); }, 0.5f},
        EaseCase{"SineIn", [](ActionInterval* a) -> ActionInterval* { return EaseSineIn::create(a); }, 0.29289f},
        EaseCase{"SineOut", [](ActionInterval* a) -> ActionInterval* { return EaseSineOut::create(a); }, 0.70711f},
        EaseCase{"SineInOut", [](ActionInterval* a) -> ActionInterval* { return EaseSineInOut::create(a); }, 0.5f},
        EaseCase{"BackIn", [](ActionInterval* a) -> ActionInterval* { return EaseBackIn::create(a); }, -0.08770f},
        EaseCase{"BackOut", [](ActionInterval* a) -> ActionInterval* { return EaseBackOut::create(a); }, 1.08770f},
        EaseCase{"BounceOut", [](ActionInterval* a) -> ActionInterval* { return EaseBounceOut::create(a); },
                 0.765625f},
        EaseCase{"ElasticOutPeriod1",
                 [](ActionInterval* a) -> ActionInterval* { return EaseElasticOut::create(a, 1.f); }, 1.03125f}),
    [](const auto& row) { return std::string(row.param.name); });

// In-out curves pass through 0.5 at half time, as a linear move does, so the table cannot tell
// them apart there. At a quarter, rate 2 gives 0.5 * (2 * 0.25)^2 = 0.125, or 125 of 1000 units.
TEST_F(ActionsTest, InOutEaseQuarterPoint) {
    node->runAction(EaseInOut::create(MoveTo::create(1.f, Vec2(1000, 0)), 2.f));
    step(15);
    EXPECT_NEAR(node->getPositionX(), 125.f, 0.05f);
}

TEST_F(ActionsTest, ZeroLengthFadeAppliesOnTheFirstStep) {
    std::vector<int> fired;
    node->runAction(Sequence::create(FadeOut::create(0.f), mark(fired)));
    // Starting the action changes nothing yet, even at zero length; the effect comes with the next
    // step. The same step also reaches the callback, so it records frame 1.
    EXPECT_EQ(node->getOpacity(), 255);
    step();
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(fired, std::vector<int>{1});
    node->runAction(FadeIn::create(0.f));
    step();
    EXPECT_EQ(node->getOpacity(), 255);
    // Finished actions must be gone from the node, including the sequence that ran first.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, FadesStartFromTheCurrentOpacity) {
    node->setOpacity(0);
    node->runAction(FadeIn::create(0.1f));
    step(3);
    // Three of six frames from 0 to 255 give 127.5. The later fade from 255 to 150 is at 202.5
    // half way; the margin of 1 leaves the rounding to the next test.
    EXPECT_NEAR(node->getOpacity(), 128, 1);
    step(3);
    EXPECT_EQ(node->getOpacity(), 255);
    node->runAction(FadeTo::create(0.5f, 150));
    step(15);
    EXPECT_NEAR(node->getOpacity(), 203, 1);
    step(15);
    EXPECT_EQ(node->getOpacity(), 150);
}

// Half way from 0 to 255 is 127.5: the opacity rounds to the nearest step, half up.
TEST_F(ActionsTest, FadeRoundsItsMidpointUp) {
    node->setOpacity(0);
    node->runAction(FadeIn::create(0.2f));
    step(6);
    EXPECT_EQ(node->getOpacity(), 128);
    // The fade in is only half done. Left running, it would keep changing the opacity during the
    // fade out.
    node->stopAllActions();
    node->setOpacity(255);
    node->runAction(FadeOut::create(0.2f));
    step(6);
    // Coming down from 255 the middle is again 127.5 and must also give 128, so the rounding does
    // not depend on the direction of the fade.
    EXPECT_EQ(node->getOpacity(), 128);
}

TEST_F(ActionsTest, TintToStartsFromTheCurrentColour) {
    node->setColor(Color3B(10, 20, 30));
    node->runAction(TintTo::create(0.1f, 175, 0, 0));
    step(3);
    // Each channel moves on its own: half way from (10, 20, 30) to (175, 0, 0) is (92.5, 10, 15).
    EXPECT_NEAR(node->getColor().r, 93, 1);
    EXPECT_NEAR(node->getColor().g, 10, 1);
    EXPECT_NEAR(node->getColor().b, 15, 1);
    step(3);
    EXPECT_EQ(node->getColor(), Color3B(175, 0, 0));
    node->runAction(TintBy::create(0.1f, 100, 50, -20));
    step(6);
    // The offsets add to (175, 0, 0), and each channel stays within 0..255: 275 becomes 255, and
    // -20 becomes 0.
    EXPECT_EQ(node->getColor(), Color3B(255, 50, 0));
}

TEST_F(ActionsTest, ScaleActionsStartFromTheCurrentScale) {
    node->setScale(2.f, 3.f);
    node->runAction(ScaleTo::create(0.1f, 1.f, 0.f));
    step(3);
    // The axes run separately, 2 to 1 and 3 to 0, and happen to meet at 1.5 half way.
    EXPECT_NEAR(node->getScaleX(), 1.5f, 1e-4f);
    EXPECT_NEAR(node->getScaleY(), 1.5f, 1e-4f);
    step(3);
    EXPECT_EQ(node->getScaleX(), 1.f);
    EXPECT_EQ(node->getScaleY(), 0.f);
    node->setScale(0.8f);
    node->runAction(ScaleBy::create(0.1f, 1.5f));
    step(6);
    // ScaleBy multiplies: 0.8 * 1.5 = 1.2, where adding would give 2.3.
    EXPECT_NEAR(node->getScale(), 1.2f, 1e-5f);
    EXPECT_EQ(node->getScaleX(), node->getScaleY());
}

TEST_F(ActionsTest, RotateToTurnsTheShortWayAndEndsExactly) {
    node->setRotation(350.f);
    node->runAction(RotateTo::create(0.1f, 15.f));
    step(3);
    // From 350 to 15 the short way is +25, so half way is 362.5, past the full turn. The long way
    // would pass 182.5.
    EXPECT_NEAR(node->getRotation(), 362.5f, 1e-3f);
    step(3);
    // The turn runs up to 375, but the node must end with the angle that was asked for, not its
    // equivalent.
    EXPECT_EQ(node->getRotation(), 15.f);
    node->runAction(RotateBy::create(0.1f, -90.f));
    step(6);
    // A relative turn is not wrapped into 0..360: 15 - 90 stays -75.
    EXPECT_NEAR(node->getRotation(), -75.f, 1e-4f);
}

TEST_F(ActionsTest, BlinkHidesTheFirstHalfOfEachPeriod) {
    node->runAction(Blink::create(0.5f, 1));
    std::vector<bool> visible;
    for (int i = 0; i < 31; ++i) {
        step();
        visible.push_back(node->isVisible());
    }
    // Entry i holds frame i + 1. One blink takes 30 frames, so frames 1 to 14 are hidden and 16 to
    // 31 shown. Frame 15 lies on the switch and is left unchecked, as rounding could put it on
    // either side.
    for (int i = 0; i < 14; ++i) EXPECT_FALSE(visible[i]) << "frame " << i + 1;
    for (int i = 15; i < 31; ++i) EXPECT_TRUE(visible[i]) << "frame " << i + 1;
}

TEST_F(ActionsTest, BlinkOnAHiddenNodeEndsHidden) {
    node->setVisible(false);
    node->runAction(Blink::create(0.2f, 2));
    // Two blinks in 12 frames take six each, so frame 9 is in the second period. The blink shows
    // the node there although it began hidden, and must restore the hidden state at its end.
    step(9);
    EXPECT_TRUE(node->isVisible());
    step(3);
    EXPECT_FALSE(node->isVisible());
}

TEST_F(ActionsTest, InstantActionsActOnTheirTarget) {
    Node* seen = nullptr;
    node->runAction(Sequence::create(Hide::create(), ToggleVisibility::create(), ToggleVisibility::create(),
                                     Place::create(Vec2(4, 5)), CallFuncN::create([&](Node* n) { seen = n; })));
    // Instant actions take no time, so a single step runs the whole sequence. Hide and two toggles
    // leave the node hidden, which shows that both toggles ran.
    step();
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(4, 5));
    EXPECT_EQ(seen, node);
    node->runAction(Show::create());
    step();
    EXPECT_TRUE(node->isVisible());
}

}  // namespace
}  // namespace actions_test
