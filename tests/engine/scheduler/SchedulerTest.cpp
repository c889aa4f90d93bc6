/*
 * Checks on which frame and in which order scheduled callbacks run, by stepping one scheduler with
 * a fixed dt and comparing frame numbers or strings of letters. Within an update, queued functions
 * come first, then the update entries by priority, then the timers. An update entry belongs to a
 * target address, a timer to a target and a key, and pausing acts on the target as a whole.
 * Several tests change the schedule from inside a callback: a removal counts at once, while an
 * added entry waits for the next frame.
 */
#include "engine/scheduler/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "harness/AllocationCounter.h"

namespace eng {
namespace {

// 1/60 has no exact float value, so six of these add up to roughly, not exactly, 0.1 s. The exact
// frame numbers expected below depend on the scheduler tolerating that error.
constexpr float kDt = 1.f / 60.f;

// Steps a scheduler frame by frame and records the frames on which a timer fired.
class SchedulerTest : public ::testing::Test {
protected:
    // `frame` goes up before the update, so callbacks in the first update see frame 1.
    void run(int frames, float dt = kDt) {
        for (int i = 0; i < frames; ++i) {
            ++frame;
            scheduler.update(dt);
        }
    }
    // The callback reads `frame` when it fires, not when it is made. It refers to the list, which
    // must outlive the scheduled entry.
    Scheduler::Callback recordInto(std::vector<int>& frames) {
        return [this, &frames](float) { frames.push_back(frame); };
    }

    Scheduler scheduler;
    int frame = 0;
    int targetA = 0;  // addresses used as targets
    int targetB = 0;
};

struct TimerCase {
    const char* name;
    float interval;
    // Counts the runs after the first: 2 gives three runs in total, and 0 is a one-shot.
    unsigned repeat;
    // A delay takes the place of the first interval and is not added to it. With 0.2 s delay and
    // 0.05 s interval the first run is on frame 12 and the next on frame 15.
    float delay;
    int frames;
    // The complete list for all `frames` steps, so a run too many fails the test just like a
    // missing one.
    std::vector<int> expected;
    // Comes last with a default, so that rows at the usual frame rate can leave it out.
    float dt = kDt;
};

class TimerFiringTest : public SchedulerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerFiringTest, FiresOnExactFrames) {
    const TimerCase& c = GetParam();
    std::vector<int> fired;
    scheduler.schedule(recordInto(fired), &targetA, c.interval, c.repeat, c.delay, false, "t");
    run(c.frames, c.dt);
    EXPECT_EQ(fired, c.expected);
}

// dt is 1/60 s, so 0.1 s is six frames and 0.25 s fifteen.
INSTANTIATE_TEST_SUITE_P(
    Schedules, TimerFiringTest,
    ::testing::Values(
        TimerCase{"EveryFrame", 0.f, REPEAT_FOREVER, 0.f, 4, {1, 2, 3, 4}},
        TimerCase{"EverySixtiethIsEveryFrame", 1.f / 60.f, REPEAT_FOREVER, 0.f, 5, {1, 2, 3, 4, 5}},
        TimerCase{"Interval", 0.1f, REPEAT_FOREVER, 0.f, 20, {6, 12, 18}},
        TimerCase{"RepeatCountsExtraRuns", 0.1f, 2, 0.f, 40, {6, 12, 18}},
        TimerCase{"DelayThenInterval", 0.05f, 1, 0.2f, 40, {12, 15}},
        TimerCase{"OnceAfterDelay", 0.f, 0, 0.25f, 40, {15}},
        TimerCase{"OnceWithoutDelayIsNextFrame", 0.f, 0, 0.f, 5, {1}},
        TimerCase{"IntervalShorterThanFrameFiresOncePerFrame", 0.005f, REPEAT_FOREVER, 0.f, 3, {1, 2, 3}},
        // Frame times that sum to just under the nominal value.
        TimerCase{"LongDelay", 0.f, 0, 3.f, 200, {180}},
        TimerCase{"FiftyHertzFrames", 0.1f, REPEAT_FOREVER, 0.f, 10, {5, 10}, 1.f / 50.f},
        TimerCase{"OneSecondAtFiftyHertz", 1.f, 1, 0.f, 120, {50, 100}, 1.f / 50.f}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SchedulerTest, IntervalCallbackReceivesTimeSinceItsLastRun) {
    std::vector<float> dts;
    scheduler.schedule([&](float dt) { dts.push_back(dt); }, &targetA, 0.1f, false, "t");
    // Twelve frames give runs on frames 6 and 12. Each gets the 0.1 s since the previous run and
    // not the 1/60 s of its frame, with a tolerance because the value is a sum of floats.
    run(12);
    ASSERT_EQ(dts.size(), 2u);
    EXPECT_NEAR(dts[0], 0.1f, 1e-4f);
    EXPECT_NEAR(dts[1], 0.1f, 1e-4f);
}

TEST_F(SchedulerTest, ReschedulingAKeyReplacesItInsteadOfAddingOne) {
    std::vector<int> first, second;
    scheduler.schedule(recordInto(first), &targetA, 0.1f, false, "tick");
    run(3);
    // Frame 3 plus three frames of 0.05 s gives 6, 9 and 12. The old timer would also have fired
    // on frame 6, so the empty `first` shows that it was replaced.
    scheduler.schedule(recordInto(second), &targetA, 0.05f, false, "tick");
    run(9);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (std::vector<int>{6, 9, 12}));  // re-armed from the moment of the call
    EXPECT_TRUE(scheduler.isScheduled("tick", &targetA));
    // The same key under another target is a different timer.
    EXPECT_FALSE(scheduler.isScheduled("tick", &targetB));
}

TEST_F(SchedulerTest, PendingOneShotScheduledAgainRunsOnceFromTheNewCall) {
    std::vector<int> fired;
    scheduler.schedule(recordInto(fired), &targetA, 0.f, 0, 0.1f, false, "cheer");
    run(4);
    // Four of the six frames have passed; the count starts over, so the single run comes on frame
    // 4 + 6 = 10 and none on frame 6.
    scheduler.schedule(recordInto(fired), &targetA, 0.f, 0, 0.1f, false, "cheer");
    run(20);
    EXPECT_EQ(fired, (std::vector<int>{10}));
    // A one-shot removes itself once it has run.
    EXPECT_FALSE(scheduler.isScheduled("cheer", &targetA));
}

TEST_F(SchedulerTest, UpdateEntriesRunByPriorityThenArrivalAndOnlyOnce) {
    std::string order;
    int targets[4];
    scheduler.scheduleUpdate([&](float) { order += 'a'; }, &targets[0], 5, false);
    scheduler.scheduleUpdate([&](float) { order += 'b'; }, &targets[1], 0, false);
    scheduler.scheduleUpdate([&](float) { order += 'c'; }, &targets[2], -1, false);
    scheduler.scheduleUpdate([&](float) { order += 'd'; }, &targets[3], 0, false);
    // Unlike a timer, an update entry is not replaced: the second call for targets[1] changes
    // neither callback nor priority. Lower numbers run first, so the order is c (-1), b and d (0,
    // by arrival), a (5).
    scheduler.scheduleUpdate([&](float) { order += 'X'; }, &targets[1], -9, false);  // already scheduled
    run(1);
    EXPECT_EQ(order, "cbda");
}

TEST_F(SchedulerTest, UpdatesRunBeforeTimersWithTheFrameTime) {
    std::string order;
    float updateDt = 0.f;
    // Added before the update entry but run after it, so the order follows from the kind of entry
    // and not from arrival.
    scheduler.schedule([&](float) { order += 't'; }, &targetA, 0.f, false, "t");
    scheduler.scheduleUpdate([&](float dt) { order += 'u'; updateDt = dt; }, &targetB, 0, false);
    run(1);
    EXPECT_EQ(order, "ut");
    EXPECT_FLOAT_EQ(updateDt, kDt);
}

TEST_F(SchedulerTest, CallbackUnschedulingALaterOneStopsItThisFrame) {
    std::vector<int> b;
    // This timer was added first and runs ahead of "b", so "b" must already be skipped in the
    // first frame, not just from the second.
    scheduler.schedule([&](float) { scheduler.unschedule("b", &targetB); }, &targetA, 0.f, false, "a");
    scheduler.schedule(recordInto(b), &targetB, 0.f, false, "b");
    run(3);
    EXPECT_TRUE(b.empty());
}

TEST_F(SchedulerTest, UpdateRemovingEverythingOfATargetStopsItsTimersThisFrame) {
    std::vector<int> timer;
    int updates = 0;
    // The call also removes the entry that is running, so the scheduler has to keep this callback
    // alive until it returns.
    scheduler.scheduleUpdate([&](float) { ++updates; scheduler.unscheduleAllForTarget(&targetA); }, &targetA, 0,
                             false);
    scheduler.schedule(recordInto(timer), &targetA, 0.f, false, "t");
    run(3);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(timer.empty());
    EXPECT_FALSE(scheduler.isUpdateScheduled(&targetA));
}

TEST_F(SchedulerTest, CallbackMayUnscheduleOrReArmItself) {
    std::vector<int> selfStop, rearm;
    scheduler.schedule([&](float) { selfStop.push_back(frame); scheduler.unschedule("s", &targetA); }, &targetA,
                       0.f, false, "s");
    // Captured by reference so that it can schedule itself again under the key that is just
    // running. Each new 0.05 s delay counts from that run, giving frames 3, 6 and 9, and the third
    // run does not schedule another.
    std::function<void(float)> again = [&](float) {
        rearm.push_back(frame);
        if (rearm.size() < 3) scheduler.schedule(again, &targetB, 0.f, 0, 0.05f, false, "r");
    };
    scheduler.schedule(again, &targetB, 0.f, 0, 0.05f, false, "r");
    run(20);
    EXPECT_EQ(selfStop, (std::vector<int>{1}));
    EXPECT_EQ(rearm, (std::vector<int>{3, 6, 9}));
}

TEST_F(SchedulerTest, EntriesAddedDuringAFrameStartNextFrame) {
    std::vector<int> added;
    bool once = false;
    // Updates run before timers, so "late" is already in place when the timers of frame 1 have
    // their turn. It must still wait for frame 2.
    scheduler.scheduleUpdate(
        [&](float) {
            if (once) return;
            once = true;
            scheduler.schedule(recordInto(added), &targetB, 0.f, false, "late");
        },
        &targetA, 0, false);
    run(2);
    EXPECT_EQ(added, (std::vector<int>{2}));
}

TEST_F(SchedulerTest, PausedTargetSkipsUpdatesAndTimersAndKeepsItsProgress) {
    std::vector<int> timer;
    int updates = 0;
    scheduler.scheduleUpdate([&](float) { ++updates; }, &targetA, 0, false);
    scheduler.schedule(recordInto(timer), &targetA, 0.1f, false, "t");
    run(3);
    scheduler.pauseTarget(&targetA);
    EXPECT_TRUE(scheduler.isTargetPaused(&targetA));
    run(10);
    EXPECT_EQ(updates, 3);
    EXPECT_TRUE(timer.empty());
    // The timer stopped after three of its six frames and needs three more, so it fires on frame
    // 16. Had the pause reset it, the first run would come on frame 19.
    scheduler.resumeTarget(&targetA);
    run(3);
    EXPECT_EQ(updates, 6);
    EXPECT_EQ(timer, (std::vector<int>{16}));  // frames 1-3 and 14-16 make six
}

TEST_F(SchedulerTest, TargetScheduledPausedWaitsForResume) {
    std::vector<int> fired;
    scheduler.schedule(recordInto(fired), &targetA, 0.f, true, "t");
    // The false passed here does not lift the pause, because being paused is a state of the target
    // and not of one entry.
    scheduler.schedule(recordInto(fired), &targetA, 0.f, 0, 0.f, false, "u");  // the target stays paused
    run(2);
    EXPECT_TRUE(fired.empty());
    scheduler.resumeTarget(&targetA);
    run(1);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(SchedulerTest, QueuedFunctionFromAnotherThreadRunsOnTheMainThreadAtTheNextUpdateFirst) {
    std::string order;
    std::thread::id ranOn;
    scheduler.scheduleUpdate([&](float) { order += 'u'; }, &targetA, 0, false);
    std::thread worker([&] {
        scheduler.performFunctionInMainThread([&] {
            ranOn = std::this_thread::get_id();
            order += 'q';
            // Must not join the batch that is running, or a function that queues itself again
            // would keep the update from ever ending.
            scheduler.performFunctionInMainThread([&] { order += 'n'; });
        });
    });
    // Joining first makes sure that the function is queued before the update; the empty string
    // shows that queueing ran nothing on the worker thread.
    worker.join();
    EXPECT_EQ(order, "");
    run(1);
    EXPECT_EQ(order, "qu");
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    run(1);
    EXPECT_EQ(order, "qunu");  // queued by a queued function: the next frame
}

TEST_F(SchedulerTest, TimeScaleScalesEveryDt) {
    std::vector<int> timer;
    float updateDt = 0.f;
    scheduler.setTimeScale(2.f);
    scheduler.scheduleUpdate([&](float dt) { updateDt = dt; }, &targetA, 0, false);
    scheduler.schedule(recordInto(timer), &targetB, 0.1f, false, "t");
    run(6);
    EXPECT_FLOAT_EQ(updateDt, 2.f * kDt);
    // At scale 2 each frame counts as 1/30 s, so 0.1 s is reached after three frames instead of
    // six.
    EXPECT_EQ(timer, (std::vector<int>{3, 6}));
}

TEST_F(SchedulerTest, UnscheduleAllStopsEverything) {
    int calls = 0;
    scheduler.scheduleUpdate([&](float) { ++calls; }, &targetA, 0, false);
    scheduler.schedule([&](float) { ++calls; }, &targetB, 0.f, false, "t");
    // Called before the first update, so it also has to catch entries that have not run yet.
    scheduler.unscheduleAll();
    run(3);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(scheduler.isScheduled("t", &targetB));
}

TEST_F(SchedulerTest, InvalidSchedulesAreLoggedAndIgnored) {
    LogCapture logs;
    // Each of the four calls lacks one thing: the callback, the target, the key, and the callback
    // of an update entry. Each must log one line.
    scheduler.schedule(Scheduler::Callback{}, &targetA, 0.f, false, "t");
    scheduler.schedule([](float) {}, nullptr, 0.f, false, "t");
    scheduler.schedule([](float) {}, &targetA, 0.f, false, "");
    scheduler.scheduleUpdate(Scheduler::Callback{}, &targetA, 0, false);
    // Invoking an empty std::function throws, so this frame would fail if one of the rejected
    // callbacks had been stored.
    run(1);
    EXPECT_EQ(logs.count("Scheduler:"), 4u);
    EXPECT_FALSE(scheduler.isScheduled("t", &targetA));
    EXPECT_FALSE(scheduler.isUpdateScheduled(&targetA));
}

TEST_F(SchedulerTest, TimerReplacingItsOwnKeyWhileRunningFinishesItsCallAndTheNewOneTakesItsTurn) {
    std::string order;
    // Forty characters do not fit the small-string buffer of the common standard libraries, so the
    // captured text lies on the heap and would be freed along with the callback.
    auto replaceSelf = [&, text = std::string(40, 'x')](float) {
        order += 'a';
        // Replaces the entry whose callback is running. The old callback finishes first, the new
        // one waits for the next frame, and "b" still runs after both.
        scheduler.schedule([&](float) { order += 'A'; }, &targetA, 0.f, false, "a");
        order += text.substr(0, 1);  // the captured state is still there after the replacement
    };
    scheduler.schedule(replaceSelf, &targetA, 0.f, false, "a");
    scheduler.schedule([&](float) { order += 'b'; }, &targetB, 0.f, false, "b");
    run(1);
    EXPECT_EQ(order, "axb");
    run(1);
    EXPECT_EQ(order, "axbAb") << "the new entry keeps the key's place, ahead of b";
}

TEST_F(SchedulerTest, UpdatesAddedOrRemovedDuringAFrameTakeEffectByPriorityFromTheNext) {
    std::string order;
    int targets[3];
    bool first = true;
    scheduler.scheduleUpdate(
        [&](float) {
            order += 'm';
            if (!first) return;
            first = false;
            // Ahead of this one by priority, and one that is gone again before the frame ends.
            scheduler.scheduleUpdate([&](float) { order += 'e'; }, &targets[0], -5, false);
            scheduler.scheduleUpdate([&](float) { order += 'X'; }, &targets[1], 5, false);
            // An added entry counts as scheduled at once, although it does not run in this frame.
            EXPECT_TRUE(scheduler.isUpdateScheduled(&targets[1]));
            scheduler.unscheduleUpdate(&targets[1]);
            // This entry has priority 1 and would have run later in the same frame; removing it
            // keeps 'z' out of the string altogether.
            scheduler.unscheduleUpdate(&targets[2]);
        },
        &targetA, 0, false);
    scheduler.scheduleUpdate([&](float) { order += 'z'; }, &targets[2], 1, false);
    run(1);
    EXPECT_EQ(order, "m");
    run(1);
    // In the second frame the new entry with priority -5 runs ahead of this one, which adds "em"
    // to the earlier "m".
    EXPECT_EQ(order, "mem");
    EXPECT_FALSE(scheduler.isUpdateScheduled(&targets[1]));
    EXPECT_FALSE(scheduler.isUpdateScheduled(&targets[2]));
}

TEST_F(SchedulerTest, SteadyFramesAllocateNothing) {
    int calls = 0;
    int targets[8];
    for (int i = 0; i < 8; ++i) {
        scheduler.scheduleUpdate([&](float) { ++calls; }, &targets[i], i % 3, false);
        // The intervals go from 0 to 0.35 s, so timers fire at different rates and some frames run
        // several of them.
        scheduler.schedule([&](float) { ++calls; }, &targets[i], 0.05f * static_cast<float>(i), false, "tick");
    }
    scheduler.pauseTarget(&targets[3]);
    // Two frames to warm up, so that memory set up on first use is not counted by the scope below.
    run(2);
    eng::test::AllocationScope scope;
    run(120);
    EXPECT_EQ(scope.allocations(), 0u);
    // With targets[3] paused, seven updates run in each frame, or 840 in 120 frames. The timers
    // and the two earlier frames push the count above that, which shows that the measured frames
    // did real work.
    EXPECT_GT(calls, 120 * 7);
}

}  // namespace
}  // namespace eng
