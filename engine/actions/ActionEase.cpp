/*
 * Bends the timing of another interval action: the wrapper passes its progress through a curve and
 * hands the result to the inner action, which does the visible work. Starting, stopping and
 * forgetting the target are forwarded, so the inner action goes through the same run as its
 * wrapper. The curves depend on progress alone, apart from a rate or period fixed at creation.
 * Some leave the range 0 to 1 on the way, so an inner action can receive progress below 0 or above
 * 1.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>
#include <numbers>

#include "engine/base/Log.h"

namespace eng {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBackOvershoot = 1.70158f;

// Gives 2^-10, about 0.001, at 0, and its mirror below gives about 0.999 at 1; ActionEase::update
// covers both gaps by not calling the curve at the ends.
float exponentialIn(float t) { return std::exp2(10.f * (t - 1.f)); }
float exponentialOut(float t) { return 1.f - std::exp2(-10.f * t); }

// Four pieces of one parabola, each shifted to its own low point. As 7.5625 is 2.75 squared,
// neighbouring pieces meet at 1: at 1 / 2.75 the first gives 1 and the second 0.25 + 0.75. For t =
// 0.5 the second piece applies: t becomes about -0.045 and the result about 0.766.
float bounceOut(float t) {
    if (t < 1.f / 2.75f) return 7.5625f * t * t;
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

}  // namespace

ActionEase::~ActionEase() = default;

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) {
        log("ActionEase: null inner action");
        return false;
    }
    // An endless action has no finite length to measure progress against, so there is nothing for
    // a curve to bend.
    if (std::isinf(action->getDuration())) {
        log("ActionEase: cannot ease a repeat-forever");
        return false;
    }
    _inner = action;
    _duration = action->getDuration();
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

void ActionEase::forgetTarget() {
    _inner->forgetTarget();
    ActionInterval::forgetTarget();
}

void ActionEase::update(float t) {
    // The ends are pinned so that the wrapped action starts and lands exactly.
    _inner->update(t <= 0.f ? 0.f : t >= 1.f ? 1.f : ease(t));
}

bool EaseRateAction::init(ActionInterval* action, float rate) {
    _rate = rate;
    return initWithAction(action);
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) { return createAutoreleased<EaseIn>(action, rate); }
// The inner action is cloned too, since it holds the state of its own run and must not be shared
// by two wrappers.
EaseIn* EaseIn::clone() const { return EaseIn::create(_inner->clone(), _rate); }
float EaseIn::ease(float t) const { return std::pow(t, _rate); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) { return createAutoreleased<EaseOut>(action, rate); }
EaseOut* EaseOut::clone() const { return EaseOut::create(_inner->clone(), _rate); }
float EaseOut::ease(float t) const { return std::pow(t, 1.f / _rate); }

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) { return createAutoreleased<EaseInOut>(action, rate); }
EaseInOut* EaseInOut::clone() const { return EaseInOut::create(_inner->clone(), _rate); }
float EaseInOut::ease(float t) const {
    // Doubling t gives each half its own run from 0 to 1. With rate 2, 0.25 yields 0.125 and 0.75
    // yields 1 - 0.5 * 0.25 = 0.875.
    t *= 2.f;
    if (t < 1.f) return 0.5f * std::pow(t, _rate);
    return 1.f - 0.5f * std::pow(2.f - t, _rate);
}

EaseExponentialIn* EaseExponentialIn::create(ActionInterval* action) {
    return createAutoreleased<EaseExponentialIn>(action);
}
EaseExponentialIn* EaseExponentialIn::clone() const { return EaseExponentialIn::create(_inner->clone()); }
float EaseExponentialIn::ease(float t) const { return exponentialIn(t); }

EaseExponentialOut* EaseExponentialOut::create(ActionInterval* action) {
    return createAutoreleased<EaseExponentialOut>(action);
}
EaseExponentialOut* EaseExponentialOut::clone() const { return EaseExponentialOut::create(_inner->clone()); }
float EaseExponentialOut::ease(float t) const { return exponentialOut(t); }

EaseExponentialInOut* EaseExponentialInOut::create(ActionInterval* action) {
    return createAutoreleased<EaseExponentialInOut>(action);
}
EaseExponentialInOut* EaseExponentialInOut::clone() const { return EaseExponentialInOut::create(_inner->clone()); }
float EaseExponentialInOut::ease(float t) const {
    return t < 0.5f ? 0.5f * exponentialIn(2.f * t) : 0.5f + 0.5f * exponentialOut(2.f * t - 1.f);
}

EaseSineIn* EaseSineIn::create(ActionInterval* action) { return createAutoreleased<EaseSineIn>(action); }
EaseSineIn* EaseSineIn::clone() const { return EaseSineIn::create(_inner->clone()); }
float EaseSineIn::ease(float t) const { return 1.f - std::cos(t * kPi / 2.f); }

EaseSineOut* EaseSineOut::create(ActionInterval* action) { return createAutoreleased<EaseSineOut>(action); }
EaseSineOut* EaseSineOut::clone() const { return EaseSineOut::create(_inner->clone()); }
float EaseSineOut::ease(float t) const { return std::sin(t * kPi / 2.f); }

EaseSineInOut* EaseSineInOut::create(ActionInterval* action) { return createAutoreleased<EaseSineInOut>(action); }
EaseSineInOut* EaseSineInOut::clone() const { return EaseSineInOut::create(_inner->clone()); }
float EaseSineInOut::ease(float t) const { return 0.5f * (1.f - std::cos(t * kPi)); }

EaseBackIn* EaseBackIn::create(ActionInterval* action) { return createAutoreleased<EaseBackIn>(action); }
EaseBackIn* EaseBackIn::clone() const { return EaseBackIn::create(_inner->clone()); }
// Negative while t is below 1.70158 / 2.70158, about 0.63, which is the pull back: 0.5 gives about
// -0.088.
float EaseBackIn::ease(float t) const { return t * t * ((kBackOvershoot + 1.f) * t - kBackOvershoot); }

EaseBackOut* EaseBackOut::create(ActionInterval* action) { return createAutoreleased<EaseBackOut>(action); }
EaseBackOut* EaseBackOut::clone() const { return EaseBackOut::create(_inner->clone()); }
float EaseBackOut::ease(float t) const {
    // With t moved to the range -1 to 0 this is the back-in curve turned round: 0.5 gives about
    // 1.088.
    t -= 1.f;
    return t * t * ((kBackOvershoot + 1.f) * t + kBackOvershoot) + 1.f;
}

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) { return createAutoreleased<EaseBounceOut>(action); }
EaseBounceOut* EaseBounceOut::clone() const { return EaseBounceOut::create(_inner->clone()); }
float EaseBounceOut::ease(float t) const { return bounceOut(t); }

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    return createAutoreleased<EaseElasticOut>(action, period);
}

bool EaseElasticOut::init(ActionInterval* action, float period) {
    // The period is a divisor in ease, so zero cannot be used.
    if (period <= 0.f) {
        log("EaseElasticOut: period %g taken as 0.3", static_cast<double>(period));
        period = 0.3f;
    }
    _period = period;
    return initWithAction(action);
}

EaseElasticOut* EaseElasticOut::clone() const { return EaseElasticOut::create(_inner->clone(), _period); }

float EaseElasticOut::ease(float t) const {
    // The quarter-period shift puts the sine at -1 when t is 0, so the curve starts at 0 whatever
    // the period. Near 1 the wave has shrunk to about 2^-10, and update replaces that rest by 1.
    const float shift = _period / 4.f;
    return std::exp2(-10.f * t) * std::sin((t - shift) * 2.f * kPi / _period) + 1.f;
}

}  // namespace eng
