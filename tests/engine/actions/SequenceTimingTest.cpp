// On which frame sequence steps and call-backs run.
#include <cmath>
#include <string>
#include <vector>

#include "ActionsFixture.h"

namespace actions_test {
namespace {

using namespace eng;

// Pins down the frame on which call-backs inside composed actions run. Each fixture test builds an
// action tree, hands it to `node`, advances frames with `step` and compares the frame numbers that
// `mark` stored, counted from 1 for the first step. With the default step of a sixtieth of a
// second, 0.1 s is 6 frames and 0.25 s is 15. The recurring rule is that time left over when one
// step ends goes to the next, so expected frames follow from the summed durations. The last test
// runs nothing and checks durations alone.
struct DelayCase {
    const char* name;
    float delay;
    float dt;
    int expectedFrame;
};

class DelayThenCallbackTest : public ActionsTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayThenCallbackTest, FiresOnTheFrameTheDelayRunsOut) {
    const DelayCase& c = GetParam();
    std::vector<int> fired;
    node->runAction(Sequence::create(DelayTime::create(c.delay), mark(fired)));
    // Running five frames past the expected one lets a late or repeated call-back show up in the
    // comparison below.
    step(c.expectedFrame + 5, c.dt);
    EXPECT_EQ(fired, std::vector<int>{c.expectedFrame});
}

// 1/50 s as a float is slightly less than 0.02, so 25 of them fall just short of 0.5 s.
INSTANTIATE_TEST_SUITE_P(
    Delays, DelayThenCallbackTest,
    ::testing::Values(DelayCase{"HalfSecondAt60", 0.5f, kDt, 30}, DelayCase{"QuarterAt60", 0.25f, kDt, 15},
                      DelayCase{"OneFrame", 1.f / 60.f, kDt, 1}, DelayCase{"ZeroDelay", 0.f, kDt, 1},
                      DelayCase{"HalfSecondAt50", 0.5f, 1.f / 50.f, 25}, DelayCase{"OneSecondAt30", 1.f, 1.f / 30.f, 30},
                      DelayCase{"TenthsAt10", 0.3f, 0.1f, 3}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ActionsTest, OneStepSequenceFiresOnTheFirstActionUpdate) {
    std::vector<int> fired;
    node->runAction(Sequence::create(mark(fired)));
    // Starting an action runs nothing by itself, not even an instant step; that waits for the next
    // update.
    EXPECT_TRUE(fired.empty());
    step(3);
    EXPECT_EQ(fired, std::vector<int>{1});
}

TEST_F(ActionsTest, OvershootCarriesIntoTheNextStep) {
    // With the overshoot lost, every later step would slip by the remainder of its frame.
    std::vector<int> fired;
    // The delays end at 0.1, 0.2 and 0.45 s in total, which gives frames 6, 12 and 27.
    node->runAction(Sequence::create(DelayTime::create(0.1f), mark(fired), DelayTime::create(0.1f), mark(fired),
                                     DelayTime::create(0.25f), mark(fired)));
    step(40);
    EXPECT_EQ(fired, (std::vector<int>{6, 12, 27}));
}

TEST_F(ActionsTest, OneLongFrameRunsEveryReachedStepInOrder) {
    std::vector<std::string> order;
    node->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] { order.push_back("a"); }),
                                     MoveTo::create(0.2f, Vec2(10, 20)),
                                     CallFunc::create([&] { order.push_back("b"); }), DelayTime::create(5.f),
                                     CallFunc::create([&] { order.push_back("c"); })));
    // One frame of a full second covers the delay and the move, 0.4 s together. The remaining 0.6
    // s goes into the 5 s delay, so "c" stays pending and the sequence still counts as running.
    step(1, 1.f);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(node->getPosition(), Vec2(10, 20));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, InstantStepsReachedTogetherRunInTheSameFrame) {
    std::vector<int> fired;
    // The delay takes 3 frames. The four steps behind it have no length, so frame 3 must run them
    // all, the second mark included.
    node->runAction(Sequence::create(DelayTime::create(0.05f), mark(fired), Place::create(Vec2(3, 4)), Hide::create(),
                                     mark(fired)));
    step(2);
    EXPECT_TRUE(fired.empty());
    step(1);
    EXPECT_EQ(fired, (std::vector<int>{3, 3}));
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
    EXPECT_FALSE(node->isVisible());
}

TEST_F(ActionsTest, CallbacksAtTheSameTimeOnSeparateSequencesFireOnTheSameFrame) {
    // A flight and its separate "sound at t" sequence must agree.
    std::vector<int> motion, sound;
    // The jump must take exactly as long as the plain delay below: 0.5 s, or 30 frames, whatever
    // its height or number of jumps.
    node->runAction(Sequence::create(JumpTo::create(0.5f, Vec2(0, 100), 50.f, 2), mark(motion)));
    node->runAction(Sequence::create(DelayTime::create(0.5f), mark(sound)));
    step(40);
    EXPECT_EQ(motion, std::vector<int>{30});
    EXPECT_EQ(sound, std::vector<int>{30});
}

TEST_F(ActionsTest, SpawnEndsWithItsLongestAction) {
    std::vector<int> fired;
    node->runAction(Sequence::create(
        Spawn::create(MoveTo::create(0.1f, Vec2(50, 0)), ScaleTo::create(0.25f, 2.f)), mark(fired)));
    // At frame 6 the move is done, but the scaling is only 0.1 s into its 0.25 s. The mark must
    // therefore wait for frame 15.
    step(6);
    EXPECT_EQ(node->getPosition(), Vec2(50, 0));
    EXPECT_LT(node->getScale(), 2.f);
    step(20);
    EXPECT_EQ(node->getScale(), 2.f);
    EXPECT_EQ(fired, std::vector<int>{15});
}

TEST_F(ActionsTest, RepeatRunsItsBodyTheGivenNumberOfTimes) {
    std::vector<int> fired;
    // Three runs of 6 frames each end at frame 18. The remaining 12 frames show that no fourth run
    // starts and that the finished action leaves the node.
    node->runAction(Repeat::create(Sequence::create(DelayTime::create(0.1f), mark(fired)), 3));
    step(30);
    EXPECT_EQ(fired, (std::vector<int>{6, 12, 18}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatForeverCarriesOvershootBetweenRuns) {
    std::vector<int> fired;
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.05f), mark(fired))));
    step(12);
    EXPECT_EQ(fired, (std::vector<int>{3, 6, 9, 12}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, RepeatForeverOfAnInstantBodyRunsOncePerFrame) {
    std::vector<int> fired;
    // The body takes no time, so it never uses up a frame's time. Restarting it for as long as
    // time is left would never end; one run per frame is the limit.
    node->runAction(RepeatForever::create(Sequence::create(mark(fired))));
    step(3);
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
}

TEST_F(ActionsTest, SequenceMayEndInRepeatForever) {
    // The cut-in: a finite lead-in, then rocking without end.
    std::vector<int> fired;
    // The lead-in ends at frame 6, and the endless part counts from there, adding a mark every 6
    // frames.
    node->runAction(Sequence::create(DelayTime::create(0.1f), mark(fired),
                                     RepeatForever::create(Sequence::create(DelayTime::create(0.1f), mark(fired)))));
    step(30);
    EXPECT_EQ(fired, (std::vector<int>{6, 12, 18, 24, 30}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // One endless step makes the whole sum infinite, so callers can't treat such a duration as a
    // finite number.
    EXPECT_TRUE(std::isinf(Sequence::create(DelayTime::create(1.f), RepeatForever::create(DelayTime::create(1.f)))
                               ->getDuration()));
}

TEST_F(ActionsTest, SpeedScalesTheTimeOfItsAction) {
    std::vector<int> fired;
    // At double speed the 0.2 s delay passes in 0.1 s, on frame 6. Unscaled it would need 12
    // frames, more than the 10 stepped here.
    node->runAction(Speed::create(Sequence::create(DelayTime::create(0.2f), mark(fired)), 2.f));
    step(10);
    EXPECT_EQ(fired, std::vector<int>{6});
}

TEST(ActionDurations, AreReadableAndAddUp) {
    eng::setLogToStderr(false);
    // This test doesn't use the fixture, so it brings up its own engine before it creates any
    // action.
    eng::test::EngineHarness harness;
    // The call-back adds nothing: 0.5 + 0.25 + 0 = 0.75 s, and four repeats make 3 s.
    auto* seq = Sequence::create(DelayTime::create(0.5f), MoveBy::create(0.25f, Vec2(1, 1)), CallFunc::create([] {}));
    EXPECT_FLOAT_EQ(seq->getDuration(), 0.75f);
    EXPECT_FLOAT_EQ(Repeat::create(seq, 4)->getDuration(), 3.f);
    EXPECT_FLOAT_EQ(Spawn::create(DelayTime::create(0.2f), DelayTime::create(0.7f))->getDuration(), 0.7f);
    EXPECT_FLOAT_EQ(EaseExponentialIn::create(MoveTo::create(0.45f, Vec2()))->getDuration(), 0.45f);
    EXPECT_FLOAT_EQ(seq->clone()->getDuration(), 0.75f);
    // The same two action objects go into several composites below, none of which is run. The
    // zero-length call-back still counts as one of the two steps.
    const std::vector<FiniteTimeAction*> steps{DelayTime::create(0.25f), CallFunc::create([] {})};
    EXPECT_FLOAT_EQ(Sequence::create(steps)->getDuration(), 0.25f);
    EXPECT_EQ(Sequence::create(steps)->getActions().size(), 2u);
    EXPECT_FLOAT_EQ(Spawn::create(steps)->getDuration(), 0.25f);
}

}  // namespace
}  // namespace actions_test
