#pragma once
// Base of every action. An action is started on a target, stepped by the action manager with the
// frame's dt, and stopped; finite-time actions map elapsed time onto update(t) with t in [0, 1].
//
// Timing, as the action manager drives it:
// - An action is started (startWithTarget) on its first step, not when it is added, so positions,
//   scales and opacities are read when it begins to run. The first step happens in the next
//   action pass after the action was added, and that pass is a later frame when the action was
//   added during an action pass (from a call-back, say).
// - An interval action's elapsed time is 0 at the start and every step adds dt before the
//   action is updated, so a 0.5 s delay at 60 fps runs out on its 30th step. Elapsed time that
//   comes within 10 microseconds of the duration counts as the end (sums of float dt drift).
// - A sequence passes the time left over at the end of one step to the next step in the same
//   frame, and instant steps run as soon as they are reached: a call-back after a delay fires on
//   the frame the delay runs out.
// - A finished action is updated with t = 1 (absolute motions land exactly on their target), then
//   stopped and removed. A removed action is stopped too, and nothing of it runs afterwards.
// - Starting an action resets its progress, so one retained action can be run again and again
//   (not twice at the same time), allocating nothing.
#include <cstdint>

#include "engine/base/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr std::uint32_t INVALID_TAG = 0xFFFFFFFFu;

    [[nodiscard]] virtual Action* clone() const = 0;
    [[nodiscard]] virtual bool isDone() const { return true; }
    // Resets the action's own progress, so a retained action can be run again.
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual void step(float dt);
    virtual void update(float t);
    // Drops the target without touching it (its node is being destroyed), in this action and any
    // it runs, so that a retained action can still be stopped or run elsewhere.
    virtual void forgetTarget();

    [[nodiscard]] Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    [[nodiscard]] Node* getOriginalTarget() const { return _originalTarget; }
    [[nodiscard]] std::uint32_t getTag() const { return _tag; }
    void setTag(std::uint32_t tag) { _tag = tag; }
    // Held by an action manager: run on a node and not yet finished or removed. Running it again
    // before then is refused, so a retained action that may still run is run as a clone instead.
    [[nodiscard]] bool isRunning() const { return _managed; }

protected:
    Action() = default;
    // Changes on every start and stop: a composite that calls into a child compares it before and
    // after, so that a child's call-back which stops (or restarts) the composite ends its step.
    [[nodiscard]] std::uint32_t runEpoch() const { return _runEpoch; }

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    std::uint32_t _tag = INVALID_TAG;

private:
    friend class ActionManager;
    std::uint32_t _runEpoch = 0;
    bool _managed = false;  // held by an action manager as one of a node's actions
};

class FiniteTimeAction : public Action {
public:
    // Seconds; a repeat-forever reports infinity.
    [[nodiscard]] float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    [[nodiscard]] FiniteTimeAction* clone() const override = 0;

protected:
    float _duration = 0.f;
};

// An action that runs over time: update(t) receives elapsed / duration, clamped to [0, 1].
// A zero duration finishes on the first step with update(1).
class ActionInterval : public FiniteTimeAction {
public:
    // Elapsed time within 10 microseconds of the end counts as the end.
    static constexpr double TIME_EPSILON = 1e-5;

    [[nodiscard]] ActionInterval* clone() const override = 0;
    [[nodiscard]] bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    [[nodiscard]] double getElapsed() const { return _elapsed; }

protected:
    // Negative durations are logged and taken as 0.
    bool initWithDuration(float duration);
    // True once the elapsed time reaches the duration.
    [[nodiscard]] bool reachedEnd() const;

    double _elapsed = 0.0;
    bool _stepped = false;
};

// An action without duration: the step that reaches it runs update(1) once.
class ActionInstant : public FiniteTimeAction {
public:
    [[nodiscard]] ActionInstant* clone() const override = 0;
    [[nodiscard]] bool isDone() const override { return true; }
    void step(float dt) override;
};

// Runs an interval action faster or slower: each step passes dt x speed to it.
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);
    bool init(ActionInterval* action, float speed);
    ~Speed() override;

    [[nodiscard]] Speed* clone() const override;
    [[nodiscard]] bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void forgetTarget() override;

    [[nodiscard]] float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    [[nodiscard]] ActionInterval* getInnerAction() const { return _inner.get(); }

private:
    RefPtr<ActionInterval> _inner;
    float _speed = 1.f;
};

}  // namespace eng
