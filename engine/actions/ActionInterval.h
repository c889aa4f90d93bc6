#pragma once
// Actions that run over time: composites (sequence, spawn, repeats), delays, motions, scale,
// rotation, opacity, colour and blinking. Absolute ("To") motions land exactly on their target at
// t = 1; eased progress beyond 1 (back, elastic) extrapolates the path instead.
// Relative ("By") motions work by increments: each update adds the change since the last one to
// the node's current position, so concurrent relative moves add up and a position set between
// steps is kept.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace eng {

// Runs its actions one after the other. Time left over when one ends goes to the next in the same
// step, and instant actions run as soon as they are reached. The last action may be a
// RepeatForever: the sequence then never ends (its duration is infinite). Each start reads the
// durations of its actions again, so a retained sequence whose delay was given a new length
// (setDuration) between runs keeps the new timing.
class Sequence : public ActionInterval {
public:
    // Null entries are skipped (a trailing null, as in a null-terminated list, without a log).
    template <class... Actions>
    static Sequence* create(Actions... actions) {
        return createWithVector(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions) { return createWithVector(actions); }
    bool init(const std::vector<FiniteTimeAction*>& actions);

    [[nodiscard]] Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void forgetTarget() override;
    void step(float dt) override;
    void update(float t) override;
    [[nodiscard]] const Vector<FiniteTimeAction>& getActions() const { return _actions; }

private:
    void advanceTo(double time, bool final);
    void readDurations();

    Vector<FiniteTimeAction> _actions;
    std::vector<double> _starts;
    std::size_t _current = 0;
    bool _childStarted = false;
    double _lastTime = 0.0;
};

// Runs its actions together; it lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    template <class... Actions>
    static Spawn* create(Actions... actions) {
        return createWithVector(std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions) { return createWithVector(actions); }
    bool init(const std::vector<FiniteTimeAction*>& actions);

    [[nodiscard]] Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void forgetTarget() override;
    void step(float dt) override;
    void update(float t) override;

private:
    void advanceTo(double time, bool final);

    Vector<FiniteTimeAction> _actions;
    std::vector<bool> _finished;
};

// Runs its action `times` times; each run restarts it.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    [[nodiscard]] Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void forgetTarget() override;
    void step(float dt) override;
    void update(float t) override;
    [[nodiscard]] FiniteTimeAction* getInnerAction() const { return _inner.get(); }

private:
    void advanceTo(double time, bool final);

    RefPtr<FiniteTimeAction> _inner;
    unsigned _times = 0;
    unsigned _count = 0;
    bool _innerStarted = false;
};

// Runs its action again and again until removed, carrying the overshoot of each run into the
// next. An inner action of zero duration runs once per step.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    ~RepeatForever() override;

    [[nodiscard]] RepeatForever* clone() const override;
    [[nodiscard]] bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void forgetTarget() override;
    void step(float dt) override;
    [[nodiscard]] ActionInterval* getInnerAction() const { return _inner.get(); }

private:
    RefPtr<ActionInterval> _inner;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    [[nodiscard]] DelayTime* clone() const override;
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    [[nodiscard]] MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 _end;
    Vec2 _start;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    [[nodiscard]] MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 _delta;
    Vec2 _start;
    Vec2 _previous;
};

// Hops along the line from the start to the end: the height above the line is
// height x 4 f (1 - f) with f the fractional part of t x jumps. Height 0 is a straight move.
class JumpTo : public ActionInterval {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    bool init(float duration, const Vec2& position, float height, int jumps);
    [[nodiscard]] JumpTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 _end;
    Vec2 _start;
    float _height = 0.f;
    int _jumps = 1;
};

class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    bool init(float duration, const Vec2& delta, float height, int jumps);
    [[nodiscard]] JumpBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 _delta;
    Vec2 _start;
    Vec2 _previous;
    float _height = 0.f;
    int _jumps = 1;
};

// A cubic Bezier from the position at start through two control points to the end point.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};
using ccBezierConfig = BezierConfig;

class BezierTo : public ActionInterval {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    [[nodiscard]] BezierTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    BezierConfig _config;
    Vec2 _start;
};

// Control and end points are offsets from the position at start.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    [[nodiscard]] BezierBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    BezierConfig _config;
    Vec2 _start;
    Vec2 _previous;
};

// The point at t in [0, 1] on a cardinal spline through `points`: every segment takes the same
// time, neighbours beyond the ends are clamped to the end points, and tension 0 is Catmull-Rom.
[[nodiscard]] Vec2 cardinalSplinePoint(const std::vector<Vec2>& points, float tension, float t);

// Passes through every point, starting at the first (not at the node's position) and ending
// exactly on the last.
class CardinalSplineTo : public ActionInterval {
public:
    static CardinalSplineTo* create(float duration, const std::vector<Vec2>& points, float tension);
    bool init(float duration, const std::vector<Vec2>& points, float tension);
    [[nodiscard]] CardinalSplineTo* clone() const override;
    void update(float t) override;
    [[nodiscard]] const std::vector<Vec2>& getPoints() const { return _points; }
    [[nodiscard]] float getTension() const { return _tension; }

protected:
    std::vector<Vec2> _points;
    float _tension = 0.f;
};

// The points are offsets from the position at start (not a running sum of deltas).
class CardinalSplineBy : public CardinalSplineTo {
public:
    static CardinalSplineBy* create(float duration, const std::vector<Vec2>& points, float tension);
    [[nodiscard]] CardinalSplineBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 _start;
    Vec2 _previous;
};

// Cardinal splines of tension 0.
class CatmullRomTo : public CardinalSplineTo {
public:
    static CatmullRomTo* create(float duration, const std::vector<Vec2>& points);
    bool init(float duration, const std::vector<Vec2>& points) { return CardinalSplineTo::init(duration, points, 0.f); }
    [[nodiscard]] CatmullRomTo* clone() const override;
};

class CatmullRomBy : public CardinalSplineBy {
public:
    static CatmullRomBy* create(float duration, const std::vector<Vec2>& points);
    bool init(float duration, const std::vector<Vec2>& points) { return CardinalSplineTo::init(duration, points, 0.f); }
    [[nodiscard]] CatmullRomBy* clone() const override;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    [[nodiscard]] ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _endX = 1.f, _endY = 1.f;
    float _startX = 1.f, _startY = 1.f;
};

// Scales to the scale at start times the factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    bool init(float duration, float factorX, float factorY);
    [[nodiscard]] ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;

private:
    float _factorX = 1.f, _factorY = 1.f;
};

// Turns the short way round to the angle (degrees, clockwise) and ends exactly on it.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);
    [[nodiscard]] RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _end = 0.f;
    float _start = 0.f;
    float _delta = 0.f;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool init(float duration, float degrees);
    [[nodiscard]] RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _delta = 0.f;
    float _start = 0.f;
};

// From the opacity at start to the target opacity.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    bool init(float duration, std::uint8_t opacity);
    [[nodiscard]] FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    std::uint8_t _to = 255;
    std::uint8_t _from = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    bool init(float duration) { return FadeTo::init(duration, 255); }
    [[nodiscard]] FadeIn* clone() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    bool init(float duration) { return FadeTo::init(duration, 0); }
    [[nodiscard]] FadeOut* clone() const override;
};

// From the colour at start to the target colour.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    bool init(float duration, const Color3B& color);
    [[nodiscard]] TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B _to;
    Color3B _from;
};

// Adds the deltas to the colour at start (each component clamped to 0..255).
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, short deltaR, short deltaG, short deltaB);
    bool init(float duration, short deltaR, short deltaG, short deltaB);
    [[nodiscard]] TintBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    short _deltaR = 0, _deltaG = 0, _deltaB = 0;
    Color3B _from;
};

// Splits the duration into `blinks` equal periods; the node is hidden in the first half of each
// period and visible in the second. When the blink ends or is stopped, the visibility the node
// had at the start comes back.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int blinks);
    bool init(float duration, int blinks);
    [[nodiscard]] Blink* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    int _blinks = 1;
    bool _originalVisible = true;
};

}  // namespace eng
