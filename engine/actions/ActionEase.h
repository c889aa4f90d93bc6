#pragma once
// Wrappers that reshape the progress of an interval action. Every curve maps 0 to 0 and 1 to 1
// exactly, so an eased motion still ends on its target; some overshoot in between.
#include "engine/actions/Action.h"

namespace eng {

class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void forgetTarget() override;
    [[nodiscard]] ActionInterval* getInnerAction() const { return _inner.get(); }
    // The curve itself, for t strictly inside (0, 1).
    [[nodiscard]] virtual float ease(float t) const = 0;

protected:
    bool initWithAction(ActionInterval* action);

    RefPtr<ActionInterval> _inner;
};

// Curves with a rate parameter: t^rate, t^(1/rate) and the in-out blend of the two.
class EaseRateAction : public ActionEase {
public:
    bool init(ActionInterval* action, float rate);
    [[nodiscard]] float getRate() const { return _rate; }

protected:
    float _rate = 2.f;
};

// t^rate.
class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    [[nodiscard]] EaseIn* clone() const override;
    [[nodiscard]] float ease(float t) const override;
};

// t^(1/rate).
class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    [[nodiscard]] EaseOut* clone() const override;
    [[nodiscard]] float ease(float t) const override;
};

// t^rate on the first half, mirrored on the second.
class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    [[nodiscard]] EaseInOut* clone() const override;
    [[nodiscard]] float ease(float t) const override;
};

class EaseSimple : public ActionEase {
public:
    bool init(ActionInterval* action) { return initWithAction(action); }
};

// 2^(10 (t - 1)).
class EaseExponentialIn : public EaseSimple {
public:
    static EaseExponentialIn* create(ActionInterval* action);
    [[nodiscard]] EaseExponentialIn* clone() const override;
    [[nodiscard]] float ease(float t) const override;
};

// 1 - 2^(-10 t).
class EaseExponentialOut : public EaseSimple {
public:
    static EaseExponentialOut* create(ActionInterval* action);
    [[nodiscard]] EaseExponentialOut* clone() const override;
    [[nodiscard]] float ease(float t) const override;
};

// Exponential in, then out.
class EaseExponentialInOut : public EaseSimple {
public:
    static EaseExponentialInOut* create(ActionInterval* action);
    [[nodiscard]] EaseExponentialInOut* clone() const override;
    [[nodiscard]] float ease(float t) const override;
};

// 1 - cos(t pi / 2).
class EaseSineIn : public EaseSimple {
public:
    static EaseSineIn* create(ActionInterval* action);
    [[nodiscard]] EaseSineIn* clone() const override;
    [[nodiscard]] float ease(float t) const override;
};

// sin(t pi / 2).
class EaseSineOut : public EaseSimple {
public:
    static EaseSineOut* create(ActionInterval* action);
    [[nodiscard]] EaseSineOut* clone() const override;
    [[nodiscard]] float ease(float t) const override;
};

// (1 - cos(t pi)) / 2.
class EaseSineInOut : public EaseSimple {
public:
    static EaseSineInOut* create(ActionInterval* action);
    [[nodiscard]] EaseSineInOut* clone() const override;
    [[nodiscard]] float ease(float t) const override;
};

// Pulls back a little before moving.
class EaseBackIn : public EaseSimple {
public:
    static EaseBackIn* create(ActionInterval* action);
    [[nodiscard]] EaseBackIn* clone() const override;
    [[nodiscard]] float ease(float t) const override;
};

// Overshoots a little, then settles.
class EaseBackOut : public EaseSimple {
public:
    static EaseBackOut* create(ActionInterval* action);
    [[nodiscard]] EaseBackOut* clone() const override;
    [[nodiscard]] float ease(float t) const override;
};

// Bounces on arrival.
class EaseBounceOut : public EaseSimple {
public:
    static EaseBounceOut* create(ActionInterval* action);
    [[nodiscard]] EaseBounceOut* clone() const override;
    [[nodiscard]] float ease(float t) const override;
};

// Overshoots and settles with a decaying wave of the given period (in units of the duration).
class EaseElasticOut : public ActionEase {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    bool init(ActionInterval* action, float period);
    [[nodiscard]] EaseElasticOut* clone() const override;
    [[nodiscard]] float ease(float t) const override;
    [[nodiscard]] float getPeriod() const { return _period; }

private:
    float _period = 0.3f;
};

}  // namespace eng
