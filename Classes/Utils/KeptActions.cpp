/*
 * Restarts kept actions, or runs a copy or a fresh sequence while the kept one is busy. TimedStep
 * holds on to the delay inside its sequence, so each run can set a new length.
 */
#include "Utils/KeptActions.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/Node.h"

void runKept(eng::Node& node, eng::Action* action) {
    if (!action) return;
    node.runAction(action->isRunning() ? action->clone() : action);
}

// Members are built in declaration order, so _sequence can use _step and _delay.
TimedStep::TimedStep(std::function<void()> step)
    : _step(std::move(step)),
      _delay(eng::DelayTime::create(0.f)),
      _sequence(eng::Sequence::create(_delay.get(), eng::CallFunc::create(_step))) {}

TimedStep::~TimedStep() = default;

void TimedStep::runAfter(eng::Node& node, float seconds) {
    // A running sequence still uses _delay, so its length is left alone and a separate sequence is
    // built.
    if (!_sequence || _sequence->isRunning()) {
        node.runAction(eng::Sequence::create(eng::DelayTime::create(seconds), eng::CallFunc::create(_step)));
        return;
    }
    // The sequence reads its delay's new length when it starts.
    _delay->setDuration(seconds);
    node.runAction(_sequence.get());
}
