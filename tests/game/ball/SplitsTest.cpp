// The splits into fake balls: one table row per split, checking every ball's landing point and
// landing time, the side it leaves by, the bounces, the reports, and which fakes reset themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "BallFixture.h"

namespace {

using ball_test::BallFixture;
using Order = std::array<int, 3>;

// What one ball does after a split. Times are plain seconds already worked out for kSpeed, not
// multiples of it, so a new kSpeed means new numbers in the rows.
struct BallPath {
    int landing;
    float landsAt;
    float goneAt;
    int side;  // -1 left, 0 straight down, +1 right, or kOwnSide
};
// The side of the ball's own landing point.
constexpr int kOwnSide = 9;

struct SplitCase {
    const char* name;
    // The number passed in the call isn't always the number of fakes: flySeperate flies two fakes
    // for 3 as well as for 2, while the other splits, flySeperateNormal apart, fly as many as they
    // are asked for.
    std::function<void(BallSprite&, const BallSprite::FakeBalls&)> start;
    long draws;
    // Every ball's path, real ball first, from the landing order the split left behind.
    std::function<std::vector<BallPath>(const Order&)> paths;
    // Report kinds in the order expected; empty for a split that must report nothing, in which
    // case moveLine is never compared.
    std::vector<std::string> reports;
    float moveLine;
    std::vector<int> soundFrames;
    // True if each fake is hidden and back at its original position by goneAt; otherwise it is
    // expected off the screen at the end of its exit leg, like the real ball.
    bool fakesResetThemselves;
};

constexpr float kSpeed = 2.f;
// The start point handed to the splits that take one; their fakes set out from here and not from
// where they stood.
const eng::Vec2 kSplitStart{150.f, 390.f};

// With every lrand48 draw 0 the random factors are the low ends of their ranges: 0.75 and 0.5.
const std::vector<SplitCase>& splits() {
    static const std::vector<SplitCase> table{
        {"ThreeWay", [](BallSprite& b, const auto& f) { b.flySeperate(f, 3, kSplitStart); }, 0,
         [](const Order& o) {
             // The real ball lands on 4 and the two fakes take the first two entries. Those come
             // from the order the split left, because the split may swap them.
             return std::vector<BallPath>{{4, 1.5f, 2.5f, kOwnSide}, {o[0], 1.5f, 2.5f, kOwnSide}, {o[1], 1.5f, 2.5f, kOwnSide}};
         },
         {"fly", "moveLine"}, 1.125f, {60}, true},
        {"TwoWay", [](BallSprite& b, const auto& f) { b.flySeperate(f, 2, kSplitStart); }, 0,
         [](const Order&) {
             // The landing order plays no part in a two-way split: the real ball goes to 1, and
             // both fakes share point 3.
             return std::vector<BallPath>{{1, 1.5f, 2.5f, kOwnSide}, {3, 1.5f, 2.5f, kOwnSide}, {3, 1.5f, 2.5f, kOwnSide}};
         },
         {"fly", "moveLine"}, 1.125f, {60}, true},
        {"ThreeWayNormal", [](BallSprite& b, const auto& f) { b.flySeperateNormal(f, 3, kSplitStart); }, 0,
         [](const Order& o) {
             return std::vector<BallPath>{{4, 1.5f, 2.5f, kOwnSide}, {o[0], 1.5f, 2.5f, kOwnSide}, {o[1], 1.5f, 2.5f, kOwnSide}};
         },
         {"fly", "moveLine"}, 1.125f, {60}, true},
        {"ThreeWayFixed", [](BallSprite& b, const auto& f) { b.flySeperate(f, 3); }, 0,
         [](const Order& o) {
             // Without a start point the same call flies on a shorter schedule: bounce at frame
             // 30, landing at 1 second, gone at 1.5.
             return std::vector<BallPath>{{4, 1.f, 1.5f, kOwnSide}, {o[0], 1.f, 1.5f, kOwnSide}, {o[1], 1.f, 1.5f, kOwnSide}};
         },
         {"fly", "moveLine"}, 1.5f, {30}, true},
        {"Pause", [](BallSprite& b, const auto& f) { b.flyPauseSeperate(f, 2); }, 0,
         [](const Order& o) {
             // Here the real ball takes the last entry of the shuffled order, and "moveLine" is
             // reported before "fly", the reverse of the flySeperate rows.
             return std::vector<BallPath>{{o[2], 3.f, 4.f, kOwnSide}, {o[0], 3.f, 4.f, kOwnSide}, {o[1], 3.f, 4.f, kOwnSide}};
         },
         {"moveLine", "fly"}, 1.5f, {60, 120}, false},
        {"ZigZag", [](BallSprite& b, const auto& f) { b.flyZigZagSeperate(f, 1); }, 0,
         [](const Order&) { return std::vector<BallPath>{{0, 1.6f, 2.1f, kOwnSide}, {4, 1.6f, 2.1f, kOwnSide}}; }, {}, 0.f,
         {78, 78}, false},
        {"BackSpin", [](BallSprite& b, const auto& f) { b.flyBackSpinSeperate(f, 1); }, 0,
         [](const Order&) { return std::vector<BallPath>{{0, 1.3f, 1.8f, kOwnSide}, {2, 1.3f, 1.8f, kOwnSide}}; }, {}, 0.f, {48},
         false},
        // The fourth fake comes down on point 4, the lane it waited above.
        {"Staggered", [](BallSprite& b, const auto& f) { b.flySeperateFake5(f, 4); }, 0,
         [](const Order& o) {
             // The fakes land 0.2 seconds apart from 1.7 on, and the real ball comes last at 2.5.
             // Each landing is also a bounce: 1.7 seconds is frame 102, 2.5 is frame 150. The
             // third fake shares the real ball's point.
             return std::vector<BallPath>{{o[2], 2.5f, 3.f, kOwnSide},  {o[0], 1.7f, 2.2f, kOwnSide}, {o[1], 1.9f, 2.4f, kOwnSide},
                                          {o[2], 2.1f, 2.6f, kOwnSide}, {4, 2.3f, 2.8f, kOwnSide}};
         },
         {}, 0.f, {102, 114, 126, 138, 150}, false},
        // The real ball leaves toward B (point 4 when the first corner is 0), wherever it lands.
        {"Spin", [](BallSprite& b, const auto& f) { b.flySpinSeperate(f, 2); }, 0,
         [](const Order& o) {
             // The side is given as 1 because it doesn't follow from the landing: with o[2] equal
             // to 0, kOwnSide would expect the exit on the left.
             return std::vector<BallPath>{{o[2], 2.f, 2.5f, 1}, {o[0], 2.f, 2.5f, kOwnSide}, {o[1], 2.f, 2.5f, kOwnSide}};
         },
         {}, 0.f, {90}, false},
        // A fourth fake takes the lane and point of the third.
        {"Twice", [](BallSprite& b, const auto& f) { b.flySeperateTwice(f, 4); }, 0,
         [](const Order&) {
             // The landings are fixed and come in pairs after the real ball, two fakes on 2 and
             // two on 4, and all five balls share a single bounce sound.
             return std::vector<BallPath>{{0, 1.5f, 2.f, kOwnSide}, {2, 1.5f, 2.f, kOwnSide}, {2, 1.5f, 2.f, kOwnSide},
                                          {4, 1.5f, 2.f, kOwnSide},  {4, 1.5f, 2.f, kOwnSide}};
         },
         {}, 0.f, {30}, false},
    };
    return table;
}

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitTest : public BallFixture, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitTest, EveryBallLandsAndLeavesOnTime) {
    const SplitCase& c = GetParam();
    ball_test::scriptDraws(c.draws);
    launch(ball, kSpeed);
    // The fakes must fly on the real ball's factor of 2. With its own 0.25, a fake due to land at
    // 0.75 * 2 = 1.5 seconds would be down after about 0.19.
    for (BallSprite* f : fakes) f->setSpeedFactor(0.25f);  // a fake's own factor plays no part
    c.start(*ball, fakes);

    // Read after the start, because the split reorders the landing order during the call; an
    // earlier copy would predict the wrong points.
    const std::vector<BallPath> paths = c.paths(ball->getLandingOrder());
    const int fakeCount = static_cast<int>(paths.size()) - 1;
    EXPECT_TRUE(ball->getIsFlying());
    EXPECT_EQ(ball->getDestinationPoint(), ball->getLandingPoint(paths[0].landing));
    // A split leaves the position index alone, so the landing has to be read from the destination
    // point.
    EXPECT_EQ(ball->getCurrentPositionIndex(), -1);
    EXPECT_EQ(recorder.kinds(), c.reports);
    // Skipping a missing report here hides nothing: the comparison of kinds above has already
    // settled which reports must exist.
    if (const auto* line = recorder.first("moveLine")) {
        EXPECT_FLOAT_EQ(line->duration, c.moveLine);
        EXPECT_FLOAT_EQ(line->startY, ball_test::kLaunch.y);
    }
    if (const auto* fly = recorder.first("fly")) {
        EXPECT_EQ(fly->point, ball->getDestinationPoint());
    }
    // Only as many fakes as the row has paths for may appear; the rest of the pool must stay
    // hidden. ZigZag, with two paths, shows fake 0 alone.
    for (int i = 0; i < ball_test::kFakePool; ++i) EXPECT_EQ(fakes.at(i)->isVisible(), i < fakeCount) << "fake " << i;

    // Visit every landing and exit moment in time order.
    struct Check {
        float at;
        // 0 is the real ball and i is fake i - 1, the same order as in paths.
        int ball;
        bool landing;
    };
    std::vector<Check> checks;
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        checks.push_back({paths[i].landsAt, i, true});
        checks.push_back({paths[i].goneAt, i, false});
    }
    // The clock only runs forward, so balls can't be checked one after another: in Staggered the
    // first fake is gone at 2.2 seconds, before the fourth lands at 2.3.
    std::stable_sort(checks.begin(), checks.end(), [](const Check& a, const Check& b) { return a.at < b.at; });
    const float exitY = ball_test::restExitY(ball);
    for (const Check& check : checks) {
        runTo(check.at);
        const BallPath& p = paths[check.ball];
        BallSprite* b = check.ball == 0 ? ball : fakes.at(check.ball - 1);
        const std::string what = std::string(check.ball == 0 ? "real ball" : "fake " + std::to_string(check.ball - 1)) +
                                 (check.landing ? " landing" : " gone");
        // Landing points are asked of the real ball for the fakes too, so all balls are measured
        // against one set of lanes.
        const eng::Vec2 landing = ball->getLandingPoint(p.landing);
        if (check.landing) {
            expectAt(b, landing, what.c_str());
        } else if (check.ball > 0 && c.fakesResetThemselves) {
            // A fake that resets itself is already back at its original position by now, so its
            // exit side can't be checked here.
            EXPECT_FALSE(b->isVisible()) << what;
            EXPECT_EQ(b->getPosition(), b->getOriginalPosition()) << what;
            EXPECT_EQ(b->getNumberOfRunningActions(), 0u) << what;
        } else {
            // Worked out from the landing index, then replaced where the row names a side: in Spin
            // the real ball uses the 1 of its row.
            const int own = p.landing < 2 ? -1 : (p.landing > 2 ? 1 : 0);
            const float side = static_cast<float>(p.side == kOwnSide ? own : p.side) * 100.f;
            expectAt(b, {landing.x + side, exitY}, what.c_str());
        }
    }
    EXPECT_EQ(bounceFrames(), c.soundFrames);
    // Compared again after the last exit, so a report made late in the flight fails as well.
    EXPECT_EQ(recorder.kinds(), c.reports);
}

INSTANTIATE_TEST_SUITE_P(Splits, SplitTest, ::testing::ValuesIn(splits()),
                         [](const ::testing::TestParamInfo<SplitCase>& row) { return std::string(row.param.name); });

TEST_F(BallFixture, ThreeWaySplitFakesStartAtTheLaunchPointWithTheirOwnTiming) {
    // lrand48 draws: the real ball's factor 0.75, then 1.0 for each fake.
    eng::sys::setArc4Random([] { return 1u; });  // the partial shuffle swaps the first two entries
    int n = 0;
    // lrand48 returns values below 2^31, so 1 << 30 is the middle of the range and gives a factor
    // of 1.0, where 0 gives the low end, 0.75.
    eng::sys::setLrand48([&n] { return n++ == 0 ? 0L : (1L << 30); });
    launch(ball, kSpeed);
    ball->flySeperate(fakes, 3, kSplitStart);
    // The real ball takes entry 2, point 4, which the partial shuffle leaves in place; the fakes
    // get the swapped entries, 2 and 0.
    EXPECT_EQ(ball->getLandingOrder(), (Order{2, 0, 4}));
    EXPECT_EQ(fakes.at(0)->getPosition(), kSplitStart);
    EXPECT_EQ(fakes.at(1)->getPosition(), kSplitStart);
    // The number logged is the argument of the call, although two fakes fly.
    EXPECT_TRUE(harness.logs().contains("Fake balls : 3"));
    runTo(1.5f);
    expectAt(ball, ball->getLandingPoint(4), "real ball lands first");
    // Each fake draws its own factor but shares the real ball's speed: 1.0 * 2 = 2 seconds,
    // against 0.75 * 2 = 1.5 for the real ball.
    runTo(2.f);
    expectAt(fakes.at(0), ball->getLandingPoint(2), "fake 0");
    expectAt(fakes.at(1), ball->getLandingPoint(0), "fake 1");
}

TEST_F(BallFixture, FixedThreeWaySplitFliesTheFakesFromWhereTheyAre) {
    ball_test::scriptDraws(0);
    // Placed away from kSplitStart, so that a split that moved its fakes to a start point would
    // show.
    fakes.at(0)->setPosition({60.f, 300.f});
    launch(ball, kSpeed);
    ball->flySeperate(fakes, 3);
    EXPECT_EQ(fakes.at(0)->getPosition(), eng::Vec2(60.f, 300.f));
}

// Each split starts from the order the last one left: after any whole shuffle the three-way
// split's real ball lands on whatever entry 2 then holds.
TEST_F(BallFixture, LandingOrderCarriesOverFromSplitToSplit) {
    using Split = std::function<void(BallSprite&, const BallSprite::FakeBalls&)>;
    const Split shuffling[] = {[](BallSprite& b, const auto& f) { b.flyPauseSeperate(f, 2); },
                               [](BallSprite& b, const auto& f) { b.flySeperateFake5(f, 4); },
                               [](BallSprite& b, const auto& f) { b.flySpinSeperate(f, 2); }};
    // A fixed seed keeps the shuffles the same from run to run; six rounds use each of the three
    // splits twice.
    eng::sys::seedRandom(11);
    for (int round = 0; round < 6; ++round) {
        launch(ball, 1.f);
        shuffling[round % 3](*ball, fakes);
        // Copied before the reset, which must not restore the initial order: the next split is
        // expected to start from this one.
        Order order = ball->getLandingOrder();
        Order sorted = order;
        std::sort(sorted.begin(), sorted.end());
        // A shuffle may only rearrange the points: a lost or doubled entry would send two balls to
        // one lane.
        ASSERT_EQ(sorted, (Order{0, 2, 4}));
        ball->reset();
        launch(ball, 1.f);
        ball->flySeperate(fakes, 3, kSplitStart);
        EXPECT_EQ(ball->getDestinationPoint(), ball->getLandingPoint(order[2])) << "round " << round;
        // The three-way split shuffles only the first two entries, so entry 2 comes through
        // unchanged.
        EXPECT_EQ(ball->getLandingOrder()[2], order[2]);
        ball->reset();
    }
}

TEST_F(BallFixture, PauseSplitFakesLeaveTheTableAndTheRealBallStaysPaused) {
    ball_test::scriptDraws(0);
    launch(ball, kSpeed);
    ball->flyPauseSeperate(fakes, 2);
    // Two seconds is the second bounce, frame 120, where the fakes leave the table. The real
    // ball's flag stays set even at 4 seconds, when it is gone, so after this split it doesn't
    // tell whether the ball is resting.
    runTo(2.f);
    EXPECT_TRUE(ball->getIsPause());
    EXPECT_FALSE(fakes.at(0)->getIsPause());
    runTo(4.f);
    EXPECT_TRUE(ball->getIsPause());
}

TEST_F(BallFixture, TooFewFakesFliesThoseThereAre) {
    BallSprite::FakeBalls two;
    two.pushBack(fakes.at(0));
    two.pushBack(fakes.at(1));
    launch(ball, 1.f);
    // Asks for four with two in the list: the split must log the shortfall and carry on with those
    // given, without reaching past the end.
    ball->flySeperateFake5(two, 4);
    EXPECT_TRUE(harness.logs().contains("4 fake balls asked for, 2 given"));
    EXPECT_TRUE(fakes.at(1)->isVisible());
    step(240);
    // With no fakes at all the real ball must still be able to fly; the 240 frames, 4 seconds, let
    // the actions run through.
    ball->flySeperate(BallSprite::FakeBalls{}, 3, kSplitStart);
    step(240);
}

TEST_F(BallFixture, EmptySplitsLeaveTheBallAsTheLayerSetIt) {
    launch(ball, 1.f);
    // These two calls must change nothing: the ball stays visible at the launch point, not flying,
    // and no fake appears.
    ball->flyNumber7Seperate(fakes, 2);
    ball->flySeperate5(fakes, 4);
    // One second of frames, so that an action started with a delay would have time to show itself.
    step(60);
    EXPECT_EQ(ball->getPosition(), ball_test::kLaunch);
    EXPECT_TRUE(ball->isVisible());
    EXPECT_FALSE(ball->getIsFlying());
    EXPECT_EQ(ball->getNumberOfRunningActions(), 0u);
    for (BallSprite* f : fakes) EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(recorder.reports.empty());
}

}  // namespace
