// The paths of the story flights and splits, not only where and when they land: each row writes a
// flight down leg by leg (every jump, move, curve and spline with its control and waypoints, the
// hops, the exit leg) and its scale steps, and the ball must keep to that path on every frame.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "BallFixture.h"
#include "Utils/RandomHelper.h"
#include "game/endlessball/EndlessPaths.h"
#include "harness/FlightPath.h"

namespace {

using ball_test::BallFixture;
using eng::Vec2;
using eng::test::FlightPath;

// Not 1, so that a duration which ignores the speed factor differs from one which is multiplied by
// it. The rows with fixed durations rely on this as much as the scaled ones.
constexpr float kSpeed = 2.f;

// What a row needs to write its path down: the ball's landing points, where it starts, where it
// landed (read from the ball) and the scripted draw.
struct Scene {
    // Borrowed from the fixture and read while a row writes its path, so the ball must outlive
    // this struct.
    const BallSprite* ball;
    Vec2 start;
    int landing;
    // The value both random generators return; rows repeat the ball's choices from it, such as the
    // inner point it goes over.
    long draw;
    // The speed factor. Rows multiply their leg times by it, so 0.5f * s is one second at factor
    // 2.
    float s;
    [[nodiscard]] Vec2 P(int i) const { return ball->getLandingPoint(i); }
    // The exit leg: off the bottom of the screen from landing point k, sideways by its side.
    void exit(FlightPath& path, int k, float duration, float height = 50.f) const {
        // Points 0 and 1 leave to the left, 3 and 4 to the right, and 2 straight down. From point
        // 4 at x 260 the ball ends at x 360.
        const float side = k < 2 ? -100.f : (k > 2 ? 100.f : 0.f);
        // The end height uses the box at the rest scale 0.4, although the ball has grown well
        // beyond that by the time it leaves.
        path.jump(duration, {P(k).x + side, ball_test::restExitY(ball)}, height);
    }
    [[nodiscard]] FlightPath path() const { return FlightPath(start, BallSprite::kRestScale); }
    // M of the plain shapes: 10 left of and below the middle of the way to the landing point.
    [[nodiscard]] Vec2 M() const { return midpoint(start, P(landing), 2.f) - Vec2(10.f, 10.f); }
};

// `start` sends the ball off and `path` writes down what it should do. They are kept apart because
// the path needs the landing index, which is known once the flight has been started.
struct PathCase {
    const char* name;
    std::function<void(BallSprite&)> start;
    std::function<FlightPath(const Scene&)> path;
};

// The spiral's points: about `centre`, one every 10 degrees from 0 to `lastAngle`, the radius
// shrinking by a 144th after each.
std::vector<Vec2> spiral(const Vec2& centre, float radius, int lastAngle) {
    std::vector<Vec2> points;
    // Angles run clockwise from straight up, with sine for x and cosine for y, so the first point
    // is exactly `radius` above the centre. A last angle of 1290 gives 130 points, three turns and
    // 210 degrees more.
    for (int a = 0; a <= lastAngle; a += 10) {
        const double rad = a * 3.14159265358979323846 / 180.0;
        points.push_back({centre.x + static_cast<float>(std::sin(rad)) * radius,
                          centre.y + static_cast<float>(std::cos(rad)) * radius});
        // Shrinks after the point is stored, so the first point has the full radius. The loss
        // compounds: 100.8 is down to about 41 at the 130th point.
        radius -= radius / 144.f;
    }
    return points;
}

// Legs and scale steps are two separate tracks that both begin at the start of the flight, so the
// times in scaleTo and scaleWait are not added to the legs. Comparing the two sums tells when a
// ball is full size: for Fly at the landing, for Fast at the end of the exit.
const std::vector<PathCase>& storyFlights() {
    static const std::vector<PathCase> table{
        {"Fly", [](BallSprite& b) { b.fly(); },
         [](const Scene& c) {
             // With landing point 0 the first hop ends at (90, 263.5): the middle between (160,
             // 400) and (40, 147) is (100, 273.5), less 10 both ways.
             FlightPath p = c.path();
             p.jump(c.s / 2, c.M()).jump(c.s / 2, c.P(c.landing));
             c.exit(p, c.landing, 0.5f * c.s);
             p.scaleTo(c.s, 1.f);
             return p;
         }},
        // Below full speed the fast hops are 50 high.
        {"Fast", [](BallSprite& b) { b.flyFast(); },
         [](const Scene& c) {
             FlightPath p = c.path();
             p.jump(c.s / 2, c.M(), 50.f).jump(0.35f * c.s, c.P(c.landing), 50.f);
             c.exit(p, c.landing, 0.3f * c.s, 50.f);
             p.scaleTo(1.15f * c.s, 1.f);
             return p;
         }},
        {"FastFixedAtOne", [](BallSprite& b) { b.flyFast(1.f); },
         [](const Scene& c) {
             FlightPath p = c.path();
             // The argument replaces the speed factor: the ball was launched at factor 2, yet the
             // flight takes 0.7 s plus 0.3 s. Both hops belong to one jump here, so there is no
             // stop at a middle point.
             p.jump(0.7f, c.P(c.landing), 100.f, 2);
             c.exit(p, c.landing, 0.3f, 100.f);
             p.scaleTo(1.f, 1.f);
             return p;
         }},
        {"FastFixedSlower", [](BallSprite& b) { b.flyFast(9.f / 7.f); },
         [](const Scene& c) {
             // Stretches the one-second flight to about 1.29 s: 0.9 s for the two hops and 0.39 s
             // for the exit. The hop height falls from 100 to 50 as well.
             const float t = 9.f / 7.f;
             FlightPath p = c.path();
             p.jump(0.7f * t, c.P(c.landing), 50.f, 2);
             c.exit(p, c.landing, 0.3f * t, 50.f);
             p.scaleTo(t, 1.f);
             return p;
         }},
        {"Curve", [](BallSprite& b) { b.flyCurve(); },
         [](const Scene& c) {
             const float y = c.start.y;
             FlightPath p = c.path();
             // The first control point is the start itself. The second lies above the start, since
             // a third of the distance is added: |267 - 400| / 3 is about 44.3, giving (40,
             // 444.3). The curve then ends 50 above point 1, at (90, 197).
             p.curve(0.6f * c.s, c.start, {c.P(0).x, y + std::fabs(c.P(2).y + 120.f - y) / 3.f},
                     {c.P(1).x, c.P(1).y + 50.f});
             p.jump(0.6f * c.s, c.P(c.landing));
             c.exit(p, c.landing, 0.5f * c.s);
             p.scaleTo(1.7f * c.s, 1.f);
             return p;
         }},
        {"Slider", [](BallSprite& b) { b.flySlider(); },
         [](const Scene& c) {
             const float y = c.start.y;
             FlightPath p = c.path();
             // The mirror image of Curve by way of points 4 and 3, with a slightly shorter first
             // leg: 0.55 in place of 0.6, which is why the scale takes 1.65 and not 1.7.
             p.curve(0.55f * c.s, c.start, {c.P(4).x, y + std::fabs(c.P(2).y + 120.f - y) / 3.f},
                     {c.P(3).x, c.P(3).y + 50.f});
             p.jump(0.6f * c.s, c.P(c.landing));
             c.exit(p, c.landing, 0.5f * c.s);
             p.scaleTo(1.65f * c.s, 1.f);
             return p;
         }},
        // Bounces on one inner point and lands across the table.
        {"Spin", [](BallSprite& b) { b.flySpin(); },
         [](const Scene& c) {
             const int k = 4 - c.landing;
             FlightPath p = c.path();
             p.jump(c.s / 2, {c.P(k).x, c.P(k).y + 75.f}).jump(c.s / 2, c.P(c.landing));
             c.exit(p, c.landing, 0.5f * c.s);
             p.scaleTo(c.s, 1.f);
             return p;
         }},
        {"ZigZag", [](BallSprite& b) { b.flyZigZag(); },
         [](const Scene& c) {
             FlightPath p = c.path();
             // These waypoints are offsets from the start, as the last argument says. From (160,
             // 400) the swings end at (200, 300), and the double hop to the table begins there.
             p.spline(c.s, {{0, 0}, {-40, 0}, {40, -20}, {-40, -40}, {40, -60}, {-40, -80}, {40, -100}}, true);
             p.jump(0.6f * c.s, c.P(c.landing), 50.f, 2);
             c.exit(p, c.landing, 0.5f * c.s);
             p.scaleTo(2.1f * c.s, 1.f);
             return p;
         }},
        {"Number7", [](BallSprite& b) { b.flyNumber7(ball_test::kOpponent); },
         [](const Scene& c) {
             // The flight crosses the table: it lands on 4 by way of the lane of point 1, and
             // otherwise goes by the lane of point 3.
             const int k = c.landing == 4 ? 1 : 3;
             const Vec2 L = c.P(c.landing);
             const Vec2 T{c.P(k).x, ball_test::kOpponent.y - 50.f};
             const float slope = std::fabs(T.y - L.y) / std::fabs(T.x - L.x);
             FlightPath p = c.path();
             p.easedMove(0.45f * c.s, T);
             // A jump of height 0 is a straight line. The point lies on the stroke from T to L, 75
             // above the table: for landing 0 the slope is 228 / 190 = 1.2, so x is 40 + 75 / 1.2
             // = 102.5 and y is 222.
             p.jump(0.3f * c.s, {k == 1 ? L.x - 75.f / slope : L.x + 75.f / slope, L.y + 75.f}, 0.f);
             p.jump(0.4f * c.s, L);
             c.exit(p, c.landing, 0.5f * c.s);
             p.scaleTo(0.75f * c.s, 1.f);
             return p;
         }},
        // Stops half a unit on an inner point of the draw, then lands.
        {"Pause", [](BallSprite& b) { b.flyPause(ball_test::kPlayer); },
         [](const Scene& c) {
             // Draws 0 and 1 stop the ball over points 1 and 2.
             const int b = 1 + static_cast<int>(c.draw % 3);
             FlightPath p = c.path();
             p.jump(0.5f * c.s, {c.P(b).x, c.P(b).y + 75.f}).wait(0.5f * c.s).jump(0.5f * c.s, c.P(c.landing));
             c.exit(p, c.landing, 0.5f * c.s);
             // The scale waits twice as long as the ball does, so it is still 0.9 at the landing
             // and grows to 1 during the exit.
             p.scaleTo(0.5f * c.s, 0.9f).scaleWait(c.s).scaleTo(0.5f * c.s, 1.f);
             return p;
         }},
        {"N", [](BallSprite& b) { b.flyN(ball_test::kOpponent); },
         [](const Scene& c) {
             // The strokes of the letter: a hop to 80 above the mirrored point, a straight climb
             // to the far end above the landing point, and a straight drop of height 0 before the
             // last hop.
             const int k = 4 - c.landing;
             const Vec2 Pc = c.P(c.landing);
             FlightPath p = c.path();
             p.jump(c.s / 2, {c.P(k).x, c.P(k).y + 80.f});
             p.move(0.3f * c.s, {Pc.x, ball_test::kOpponent.y - 50.f});
             p.jump(0.3f * c.s, {Pc.x, Pc.y + 75.f}, 0.f);
             p.jump(0.5f * c.s, Pc);
             c.exit(p, c.landing, 0.5f * c.s);
             // Smallest at the far end, 0.5, and back to 1 at the landing: the last 0.8 covers the
             // drop and the final hop, 0.3 and 0.5.
             p.scaleTo(0.5f * c.s, 0.9f).scaleTo(0.3f * c.s, 0.5f).scaleTo(0.8f * c.s, 1.f);
             return p;
         }},
        {"ZoomIn", [](BallSprite& b) { b.flyZoomIn(); },
         [](const Scene& c) {
             FlightPath p = c.path();
             p.move(0.5f * c.s, {c.P(2).x, c.start.y - 30.f});
             p.easedMove(0.5f * c.s, {c.P(2).x, c.P(2).y + 75.f});
             p.jump(0.5f * c.s, c.P(c.landing));
             c.exit(p, c.landing, 0.5f * c.s);
             // Swells to four times its size during the short move, shrinks to 0.8 on the way
             // down, and takes the landing hop and the exit together to reach 1.
             p.scaleTo(0.5f * c.s, 4.f).scaleTo(0.5f * c.s, 0.8f).scaleTo(c.s, 1.f);
             return p;
         }},
        {"Spiral", [](BallSprite& b) { b.flySpiral(); },
         [](const Scene& c) {
             const Vec2 Q = c.ball->getPlayerPosition();
             // Midway between (160, 400) and the player at (160, 148) is (160, 274), and the
             // radius is 252 * 0.4 = 100.8. The first point is therefore (160, 374.8), just below
             // the launch point.
             const std::vector<Vec2> points = spiral(midpoint(c.start, Q, 2.f), (c.start.y - Q.y) * 0.4f, 1290);
             FlightPath p = c.path();
             // The short move onto the spiral takes a plain quarter of a second whatever the speed
             // factor is. The spiral's points are absolute, unlike the offsets in ZigZag.
             p.move(0.25f, points.front()).spline(2.f * c.s, points, false).jump(c.s, c.P(c.landing), 50.f, 2);
             c.exit(p, c.landing, 0.5f * c.s);
             p.scaleTo(2.f * c.s, 1.f);
             return p;
         }},
        // A lob 300 high over the inner point of the coin.
        {"BackSpin", [](BallSprite& b) { b.flyBackSpin(); },
         [](const Scene& c) {
             const int k = (c.draw & 1) ? 3 : 1;
             FlightPath p = c.path();
             p.jump(c.s, {c.P(k).x, c.P(k).y + 75.f}, 300.f).jump(0.5f * c.s, c.P(c.landing));
             c.exit(p, c.landing, 0.5f * c.s);
             // The wait in the middle is half a second and is not multiplied by the speed factor,
             // unlike the two steps around it.
             p.scaleTo(0.5f * c.s, 0.9f).scaleWait(0.5f).scaleTo(0.5f * c.s, 1.f);
             return p;
         }},
        {"HalfSpiral", [](BallSprite& b) { b.flyHalfSpiral(); },
         [](const Scene& c) {
             // Turns right first when landing on 0 and left otherwise. For landing 0 the first arc
             // ends at (240, 248) and the second comes back across to (110, 198), from where the
             // ball hops on to (40, 147).
             const float d = c.landing == 0 ? 1.f : -1.f;
             const float q = 320.f / 4.f;
             const float x = c.start.x;
             const Vec2 Q = c.ball->getPlayerPosition();
             FlightPath p = c.path();
             p.curve(0.5f * c.s, {x, Q.y + 100.f}, {x + d * q, Q.y + 100.f - q}, {x + d * q, Q.y + 100.f});
             p.curve(0.5f * c.s, {x + d * q, Q.y + 100.f + q}, {x, Q.y + 100.f}, {Q.x - 50.f * d, Q.y + 50.f});
             p.jump(0.5f * c.s, c.P(c.landing));
             c.exit(p, c.landing, 0.5f * c.s);
             p.scaleTo(2.f * c.s, 1.f);
             return p;
         }},
        {"Blink", [](BallSprite& b) { b.flyBlink(); },
         [](const Scene& c) {
             // The same legs and scale as Fly: blinking must neither bend nor delay the flight.
             FlightPath p = c.path();
             p.jump(c.s / 2, c.M()).jump(c.s / 2, c.P(c.landing));
             c.exit(p, c.landing, 0.5f * c.s);
             p.scaleTo(c.s, 1.f);
             return p;
         }},
    };
    return table;
}

// The destination has to be one of the ball's own landing points. If it is not, -1 comes back and
// the tests stop at their ASSERT_GE before that index is used to look up a point.
int landingIndex(const BallSprite* ball, const Vec2& point) {
    for (int i = 0; i < BallSprite::kLandingPointCount; ++i)
        if (ball->getLandingPoint(i) == point) return i;
    return -1;
}

// Holds a copy of the row, so a test parameter does not depend on the table it came from.
struct PathRun {
    PathCase flight;
    long draw;
};
void PrintTo(const PathRun& r, std::ostream* os) { *os << r.flight.name << " with draws " << r.draw; }

// Two draws, one even and one odd, so a choice made by a coin is followed both ways; BackSpin, for
// example, goes over point 1 and then over point 3.
std::vector<PathRun> withBothDraws(const std::vector<PathCase>& table) {
    std::vector<PathRun> out;
    for (const PathCase& c : table)
        for (long draw : {0L, 1L}) out.push_back({c, draw});
    return out;
}

// GoogleTest needs unique names made of letters, digits and underscores. The suffix tells the two
// runs of one row apart.
std::string runName(const ::testing::TestParamInfo<PathRun>& info) {
    return std::string(info.param.flight.name) + (info.param.draw ? "_DrawsOne" : "_DrawsZero");
}

class StoryFlightPathTest : public BallFixture, public ::testing::WithParamInterface<PathRun> {};

// The order matters. The draws are scripted before the flight starts, since starting it makes the
// choices; the landing is read after that; and the path is written before the first frame runs.
// strayFrom answers with a text that is empty when the ball kept to its path.
TEST_P(StoryFlightPathTest, BallKeepsToThePathLegByLeg) {
    const PathRun& r = GetParam();
    ball_test::scriptDraws(r.draw);
    launch(ball, kSpeed);
    r.flight.start(*ball);
    const int landing = landingIndex(ball, ball->getDestinationPoint());
    ASSERT_GE(landing, 0);
    const Scene setting{ball, ball_test::kLaunch, landing, r.draw, kSpeed};
    EXPECT_EQ(eng::test::strayFrom(harness, {{ball, r.flight.path(setting), "ball"}}), "");
}

INSTANTIATE_TEST_SUITE_P(Story, StoryFlightPathTest, ::testing::ValuesIn(withBothDraws(storyFlights())), runName);

// --- splits -------------------------------------------------------------------------------

using Order = std::array<int, 3>;
// Set apart from the launch point at (160, 400) on purpose of the check: a fake that started from
// the real ball's place, and not from the point passed in, would be 10 off both ways.
const Vec2 kSplitStart{150.f, 390.f};

// Adds the fakes to the plain setting. It stays an aggregate, so the inner braces at its creation
// fill the base part first.
struct SplitScene : Scene {
    const BallSprite::FakeBalls* fakes;
    // Read from the ball once the split has started; it names the landing points that the fakes
    // take in turn.
    Order order;
    [[nodiscard]] FlightPath fakePath(int i, const Vec2& from) const {
        // Takes the scale the fake has at the moment the row is written, which is after the split
        // has started and before a frame has run.
        return FlightPath(from, fakes->at(static_cast<std::size_t>(i))->getScale());
    }
    [[nodiscard]] const BallSprite* fake(int i) const { return fakes->at(static_cast<std::size_t>(i)); }
};

// The order in `paths` counts because the rows draw random factors while they are written: the
// real ball's first, then those of the fakes.
struct SplitPathCase {
    const char* name;
    std::function<void(BallSprite&, const BallSprite::FakeBalls&)> start;
    // Real ball first, then the fakes it sends.
    std::function<std::vector<eng::test::Followed>(const SplitScene&)> paths;
};

// The three-way split; `fixed`: one 1 s double hop for every ball, the fakes from where they stand.
std::vector<eng::test::Followed> threeWay(const SplitScene& c, int n, bool ownFactors, bool fixed) {
    std::vector<eng::test::Followed> out;
    const float r = RandomHelper::getRandomFloat(0.75f, 1.25f);
    FlightPath real = c.path();
    if (fixed) {
        // Plain seconds: neither the speed factor nor the random factor is used in this branch.
        real.jump(1.f, c.P(c.landing), 50.f, 2);
        c.exit(real, c.landing, 0.5f);
        real.scaleTo(1.f, 1.f);
    } else {
        // The random factor stretches both hops and the growth but not the exit, which keeps half
        // the speed factor.
        real.jump(c.s * r / 2, midpoint(c.start, c.P(c.landing), 2.f) - Vec2(10.f, 10.f)).jump(c.s * r / 2, c.P(c.landing));
        c.exit(real, c.landing, 0.5f * c.s);
        real.scaleTo(c.s * r, 1.f);
    }
    out.push_back({c.ball, real, "real"});
    for (int i = 0; i < 2; ++i) {
        // With n above 2 the fakes take the first two points of the order. With n = 2 they go to
        // the mirror of the real landing, so 0 is answered by 4.
        const int q = n > 2 ? c.order[static_cast<std::size_t>(i)] : 4 - c.landing;
        FlightPath fake = c.fakePath(i, fixed ? c.fake(i)->getOriginalPosition() : kSplitStart);
        const float ri = ownFactors ? RandomHelper::getRandomFloat(0.75f, 1.25f) : r;
        fake.jump(fixed ? 1.f : c.s * ri, c.P(q), 50.f, 2);
        c.exit(fake, q, fixed ? 0.5f : 0.5f * c.s);
        // Growth lasts the plain speed factor, without the random one, so a fake need not reach
        // full size just as it lands.
        fake.scaleTo(fixed ? 1.f : c.s, 1.f);
        out.push_back({c.fake(i), fake, "fake " + std::to_string(i), true});
    }
    return out;
}

// Splits take the real ball and the fixture's pool of six fakes. A number passed after the pool
// belongs to the call being tested; the rows follow the balls they list themselves.
const std::vector<SplitPathCase>& storySplits() {
    static const std::vector<SplitPathCase> table{
        {"ThreeWay", [](BallSprite& b, const auto& f) { b.flySeperate(f, 3, kSplitStart); },
         [](const SplitScene& c) { return threeWay(c, 3, true, false); }},
        {"TwoWay", [](BallSprite& b, const auto& f) { b.flySeperate(f, 2, kSplitStart); },
         [](const SplitScene& c) { return threeWay(c, 2, true, false); }},
        {"ThreeWayNormal", [](BallSprite& b, const auto& f) { b.flySeperateNormal(f, 3, kSplitStart); },
         [](const SplitScene& c) { return threeWay(c, 3, false, false); }},
        {"ThreeWayFixed", [](BallSprite& b, const auto& f) { b.flySeperate(f, 3); },
         [](const SplitScene& c) { return threeWay(c, 3, true, true); }},
        // Every ball stops half a unit 50 above the centre point, then lands.
        {"Pause", [](BallSprite& b, const auto& f) { b.flyPauseSeperate(f, 2); },
         [](const SplitScene& c) {
             std::vector<eng::test::Followed> out;
             const Vec2 hover{c.P(2).x, c.P(2).y + 50.f};
             // Here and in the rows below, index -1 stands for the real ball and 0 upward for the
             // fakes. The factor is drawn anew in each pass, and it times the hop up, the landing
             // and the exit of that ball.
             for (int i = -1; i < 2; ++i) {
                 const float r = RandomHelper::getRandomFloat(0.5f, 0.75f);
                 const int k = i < 0 ? c.landing : c.order[static_cast<std::size_t>(i)];
                 FlightPath p = i < 0 ? c.path() : c.fakePath(i, c.start);
                 p.jump(c.s * r, hover).wait(0.5f * c.s).jump(c.s * r, c.P(k));
                 c.exit(p, k, c.s * r);
                 p.scaleTo(c.s * r, 0.9f).scaleWait(0.5f * c.s).scaleTo(c.s * r, 1.f);
                 out.push_back({i < 0 ? c.ball : c.fake(i), p, i < 0 ? "real" : "fake " + std::to_string(i)});
             }
             return out;
         }},
        // Mirror-image zigzags onto opposite corners.
        {"ZigZag", [](BallSprite& b, const auto& f) { b.flyZigZagSeperate(f, 1); },
         [](const SplitScene& c) {
             std::vector<eng::test::Followed> out;
             for (int i = -1; i < 1; ++i) {
                 // With draw 0 the real ball gets -1 and the fake +1, and with draw 1 the other
                 // way round, so the two swing to opposite sides at the same time.
                 const float flip = ((c.draw % 2 == 0) ? -1.f : 1.f) * (i < 0 ? 1.f : -1.f);
                 std::vector<Vec2> points{{0, 0}};
                 // Offsets that step down by 20 and change sides. For a flip of -1 they are (60,
                 // 0), (-60, -20), (60, -40), (-60, -60) and (60, -80).
                 for (int n = 0; n >= -80; n -= 20) points.push_back({flip * (n % 40 == 0 ? -60.f : 60.f), static_cast<float>(n)});
                 const int k = i < 0 ? c.landing : 4 - c.landing;
                 FlightPath p = i < 0 ? c.path() : c.fakePath(i, c.start);
                 p.spline(1.f, points, true).jump(0.6f, c.P(k), 50.f, 2);
                 c.exit(p, k, 0.5f);
                 p.scaleTo(2.1f, 1.f);
                 out.push_back({i < 0 ? c.ball : c.fake(i), p, i < 0 ? "real" : "fake"});
             }
             return out;
         }},
        // Lobs 300 high over opposite inner points.
        {"BackSpin", [](BallSprite& b, const auto& f) { b.flyBackSpinSeperate(f, 1); },
         [](const SplitScene& c) {
             std::vector<eng::test::Followed> out;
             const bool odd = c.draw % 2 != 0;
             for (int i = -1; i < 1; ++i) {
                 // An odd draw sends the real ball over the right inner point and an even one over
                 // the left; the fake takes the other side.
                 const bool right = (i < 0) == odd;
                 const int lob = right ? 3 : 1;
                 // Landing points come from the draw: with 0 the real ball lands on 0 and the fake
                 // on 2, with 1 the real ball lands on 3 and the fake on 1.
                 const int k = static_cast<int>(c.draw % 3) + (right ? 2 : 0);
                 FlightPath p = i < 0 ? c.path() : c.fakePath(i, c.start);
                 p.jump(0.8f, {c.P(lob).x, c.P(lob).y + 150.f}, 300.f).jump(0.5f, c.P(k));
                 c.exit(p, k, 0.5f);
                 p.scaleTo(1.8f, 1.f);
                 out.push_back({i < 0 ? c.ball : c.fake(i), p, i < 0 ? "real" : "fake"});
             }
             return out;
         }},
        // Up over the centre; the fakes fan out over points 0, 1, 3 and 4 and come down one by
        // one before the real ball. The fourth fake lands on the lane it waited above.
        {"Staggered", [](BallSprite& b, const auto& f) { b.flySeperateFake5(f, 4); },
         [](const SplitScene& c) {
             std::vector<eng::test::Followed> out;
             const float apex = c.P(2).y + 200.f;
             FlightPath real = c.path();
             // The real ball waits 1.5 s above the centre and lands at 2.5 s. The fakes land at
             // 1.7, 1.9, 2.1 and 2.3 s, so it comes down last.
             real.jump(0.5f, {c.P(2).x, apex}).wait(5 * 0.2f + 0.5f).jump(0.5f, c.P(c.landing));
             c.exit(real, c.landing, 0.5f);
             real.scaleTo(0.5f, 0.9f).scaleWait(5 * 0.2f + 0.5f).scaleTo(0.5f, 1.f);
             out.push_back({c.ball, real, "real"});
             for (int i = 0; i < 4; ++i) {
                 // Skips point 2, above which the real ball is waiting: fakes 0 to 3 get lanes 0,
                 // 1, 3 and 4.
                 const int lane = i < 2 ? i : i + 1;
                 // The order has three entries, so the fourth fake must not index it and uses its
                 // lane.
                 const int k = i < 3 ? c.order[static_cast<std::size_t>(i)] : lane;
                 const float wait = 0.2f * static_cast<float>(i) + 0.2f;
                 FlightPath p = c.fakePath(i, c.start);
                 p.jump(0.5f, {c.P(2).x, apex}).move(0.5f, {c.P(lane).x, apex}).wait(wait).jump(0.5f, c.P(k));
                 c.exit(p, k, 0.5f);
                 // The half second of the sideways move has no scale step of its own, so a fake is
                 // full size half a second before it lands.
                 p.scaleTo(0.5f, 0.9f).scaleWait(wait).scaleTo(0.5f, 1.f);
                 out.push_back({c.fake(i), p, "fake " + std::to_string(i)});
             }
             return out;
         }},
        // A swing from one corner across to the other, together up over the centre, then apart.
        // The real ball leaves toward the corner it swung to, wherever it lands.
        {"Spin", [](BallSprite& b, const auto& f) { b.flySpinSeperate(f, 2); },
         [](const SplitScene& c) {
             std::vector<eng::test::Followed> out;
             // With draw 0 the swing goes from 70 above point 0, (40, 217), to 70 above point 4,
             // (260, 217), bent upward by a control point at (160, 377).
             const int a = (c.draw & 1) ? 4 : 0;
             const Vec2 E{c.P(a).x, c.P(a).y + 70.f};
             const Vec2 B{c.P(4 - a).x, c.P(4 - a).y + 70.f};
             for (int i = -1; i < 2; ++i) {
                 const int k = i < 0 ? c.landing : c.order[static_cast<std::size_t>(i)];
                 FlightPath p = i < 0 ? c.path() : c.fakePath(i, c.start);
                 p.move(0.5f, E).curve(0.5f, E, {c.P(2).x, c.P(2).y + 230.f}, B).jump(0.5f, {c.P(2).x, c.P(2).y + 150.f});
                 p.jump(0.5f, c.P(k));
                 // The side depends on where the swing began and not on the landing point, so the
                 // shared exit rule cannot be used for the real ball.
                 if (i < 0)
                     p.jump(0.5f, {c.P(k).x + (a == 0 ? 100.f : -100.f), ball_test::restExitY(c.ball)});
                 else
                     c.exit(p, k, 0.5f);
                 p.scaleTo(0.5f, 0.9f).scaleTo(0.5f, 0.7f).scaleTo(1.f, 1.f);
                 out.push_back({i < 0 ? c.ball : c.fake(i), p, i < 0 ? "real" : "fake " + std::to_string(i)});
             }
             return out;
         }},
        // Up over the centre, two by two over the inner points, then onto the points beside them.
        // A fourth fake takes the lane and point of the third.
        {"Twice", [](BallSprite& b, const auto& f) { b.flySeperateTwice(f, 4); },
         [](const SplitScene& c) {
             std::vector<eng::test::Followed> out;
             // The inner point that the real ball and the first fake go over; the other fakes use
             // its mirror, 4 - a.
             const int a = (c.draw & 1) ? 3 : 1;
             const int other = a == 1 ? (c.landing == 0 ? 2 : 0) : (c.landing == 2 ? 4 : 2);
             const int lanes[] = {a, a, 4 - a, 4 - a, 4 - a};
             // Index 0 is the real ball and index i is fake i - 1. With draw 0, a is 1 and the
             // fakes over point 3 land on 2, 4 and 4; with draw 1, a is 3 and they land on 0, 2
             // and 2.
             const int points[] = {c.landing, other, 4 - a == 1 ? 0 : 2, 4 - a == 1 ? 2 : 4, 4 - a == 1 ? 2 : 4};
             for (int i = 0; i < 5; ++i) {
                 FlightPath p = i == 0 ? c.path() : c.fakePath(i - 1, c.start);
                 p.jump(0.5f, {c.P(2).x, c.P(2).y + 200.f}).jump(0.5f, {c.P(lanes[i]).x, c.P(lanes[i]).y + 150.f});
                 p.jump(0.5f, c.P(points[i]));
                 c.exit(p, points[i], 0.5f);
                 p.scaleTo(2.f, 1.f);
                 out.push_back({i == 0 ? c.ball : c.fake(i - 1), p, i == 0 ? "real" : "fake " + std::to_string(i - 1)});
             }
             return out;
         }},
    };
    return table;
}

struct SplitRun {
    SplitPathCase split;
    long draw;
};
void PrintTo(const SplitRun& r, std::ostream* os) { *os << r.split.name << " with draws " << r.draw; }

std::vector<SplitRun> splitRuns() {
    std::vector<SplitRun> out;
    for (const SplitPathCase& c : storySplits())
        for (long draw : {0L, 1L}) out.push_back({c, draw});
    return out;
}

class StorySplitPathTest : public BallFixture, public ::testing::WithParamInterface<SplitRun> {};

// The split is started first, because the landing, the landing order and the scales of the fakes
// are read from the balls afterwards. The paths are then written in one go before the first frame,
// so what the balls do later cannot change what is expected of them.
TEST_P(StorySplitPathTest, EveryBallKeepsToItsPath) {
    const SplitRun& r = GetParam();
    ball_test::scriptDraws(r.draw);
    launch(ball, kSpeed);
    r.split.start(*ball, fakes);
    const int landing = landingIndex(ball, ball->getDestinationPoint());
    ASSERT_GE(landing, 0);
    SplitScene setting{{ball, ball_test::kLaunch, landing, r.draw, kSpeed}, &fakes, ball->getLandingOrder()};
    // The rows draw their random factors again in the order the split drew them.
    ball_test::scriptDraws(r.draw);
    const std::vector<eng::test::Followed> paths = r.split.paths(setting);
    EXPECT_EQ(eng::test::strayFrom(harness, paths), "");
}

INSTANTIATE_TEST_SUITE_P(Story, StorySplitPathTest, ::testing::ValuesIn(splitRuns()),
                         [](const ::testing::TestParamInfo<SplitRun>& row) {
                             return std::string(row.param.split.name) + (row.param.draw ? "_DrawsOne" : "_DrawsZero");
                         });

// --- the fixed-duration variants fly the endless flights -------------------------------------

const std::map<std::string, std::function<void(BallSprite&)>>& forEndless() {
    // The keys must match the names of the rows in endless_paths::flights(), which supplies the
    // paths. A row without an entry here makes at() throw, so its test fails and is not skipped.
    static const std::map<std::string, std::function<void(BallSprite&)>> calls{
        {"Fly", [](BallSprite& b) { b.flyForEndless(); }},
        {"FastAtOne", [](BallSprite& b) { b.flyFast(1.f); }},
        {"FastDemon", [](BallSprite& b) { b.flyFast(9.f / 7.f); }},
        {"Blink", [](BallSprite& b) { b.flyBlinkForEndless(); }},
        {"Curve", [](BallSprite& b) { b.flyCurveForEndless(); }},
        {"Slider", [](BallSprite& b) { b.flySliderForEndless(); }},
        {"Spin", [](BallSprite& b) { b.flySpinForEndless(); }},
        {"ZigZag", [](BallSprite& b) { b.flyZigZagForEndless(); }},
        {"Number7", [](BallSprite& b) { b.flyNumber7ForEndless(ball_test::kOpponent); }},
        {"Pause", [](BallSprite& b) { b.flyPauseForEndless(ball_test::kPlayer); }},
        {"N", [](BallSprite& b) { b.flyNForEndless(ball_test::kOpponent); }},
        {"ZoomIn", [](BallSprite& b) { b.flyZoomInForEndless(); }},
        {"Spiral", [](BallSprite& b) { b.flySpiralForEndless(); }},
        {"BackSpin", [](BallSprite& b) { b.flyBackSpinForEndless(); }},
        {"HalfSpiral", [](BallSprite& b) { b.flyHalfSpiralForEndless(); }},
    };
    return calls;
}

// A row of the endless flights with the draw it is run under.
struct EndlessRun {
    endless_paths::FlightRow row;
    long draw;
};
void PrintTo(const EndlessRun& r, std::ostream* os) { *os << r.row.name << " with draws " << r.draw; }

std::vector<EndlessRun> endlessRuns() {
    std::vector<EndlessRun> out;
    for (const auto& row : endless_paths::flights())
        for (long draw : {0L, 1L}) out.push_back({row, draw});
    return out;
}

// Holds the story ball to paths written for the endless ball, so the two must keep the same legs
// and times.
class ForEndlessPathTest : public BallFixture, public ::testing::WithParamInterface<EndlessRun> {};

// The speed factor plays no part: the durations are the endless ball's.
TEST_P(ForEndlessPathTest, BallKeepsToTheEndlessPath) {
    const EndlessRun& r = GetParam();
    ball_test::scriptDraws(r.draw);
    // Launched at factor 2 on purpose: a duration that was still multiplied by it would put the
    // ball off the path.
    launch(ball, kSpeed);
    forEndless().at(r.row.name)(*ball);
    // Filled in from the story ball and the fixture, after the flight has started, because the
    // landing point is not known sooner.
    endless_paths::Flight flight;
    for (int i = 0; i < 5; ++i) flight.P[static_cast<std::size_t>(i)] = ball->getLandingPoint(i);
    flight.start = ball_test::kLaunch;
    // The path has to begin at the scale this ball really has, its rest scale of 0.4.
    flight.startScale = BallSprite::kRestScale;
    flight.landing = landingIndex(ball, ball->getDestinationPoint());
    flight.draw = r.draw;
    flight.player = ball->getPlayerPosition();
    flight.opponent = ball_test::kOpponent;
    flight.exitY = ball_test::restExitY(ball);
    // Stops before the path is written, since a landing of -1 names no point.
    ASSERT_GE(flight.landing, 0);
    EXPECT_EQ(eng::test::strayFrom(harness, {{ball, r.row.path(flight), "ball"}}), "");
}

INSTANTIATE_TEST_SUITE_P(ForEndless, ForEndlessPathTest, ::testing::ValuesIn(endlessRuns()),
                         [](const ::testing::TestParamInfo<EndlessRun>& row) {
                             return std::string(row.param.row.name) + (row.param.draw ? "_DrawsOne" : "_DrawsZero");
                         });

}  // namespace
