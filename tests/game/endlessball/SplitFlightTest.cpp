// The split flights: the real ball and its fake balls each land on their point and leave on the
// frames the fixed durations give, fakes start where the flight says, the landing order is used
// and kept, and short fake arrays or a fourth fake stay in range.
#include <functional>

#include "BallFixture.h"

namespace endlessball {
namespace {

using eng::Vec2;
// Case names, not byte dumps, in the listed test names.
using endlessball::PrintTo;

// Gives a test one real ball placed for flight and six hidden, half-transparent fakes. Six is more
// than the launches below use, so tests can also check that the spare ones stay parked.
class SplitFixture : public BallFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the balls are added to its scene.
        BallFixture::SetUp();
        real = makeBall(5);
        ASSERT_NE(real, nullptr);
        for (int i = 0; i < 6; ++i) {
            BallSpriteEndless* fake = BallSpriteEndless::create(kOpponent, kHitLine, kPlayer);
            ASSERT_NE(fake, nullptr);
            fake->setVisible(false);
            fake->setOpacity(128);
            scene->addChild(fake, 17);
            // One z-order below the ball, so a shadow is drawn under it.
            scene->addChild(fake->getShadow(), 16);
            fakes.pushBack(fake);
        }
        placeForFlight(real);
    }

    BallSpriteEndless* real = nullptr;
    BallSpriteEndless::FakeBalls fakes;
};

// One ball's way: the point it lands on and when, the side its exit leg takes and when it ends.
struct BallPath {
    // Index of a landing point, 0 to 4, as `getLandingPoint` takes it.
    int landing;
    int landFrame;
    // Usually the same as `landing`. They differ for a real ball that lands on the middle point 2
    // after a spin: it leaves towards 4 or towards 0, depending on the first draw.
    int side;
    int exitFrame;
    bool resetAtExit = false;  // hidden and parked from the exit frame on
};

struct SplitCase {
    const char* name;
    std::function<void(BallSpriteEndless*, const BallSpriteEndless::FakeBalls&)> launch;
    std::vector<std::uint32_t> draws;
    bool fakesPlaced;            // fakes start on the real ball rather than where they stood
    std::vector<BallPath> paths;  // the real ball, then fakes 0, 1, ...
    // Bounces of the whole split, not of one ball. The list keeps duplicates, so {130, 130} means
    // two bounces in the same frame, while {50} with three balls means that a single bounce was
    // reported.
    std::vector<int> bounceFrames;
};

class SplitFlightTest : public SplitFixture, public ::testing::WithParamInterface<SplitCase> {};

// Launches one case, then notes for each listed ball the first frame on which it touches its
// landing point and the first on which it has left, and compares both with the case once the clock
// has run out.
TEST_P(SplitFlightTest, EveryBallLandsAndLeavesOnItsFrames) {
    const SplitCase& c = GetParam();
    draws.assign(c.draws.begin(), c.draws.end());
    // Measured once before the launch, so a change of size during the flight cannot shift the
    // expected exit points.
    const float height = real->getBoundingBox().size.height;
    std::vector<BallSpriteEndless*> balls{real};
    // Entry i of `balls` matches entry i of `paths`, which makes fake i - 1 the owner of path i.
    // The later loops rely on this pairing.
    for (std::size_t i = 1; i < c.paths.size(); ++i) balls.push_back(fakes.at(i - 1));

    startClock();
    c.launch(real, fakes);
    EXPECT_TRUE(real->getIsFlying());
    EXPECT_TRUE(samePoint(real->getDestinationPoint(), real->getLandingPoint(c.paths[0].landing)));
    for (std::size_t i = 1; i < balls.size(); ++i) {
        EXPECT_TRUE(balls[i]->isVisible()) << "fake " << i - 1;
        const Vec2 start = c.fakesPlaced ? real->getPosition() : balls[i]->getOriginalPosition();
        EXPECT_TRUE(samePoint(balls[i]->getPosition(), start)) << "fake " << i - 1;
    }
    // Fakes past those asked for stay parked.
    for (std::size_t i = balls.size() - 1; i < fakes.size(); ++i) EXPECT_FALSE(fakes.at(i)->isVisible());

    // -1 means not seen yet. A frame is stored just once, so passing the point again does not
    // overwrite it, and a ball that never arrives fails with -1 against the expected frame.
    std::vector<int> landed(balls.size(), -1);
    std::vector<int> exited(balls.size(), -1);
    int last = 0;
    for (const BallPath& p : c.paths) last = std::max(last, p.exitFrame);
    // Runs 20 frames past the last exit, to frame 170 when that is 150, so a late extra bounce or
    // a real ball that hides after leaving still shows up.
    while (frame < last + 20) {
        stepFrame();
        for (std::size_t i = 0; i < balls.size(); ++i) {
            const BallPath& p = c.paths[i];
            // The real ball supplies the landing points for the fakes too.
            const Vec2 point = real->getLandingPoint(p.landing);
            if (landed[i] < 0 && samePoint(balls[i]->getPosition(), point)) landed[i] = frame;
            // A ball that is reset goes back to its home position as it ends, so its exit point
            // cannot be relied on and its disappearance is used instead. This works because the
            // fakes were checked to be visible right after the launch.
            const bool gone = p.resetAtExit ? !balls[i]->isVisible()
                                            : samePoint(balls[i]->getPosition(), exitEnd(point, p.side, height));
            if (exited[i] < 0 && gone) exited[i] = frame;
        }
    }
    for (std::size_t i = 0; i < balls.size(); ++i) {
        const std::string who = i == 0 ? "real ball" : "fake " + std::to_string(i - 1);
        EXPECT_EQ(landed[i], c.paths[i].landFrame) << who;
        EXPECT_EQ(exited[i], c.paths[i].exitFrame) << who;
        if (c.paths[i].resetAtExit) {
            EXPECT_TRUE(samePoint(balls[i]->getPosition(), balls[i]->getOriginalPosition())) << who;
            EXPECT_FLOAT_EQ(balls[i]->getScale(), 0.4f) << who;
        }
        // After the split the fakes carry neither the flying flag nor an ID other than 0.
        if (i > 0) {
            EXPECT_FALSE(balls[i]->getIsFlying()) << who;
            EXPECT_EQ(balls[i]->getID(), 0) << who;
        }
    }
    EXPECT_TRUE(real->isVisible());
    EXPECT_EQ(boundFrames, c.bounceFrames);
}

using Fakes = BallSpriteEndless::FakeBalls;

// A path reads landing point, landing frame, exit side, exit frame. A frame is a hundredth of a
// second, and in all these cases the exit comes 50 frames after the landing. In
// SeperateTwoOnTheMirrorPoint the real ball lands on 1 and both fakes on 4 - 1 = 3. In
// SeperateFake5RealLast the fakes land 20 frames apart, on 170, 190, 210 and 230, and the real
// ball follows on 250, with a bounce at each landing.
INSTANTIATE_TEST_SUITE_P(
    Splits, SplitFlightTest,
    ::testing::Values(
        SplitCase{"SeperateTwoOnTheMirrorPoint", [](auto* b, const Fakes& f) { b->flySeperate(f, 2); }, {0}, false,
                  {{1, 100, 1, 150}, {3, 100, 3, 150, true}, {3, 100, 3, 150, true}}, {50}},
        SplitCase{"SeperateThreeUnshuffled", [](auto* b, const Fakes& f) { b->flySeperate(f, 3); }, {0}, false,
                  {{4, 100, 4, 150}, {0, 100, 0, 150, true}, {2, 100, 2, 150, true}}, {50}},
        SplitCase{"SeperateThreeSwapped", [](auto* b, const Fakes& f) { b->flySeperate(f, 3); }, {1}, false,
                  {{4, 100, 4, 150}, {2, 100, 2, 150, true}, {0, 100, 0, 150, true}}, {50}},
        SplitCase{"PauseSeperateOneBallPerPoint", [](auto* b, const Fakes& f) { b->flyPauseSeperate(f, 2); }, {0, 0},
                  true, {{0, 150, 0, 200}, {2, 150, 2, 200}, {4, 150, 4, 200}}, {50}},
        SplitCase{"BackSpinSeperateRealLeft", [](auto* b, const Fakes& f) { b->flyBackSpinSeperate(f, 1); },
                  {0, 1, 2}, true, {{1, 130, 1, 180}, {4, 130, 4, 180}}, {80}},
        SplitCase{"BackSpinSeperateRealRight", [](auto* b, const Fakes& f) { b->flyBackSpinSeperate(f, 1); },
                  {1, 0, 0}, true, {{2, 130, 2, 180}, {0, 130, 0, 180}}, {80}},
        SplitCase{"ZigZagSeperateOppositeCorners", [](auto* b, const Fakes& f) { b->flyZigZagSeperate(f, 1); },
                  {1, 1}, true, {{4, 160, 4, 210}, {0, 160, 0, 210}}, {130, 130}},
        SplitCase{"SeperateFake5RealLast", [](auto* b, const Fakes& f) { b->flySeperateFake5(f, 4); }, {0, 0}, true,
                  {{0, 250, 0, 300}, {2, 170, 2, 220}, {4, 190, 4, 240}, {0, 210, 0, 260}, {4, 230, 4, 280}},
                  {170, 190, 210, 230, 250}},
        SplitCase{"SpinSeperateRealOnTheMiddle", [](auto* b, const Fakes& f) { b->flySpinSeperate(f, 2); },
                  {0, 1, 0}, true, {{2, 200, 4, 250}, {4, 200, 4, 250}, {0, 200, 0, 250}}, {150}},
        SplitCase{"SpinSeperateFakeOnTheMiddle", [](auto* b, const Fakes& f) { b->flySpinSeperate(f, 2); },
                  {0, 2, 0}, true, {{4, 200, 4, 250}, {2, 200, 2, 250}, {0, 200, 0, 250}}, {150}},
        SplitCase{"SpinSeperateFromTheRight", [](auto* b, const Fakes& f) { b->flySpinSeperate(f, 2); },
                  {1, 1, 0}, true, {{2, 200, 0, 250}, {4, 200, 4, 250}, {0, 200, 0, 250}}, {150}},
        SplitCase{"SeperateTwiceLeftPair", [](auto* b, const Fakes& f) { b->flySeperateTwice(f, 3); }, {0, 1}, true,
                  {{2, 150, 2, 200}, {0, 150, 0, 200}, {2, 150, 2, 200}, {4, 150, 4, 200}}, {50}},
        SplitCase{"SeperateTwiceRightPair", [](auto* b, const Fakes& f) { b->flySeperateTwice(f, 3); }, {1, 1},
                  true, {{4, 150, 4, 200}, {2, 150, 2, 200}, {0, 150, 0, 200}, {2, 150, 2, 200}}, {50}},
        SplitCase{"SeperateTwiceFourthFakeFollowsTheThird",
                  [](auto* b, const Fakes& f) { b->flySeperateTwice(f, 4); }, {0, 0}, true,
                  {{0, 150, 0, 200}, {2, 150, 2, 200}, {2, 150, 2, 200}, {4, 150, 4, 200}, {4, 150, 4, 200}},
                  {50}}),
    CaseName());

class SplitTest : public SplitFixture {};

TEST_F(SplitTest, SeperateLogsItsFakeCount) {
    real->flySeperate(fakes, 3);
    EXPECT_TRUE(harness.logs().contains("Fake balls : 3"));
}

// The landing order is state kept on the ball. Entry 2 is the real ball's point, and entries 0 and
// 1 are those of the first two fakes. On a fresh ball `flySeperate` with three fakes and a draw of
// 0 lands the real ball on 4; here the earlier split has left 2, 4, 0, so it lands on 0.
TEST_F(SplitTest, LandingOrderCarriesOverFromOneSplitToTheNext) {
    draws = {0, 0};
    real->flyPauseSeperate(fakes, 2);
    EXPECT_EQ(real->getLandingOrder(), (std::array<int, 3>{2, 4, 0}));
    // Ends the first flight and puts the ball back for the second. Neither call may touch the
    // landing order, or the carry-over would be lost.
    real->normal();
    placeForFlight(real);
    draws = {0};
    real->flySeperate(fakes, 3);  // keeps entry 2: lands on 0, not on 4
    EXPECT_EQ(real->getDestinationPoint().x, real->getLandingPoint(0).x);
    EXPECT_EQ(real->getLandingOrder(), (std::array<int, 3>{2, 4, 0}));
}

TEST_F(SplitTest, OnlyTheRealBallPausesWhileTheyHover) {
    draws = {0, 0};
    real->flyPauseSeperate(fakes, 2);
    const Vec2 p2 = real->getLandingPoint(2);
    // Frame 75 falls in the hover, between the bounce on 50 and the landing on 150. All three
    // balls hang 150 above point 2, yet just the real one reports the pause, and by frame 100 its
    // flag is cleared again.
    stepFrames(75);
    EXPECT_TRUE(real->getIsPause());
    for (std::size_t i = 0; i < 3; ++i) {
        BallSpriteEndless* b = i == 0 ? real : fakes.at(i - 1);
        EXPECT_TRUE(samePoint(b->getPosition(), {p2.x, p2.y + 150.f})) << i;
        if (i > 0) {
            EXPECT_FALSE(b->getIsPause()) << i;
        }
    }
    stepFrames(25);
    EXPECT_FALSE(real->getIsPause());
}

// The lane a fake hangs over at the top is not the point it lands on: with these draws fake 0 is
// over point 0 at frame 100 but comes down on point 2.
TEST_F(SplitTest, SeperateFake5FansTheFakesOverTheOtherFourLanes) {
    draws = {0, 0};
    real->flySeperateFake5(fakes, 4);
    stepFrames(100);
    const float apex = real->getLandingPoint(2).y + 200.f;
    EXPECT_TRUE(samePoint(real->getPosition(), {real->getLandingPoint(2).x, apex}));
    // Lane 2 is left out because the real ball hangs there.
    const int lanes[] = {0, 1, 3, 4};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(samePoint(fakes.at(i)->getPosition(), {real->getLandingPoint(lanes[i]).x, apex})) << i;
}

TEST_F(SplitTest, ZigZagSeperateFakeMirrorsTheRealBall) {
    draws = {1, 1};  // real zigzag starts to the left
    const Vec2 start = real->getPosition();
    real->flyZigZagSeperate(fakes, 1);
    BallSpriteEndless* fake = fakes.at(0);
    while (frame < 100) {
        stepFrame();
        // Offsets from the common start, so that mirroring means opposite x and equal y.
        const Vec2 r = real->getPosition() - start;
        const Vec2 f = fake->getPosition() - start;
        ASSERT_NEAR(r.x, -f.x, kEps) << "frame " << frame;
        ASSERT_NEAR(r.y, f.y, kEps) << "frame " << frame;
        // Pins the actual movement: the real ball is 60 to the left and the fake therefore 60 to
        // the right. Two balls that never moved would pass the mirror checks alone.
        if (frame == 20) {
            EXPECT_TRUE(samePoint(r, {-60.f, 0.f}));
        }
    }
}

TEST_F(SplitTest, EmptySplitsLeaveEverythingWhereItIs) {
    const Vec2 at = real->getPosition();
    real->flyNumber7Seperate(fakes, 2);
    real->flySeperate5(fakes, 4);
    stepFrames(50);
    EXPECT_TRUE(samePoint(real->getPosition(), at));
    EXPECT_FALSE(real->getIsFlying());
    // No running action means that nothing was even queued, which an unchanged position alone
    // would not prove.
    EXPECT_EQ(real->getNumberOfRunningActions(), 0u);
    for (BallSpriteEndless* fake : fakes) EXPECT_FALSE(fake->isVisible());
}

// A split flies no more fakes than the array holds and logs the shortfall instead of reading past
// the end.
TEST_F(SplitTest, ShortFakeArraysFlyTheFakesThereAre) {
    BallSpriteEndless::FakeBalls two;
    two.pushBack(fakes.at(0));
    two.pushBack(fakes.at(1));
    draws = {0, 0};
    real->flySeperateFake5(two, 4);
    EXPECT_TRUE(harness.logs().contains("asked for 4 fake balls, flying 2"));
    // The real ball still lands last: after the two fakes' 1.7 s and 1.9 s.
    int realLanded = -1;
    while (frame < 260) {
        stepFrame();
        if (realLanded < 0 && samePoint(real->getPosition(), real->getDestinationPoint())) realLanded = frame;
    }
    // The real ball's landing follows the fakes that fly, not the number asked for: 170 + 2 * 20 =
    // 210, where four fakes would give 250.
    EXPECT_EQ(realLanded, 210);
    EXPECT_EQ(boundFrames, (std::vector<int>{170, 190, 210}));
    EXPECT_FALSE(fakes.at(2)->isVisible());

    // By frame 260 the first flight is over, its exit ending 50 frames after 210. A split with an
    // empty array must still launch without reaching for a fake.
    BallSpriteEndless::FakeBalls none;
    real->flySeperate(none, 2);
    // Six fakes are at hand here, so the cut from 5 to 3 is the flight's own limit and not the
    // size of the array.
    real->flyPauseSeperate(fakes, 5);
    EXPECT_TRUE(harness.logs().contains("flyPauseSeperate asked for 5 fake balls, flying 3"));
}

}  // namespace
}  // namespace endlessball
