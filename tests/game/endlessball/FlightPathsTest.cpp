// The paths of the endless flights and splits, leg by leg and scale step by scale step: the
// endless ball must keep to the rows of the endless path tables on every frame.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "BallFixture.h"
#include "Sprites/BallSpriteEndless.h"
#include "engine/platform/System.h"
#include "game/endlessball/EndlessPaths.h"

namespace {

using endlessball::BallFixture;
using eng::Vec2;

// Every draw of both random generators gives `value`.
void drawAlways(long value) {
    // The lambda copies `value`, because the generator hook is called long after this function has
    // returned.
    eng::sys::setArc4Random([value] { return static_cast<std::uint32_t>(value); });
    eng::sys::setLrand48([value] { return value; });
}

// Finds which of the ball's five landing points is its destination by exact comparison, lowest
// index first. It returns -1 when none matches, and both tests assert against that before they ask
// for a path.
int landingIndex(const BallSpriteEndless* ball) {
    for (int i = 0; i < 5; ++i)
        if (ball->getLandingPoint(i) == ball->getDestinationPoint()) return i;
    return -1;
}

// Gathers what a path row needs to work out the expected legs. Call it after the launch, since the
// landing index is read from the destination the flight has chosen. `start` has to be taken before
// the launch and handed in.
endless_paths::Flight flightOf(const BallSpriteEndless* ball, const Vec2& start, long draw) {
    endless_paths::Flight f;
    for (int i = 0; i < 5; ++i) f.P[static_cast<std::size_t>(i)] = ball->getLandingPoint(i);
    f.start = start;
    f.startScale = 0.4f;
    f.landing = landingIndex(ball);
    f.draw = draw;
    f.player = ball->getPlayerPosition();
    f.opponent = endlessball::kOpponent;
    // One ball height below the bottom edge of the visible area.
    f.exitY = VisibleRect::bottom().y - ball->getBoundingBox().size.height;
    f.width = VisibleRect::getVisibleRect().size.width;
    return f;
}

using Start = std::function<void(BallSpriteEndless&, const BallSpriteEndless::FakeBalls&)>;

// Launch calls by name. The tests look rows up with `at`, so a row of the path tables without an
// entry here throws and fails its test instead of being skipped. The single-ball flights ignore
// the second argument; the splits pass it on with their fake count.
const std::map<std::string, Start>& starts() {
    static const std::map<std::string, Start> calls{
        {"Fly", [](BallSpriteEndless& b, const auto&) { b.fly(); }},
        {"FastAtOne", [](BallSpriteEndless& b, const auto&) { b.flyFast(1.f); }},
        {"FastDemon", [](BallSpriteEndless& b, const auto&) { b.flyFast(9.f / 7.f); }},
        {"Blink", [](BallSpriteEndless& b, const auto&) { b.flyBlink(); }},
        {"Curve", [](BallSpriteEndless& b, const auto&) { b.flyCurve(); }},
        {"Slider", [](BallSpriteEndless& b, const auto&) { b.flySlider(); }},
        {"Spin", [](BallSpriteEndless& b, const auto&) { b.flySpin(); }},
        {"ZigZag", [](BallSpriteEndless& b, const auto&) { b.flyZigZag(); }},
        {"Number7", [](BallSpriteEndless& b, const auto&) { b.flyNumber7(endlessball::kOpponent); }},
        {"Pause", [](BallSpriteEndless& b, const auto&) { b.flyPause(endlessball::kPlayer); }},
        {"N", [](BallSpriteEndless& b, const auto&) { b.flyN(endlessball::kOpponent); }},
        {"ZoomIn", [](BallSpriteEndless& b, const auto&) { b.flyZoomIn(); }},
        {"Spiral", [](BallSpriteEndless& b, const auto&) { b.flySpiral(); }},
        {"BackSpin", [](BallSpriteEndless& b, const auto&) { b.flyBackSpin(); }},
        {"HalfSpiral", [](BallSpriteEndless& b, const auto&) { b.flyHalfSpiral(); }},
        {"ThreeWay", [](BallSpriteEndless& b, const auto& f) { b.flySeperate(f, 3); }},
        {"TwoWay", [](BallSpriteEndless& b, const auto& f) { b.flySeperate(f, 2); }},
        {"Pause2", [](BallSpriteEndless& b, const auto& f) { b.flyPauseSeperate(f, 2); }},
        {"BackSpin1", [](BallSpriteEndless& b, const auto& f) { b.flyBackSpinSeperate(f, 1); }},
        {"ZigZag1", [](BallSpriteEndless& b, const auto& f) { b.flyZigZagSeperate(f, 1); }},
        {"Staggered", [](BallSpriteEndless& b, const auto& f) { b.flySeperateFake5(f, 4); }},
        {"Spin2", [](BallSpriteEndless& b, const auto& f) { b.flySpinSeperate(f, 2); }},
        {"Twice", [](BallSpriteEndless& b, const auto& f) { b.flySeperateTwice(f, 3); }},
    };
    return calls;
}

// The split rows under the names of their calls above.
std::string splitCall(const std::string& row) {
    // These four names already belong to single-ball flights in the map, so without the
    // translation a split row "Pause" would launch `flyPause` and leave the fakes parked. The
    // digit is the number of fakes the call asks for.
    if (row == "Pause") return "Pause2";
    if (row == "BackSpin") return "BackSpin1";
    if (row == "ZigZag") return "ZigZag1";
    if (row == "Spin") return "Spin2";
    return row;
}

template <class Row>
struct Run {
    Row row;
    long draw;
};
// googletest finds this by argument lookup and uses it in failure messages in place of a byte dump
// of the row.
template <class Row>
void PrintTo(const Run<Row>& r, std::ostream* os) {
    *os << r.row.name << " with draws " << r.draw;
}
template <class Row>
std::vector<Run<Row>> withBothDraws(const std::vector<Row>& table) {
    // Two neighbouring entries come from one row, first with draw 0 and then with draw 1, so a
    // table of 10 rows gives 20 runs.
    std::vector<Run<Row>> out;
    for (const Row& row : table)
        for (long draw : {0L, 1L}) out.push_back({row, draw});
    return out;
}
template <class Row>
std::string runName(const ::testing::TestParamInfo<Run<Row>>& info) {
    // The suffix keeps the two runs of a row apart, as in Fly_DrawsZero and Fly_DrawsOne;
    // googletest refuses duplicate names within a suite.
    return std::string(info.param.row.name) + (info.param.draw ? "_DrawsOne" : "_DrawsZero");
}

class EndlessFlightPathTest : public BallFixture, public ::testing::WithParamInterface<Run<endless_paths::FlightRow>> {};

TEST_P(EndlessFlightPathTest, BallKeepsToThePathLegByLeg) {
    const auto& r = GetParam();
    BallSpriteEndless* ball = makeBall();
    ASSERT_NE(ball, nullptr);
    stepFrame();
    // The draws must be fixed before the launch, because the expected path is worked out from the
    // same number in `flight.draw`.
    drawAlways(r.draw);
    placeForFlight(ball);
    const Vec2 start = ball->getPosition();
    starts().at(r.row.name)(*ball, {});
    const endless_paths::Flight flight = flightOf(ball, start, r.draw);
    ASSERT_GE(flight.landing, 0);
    // `strayFrom` steps the harness by `kDt` and describes a departure from the path as text, so
    // an empty string is a pass and a failure prints the description.
    EXPECT_EQ(eng::test::strayFrom(harness, {{ball, r.row.path(flight), "ball"}}, endlessball::kDt), "");
}

INSTANTIATE_TEST_SUITE_P(Endless, EndlessFlightPathTest, ::testing::ValuesIn(withBothDraws(endless_paths::flights())),
                         runName<endless_paths::FlightRow>);

class EndlessSplitPathTest : public BallFixture, public ::testing::WithParamInterface<Run<endless_paths::SplitRow>> {};

TEST_P(EndlessSplitPathTest, EveryBallKeepsToItsPath) {
    const auto& r = GetParam();
    BallSpriteEndless* ball = makeBall();
    ASSERT_NE(ball, nullptr);
    BallSpriteEndless::FakeBalls fakes;
    // Six fakes are more than the four that "Staggered" asks for, the largest count in the launch
    // table, so no run here is cut short for want of fakes.
    for (int i = 0; i < 6; ++i) {
        BallSpriteEndless* fake = makeBall(0, false);
        fake->setOpacity(128);
        fake->setVisible(false);
        fakes.pushBack(fake);
    }
    stepFrame();
    drawAlways(r.draw);
    placeForFlight(ball);
    const Vec2 start = ball->getPosition();
    endless_paths::Split split;
    // Where the fakes stand and how large they are must be recorded before the launch, which may
    // move them; their expected paths start from these values.
    for (BallSpriteEndless* fake : fakes) {
        split.fakeAt.push_back(fake->getPosition());
        split.fakeScale.push_back(fake->getScale());
        split.fakeHome.push_back(fake->getOriginalPosition());
    }
    starts().at(splitCall(r.row.name))(*ball, fakes);
    // Assigns just the `Flight` part of `split`. The fake positions, scales and homes collected
    // above belong to the derived type and stay as they are.
    static_cast<endless_paths::Flight&>(split) = flightOf(ball, start, r.draw);
    ASSERT_GE(split.landing, 0);
    // Read after the launch, because a split may rearrange the order as it chooses the landing
    // points.
    split.order = ball->getLandingOrder();
    const std::vector<endless_paths::SplitBall> paths = r.row.paths(split);
    std::vector<eng::test::Followed> followed;
    // Path 0 is the real ball's and path i belongs to fake i - 1. The row decides how many balls
    // are followed, so fakes beyond its paths are not watched.
    for (std::size_t i = 0; i < paths.size(); ++i)
        followed.push_back({i == 0 ? static_cast<const eng::Node*>(ball) : fakes.at(i - 1), paths[i].path,
                            i == 0 ? "real" : "fake " + std::to_string(i - 1), paths[i].hidesAtEnd});
    EXPECT_EQ(eng::test::strayFrom(harness, followed, endlessball::kDt), "");
}

INSTANTIATE_TEST_SUITE_P(Endless, EndlessSplitPathTest, ::testing::ValuesIn(withBothDraws(endless_paths::splits())),
                         runName<endless_paths::SplitRow>);

}  // namespace
