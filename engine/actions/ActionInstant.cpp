/*
 * Instant actions that do their whole work in a single update and ignore the progress value passed
 * to it. Their duration stays 0 unless set, so a sequence finishes them at the moment it reaches
 * them and goes on to the next child in the same step. Apart from the call-backs, they do nothing
 * without a target.
 */
#include "engine/actions/ActionInstant.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

namespace eng {

CallFunc* CallFunc::create(std::function<void()> function) {
    return createAutoreleased<CallFunc>(std::move(function));
}

bool CallFunc::init(std::function<void()> function) {
    _function = std::move(function);
    return true;
}

// The function object is copied, so values it captured are separate in the clone while pointers
// and references still lead to the same objects.
CallFunc* CallFunc::clone() const { return CallFunc::create(_function); }

void CallFunc::update(float) {
    if (!_function) return;
    // The call-back may drop the last reference to this action (by stopping its sequence).
    RefPtr<CallFunc> keep(this);
    _function();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> function) {
    return createAutoreleased<CallFuncN>(std::move(function));
}

bool CallFuncN::init(std::function<void(Node*)> function) {
    _function = std::move(function);
    return true;
}

CallFuncN* CallFuncN::clone() const { return CallFuncN::create(_function); }

void CallFuncN::update(float) {
    if (!_function) return;
    RefPtr<CallFuncN> keep(this);
    // The target is handed over unchecked, so the function receives null when the action has none.
    _function(_target);
}

Show* Show::create() { return createAutoreleased<Show>(); }
Show* Show::clone() const { return Show::create(); }
void Show::update(float) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() { return createAutoreleased<Hide>(); }
Hide* Hide::clone() const { return Hide::create(); }
void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return createAutoreleased<ToggleVisibility>(); }
ToggleVisibility* ToggleVisibility::clone() const { return ToggleVisibility::create(); }
void ToggleVisibility::update(float) {
    if (_target) _target->setVisible(!_target->isVisible());
}

Place* Place::create(const Vec2& position) { return createAutoreleased<Place>(position); }

bool Place::init(const Vec2& position) {
    _position = position;
    return true;
}

Place* Place::clone() const { return Place::create(_position); }

void Place::update(float) {
    if (_target) _target->setPosition(_position);
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return createAutoreleased<RemoveSelf>(cleanup); }

bool RemoveSelf::init(bool cleanup) {
    _cleanup = cleanup;
    return true;
}

RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(_cleanup); }

// With clean-up on, this action and the sequence around it are stopped during the call below; the
// sequence notices the changed run epoch and ends its step.
void RemoveSelf::update(float) {
    if (!_target) return;
    // The manager holds the node for the rest of the step, so removal cannot free it under us.
    RefPtr<Node> keep(_target);
    _target->removeFromParentAndCleanup(_cleanup);
}

namespace {

// A null target gives null without a log line, while a node of another kind is logged. Callers
// must test the result before using it.
Sprite* spriteTarget(Node* target, const char* who) {
    if (!target) return nullptr;
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (!sprite) log("%s: the target is not a sprite (%s)", who, target->getClassName().c_str());
    return sprite;
}

}  // namespace

FlipX* FlipX::create(bool flipped) { return createAutoreleased<FlipX>(flipped); }

bool FlipX::init(bool flipped) {
    _flipped = flipped;
    return true;
}

FlipX* FlipX::clone() const { return FlipX::create(_flipped); }

// Sets the flip state rather than toggling it, so running it twice changes nothing more and FlipX
// with false undoes it.
void FlipX::update(float) {
    if (Sprite* sprite = spriteTarget(_target, "FlipX")) sprite->setFlippedX(_flipped);
}

FlipY* FlipY::create(bool flipped) { return createAutoreleased<FlipY>(flipped); }

bool FlipY::init(bool flipped) {
    _flipped = flipped;
    return true;
}

FlipY* FlipY::clone() const { return FlipY::create(_flipped); }

void FlipY::update(float) {
    if (Sprite* sprite = spriteTarget(_target, "FlipY")) sprite->setFlippedY(_flipped);
}

}  // namespace eng
