#pragma once
// Actions an actor runs again and again, built once and restarted: a pose's loop, a stroke with
// what follows it, a timed step. Restarting a kept action allocates nothing, so the frames between
// shots stay free of allocations. A kept action that still runs (a step that queues itself again)
// is run as a copy instead, so no run is ever refused.
#include <functional>

#include "engine/base/Ref.h"

namespace eng {
class Action;
class DelayTime;
class Node;
class Sequence;
}  // namespace eng

// Runs `action` on `node`: the action itself when it is free, else a copy of it.
void runKept(eng::Node& node, eng::Action* action);

// A call-back some seconds after it is run, with the delay chosen at each run.
class TimedStep {
public:
    // `step` runs on the node the step is run on; it must not outlive what it captures.
    explicit TimedStep(std::function<void()> step);
    ~TimedStep();
    TimedStep(const TimedStep&) = delete;
    TimedStep& operator=(const TimedStep&) = delete;

    // Runs the step on `node` `seconds` from now.
    void runAfter(eng::Node& node, float seconds);

private:
    std::function<void()> _step;
    eng::RefPtr<eng::DelayTime> _delay;
    eng::RefPtr<eng::Sequence> _sequence;
};
