#pragma once
// Actions without duration: call-backs, visibility, placement and self-removal. Each runs once,
// in the step that reaches it.
#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace eng {

// Calls the function once when reached. The call-back may stop, reset or remove its own node:
// the manager keeps the node and the action alive until the step returns.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    bool init(std::function<void()> function);
    [[nodiscard]] CallFunc* clone() const override;
    void update(float t) override;

private:
    std::function<void()> _function;
};

// As CallFunc, passing the target node.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    bool init(std::function<void(Node*)> function);
    [[nodiscard]] CallFuncN* clone() const override;
    void update(float t) override;

private:
    std::function<void(Node*)> _function;
};

class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    [[nodiscard]] Show* clone() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    [[nodiscard]] Hide* clone() const override;
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    bool init() { return true; }
    [[nodiscard]] ToggleVisibility* clone() const override;
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    bool init(const Vec2& position);
    [[nodiscard]] Place* clone() const override;
    void update(float t) override;

private:
    Vec2 _position;
};

// Removes the target from its parent (with clean-up, unless told otherwise). Nothing after it in
// the same sequence runs when clean-up is on, since clean-up stops the node's actions.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    bool init(bool cleanup);
    [[nodiscard]] RemoveSelf* clone() const override;
    void update(float t) override;

private:
    bool _cleanup = true;
};

// Flip a Sprite target's picture (other nodes: a log line, then nothing).
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flipped);
    bool init(bool flipped);
    [[nodiscard]] FlipX* clone() const override;
    void update(float t) override;

private:
    bool _flipped = false;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool flipped);
    bool init(bool flipped);
    [[nodiscard]] FlipY* clone() const override;
    void update(float t) override;

private:
    bool _flipped = false;
};

}  // namespace eng
