/*
 * Holds the bookkeeping shared by actions and the arithmetic that turns frame times into progress.
 * An interval action adds up dt in step and passes the resulting fraction to update, an instant
 * one goes straight to update(1), and Speed forwards its calls to an inner action with dt scaled.
 */
#include "engine/actions/Action.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace eng {

void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target = target;
    ++_runEpoch;
}

// Unlike forgetTarget, this keeps _originalTarget.
void Action::stop() {
    _target = nullptr;
    ++_runEpoch;
}

void Action::forgetTarget() {
    _target = nullptr;
    _originalTarget = nullptr;
    ++_runEpoch;
}

void Action::step(float) {}

void Action::update(float) {}

// --- ActionInterval ---------------------------------------------------------------------------

bool ActionInterval::initWithDuration(float duration) {
    if (duration < 0.f) {
        log("Action: negative duration %g taken as 0", static_cast<double>(duration));
        duration = 0.f;
    }
    _duration = duration;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0;
    _stepped = false;
}

// A duration of 0 counts as reached at once, which also spares step a division by zero.
bool ActionInterval::reachedEnd() const {
    return _duration <= 0.f || _elapsed >= static_cast<double>(_duration) - TIME_EPSILON;
}

// Without _stepped, a zero-length action would be done before its update(1) had run.
bool ActionInterval::isDone() const { return _stepped && reachedEnd(); }

void ActionInterval::step(float dt) {
    // A negative dt adds nothing, so under a negative Speed the inner action stands still instead
    // of running backwards.
    _elapsed += std::max(0.f, dt);
    _stepped = true;
    const float t = reachedEnd() ? 1.f : static_cast<float>(_elapsed / static_cast<double>(_duration));
    update(std::clamp(t, 0.f, 1.f));
}

// --- ActionInstant ----------------------------------------------------------------------------

void ActionInstant::step(float) { update(1.f); }

// --- Speed ------------------------------------------------------------------------------------

Speed* Speed::create(ActionInterval* action, float speed) { return createAutoreleased<Speed>(action, speed); }

bool Speed::init(ActionInterval* action, float speed) {
    if (!action) {
        log("Speed: null inner action");
        return false;
    }
    _inner = action;
    _speed = speed;
    return true;
}

Speed::~Speed() = default;

Speed* Speed::clone() const {
    return Speed::create(_inner->clone(), _speed);
}

bool Speed::isDone() const { return _inner->isDone(); }

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void Speed::stop() {
    _inner->stop();
    Action::stop();
}

// At speed 2, steps of 0.25 s finish a 1 s inner action in two steps.
void Speed::step(float dt) { _inner->step(dt * _speed); }

void Speed::forgetTarget() {
    _inner->forgetTarget();
    Action::forgetTarget();
}

}  // namespace eng
