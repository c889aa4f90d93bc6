#pragma once
// Base of every action. An action is started on a target, stepped by the action manager with the
// frame's dt, and stopped; finite-time actions map elapsed time onto update(t) with t in [0, 1].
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

    [[nodiscard]] Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    [[nodiscard]] Node* getOriginalTarget() const { return _originalTarget; }
    [[nodiscard]] std::uint32_t getTag() const { return _tag; }
    void setTag(std::uint32_t tag) { _tag = tag; }

protected:
    Action() = default;
    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    std::uint32_t _tag = INVALID_TAG;
};

class FiniteTimeAction : public Action {
public:
    [[nodiscard]] float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    [[nodiscard]] FiniteTimeAction* clone() const override = 0;

protected:
    float _duration = 0.f;
};

}  // namespace eng
