/*
 * Animates a node with a tree of actions: composites share out time among their children, and the
 * leaves, a plain delay aside, turn progress into a position, scale, angle, colour, opacity or
 * visibility. A start records what a leaf needs from the node, and each update computes the value
 * from that record. Except in the endless repeat, time enters a composite as elapsed seconds
 * through step or as a fraction through update, and both lead to one routine that starts and
 * finishes children. The composites watch the run epoch, since code run by a child may stop or
 * restart the tree.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/nodes/Node.h"

namespace eng {

namespace {

constexpr double kEps = ActionInterval::TIME_EPSILON;

// An infinite duration is the mark of an endless action; RepeatForever sets it, and a Sequence
// that holds one takes it over.
bool isUnbounded(const FiniteTimeAction* a) { return std::isinf(a->getDuration()); }

float clamp01(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }

std::uint8_t lerpByte(std::uint8_t from, std::uint8_t to, float t) {
    // Worked out in float and rounded, so 0 to 255 at 0.5 gives 128. The clamp matters when an
    // ease passes 1: at 1.088 the value is 277, which a bare cast to a byte would wrap to 21.
    const float v = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Copies the list without nulls; a null anywhere but at the end is logged.
std::vector<FiniteTimeAction*> withoutNulls(const std::vector<FiniteTimeAction*>& actions, const char* who) {
    std::vector<FiniteTimeAction*> out;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (actions[i]) {
            out.push_back(actions[i]);
        } else if (i + 1 != actions.size()) {
            log("%s: null action at position %zu skipped", who, i);
        }
    }
    return out;
}

std::vector<FiniteTimeAction*> cloneAll(const Vector<FiniteTimeAction>& actions) {
    std::vector<FiniteTimeAction*> out;
    out.reserve(actions.size());
    for (FiniteTimeAction* a : actions) out.push_back(a->clone());
    return out;
}

Vec2 cubicBezier(const Vec2& p0, const Vec2& c1, const Vec2& c2, const Vec2& e, float t) {
    const float u = 1.f - t;
    return p0 * (u * u * u) + c1 * (3.f * t * u * u) + c2 * (3.f * t * t * u) + e * (t * t * t);
}

Vec2 jumpOffset(const Vec2& delta, float height, int jumps, float t) {
    // The phase within the current jump. The factor 4f(1 - f) is 0 at take-off and landing and 1
    // halfway: with 2 jumps, t = 0.25 gives f = 0.5, so the full height and a quarter of delta.
    float f = std::fmod(t * static_cast<float>(jumps), 1.f);
    // An ease that pulls back sends negative t, and fmod keeps the sign. Adding 1 brings the phase
    // into range again, so the arc does not turn over.
    if (f < 0.f) f += 1.f;
    return delta * t + Vec2(0.f, height * 4.f * f * (1.f - f));
}

}  // namespace

// --- Sequence ---------------------------------------------------------------------------------

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    // Summed in double to keep rounding from building up over a long list. Lengths 1, 2 and 0.5
    // give starts 0, 1 and 3 and a total of 3.5; after an endless child, the total and the later
    // starts are infinite.
    double total = 0.0;
    _starts.clear();
    _actions.clear();
    const auto list = withoutNulls(actions, "Sequence");
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (isUnbounded(list[i]) && i + 1 != list.size())
            log("Sequence: a repeat-forever at position %zu never ends, so the actions after it never run", i);
        _actions.pushBack(list[i]);
        _starts.push_back(total);
        total += static_cast<double>(list[i]->getDuration());
    }
    _duration = std::isinf(total) ? std::numeric_limits<float>::infinity() : static_cast<float>(total);
    return true;
}

Sequence* Sequence::clone() const { return createWithVector(cloneAll(_actions)); }

// Run at each start, so that the offsets follow the children's present lengths and not those seen
// by init.
void Sequence::readDurations() {
    double total = 0.0;
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        _starts[i] = total;
        total += static_cast<double>(_actions.at(i)->getDuration());
    }
    _duration = std::isinf(total) ? std::numeric_limits<float>::infinity() : static_cast<float>(total);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    readDurations();
    // No child is started here. advanceTo starts each one when its turn comes, so that a MoveTo,
    // say, reads the position which the action before it has left.
    _current = 0;
    _childStarted = false;
    _lastTime = 0.0;
}

void Sequence::stop() {
    // Only the current child can be running, as earlier ones were stopped when they finished. The
    // flag is cleared first, so a stop that comes back here from the child does not stop it twice.
    if (_childStarted && _current < _actions.size()) {
        _childStarted = false;
        _actions.at(_current)->stop();
    }
    ActionInterval::stop();
}

void Sequence::forgetTarget() {
    _childStarted = false;
    for (FiniteTimeAction* a : _actions) a->forgetTarget();
    ActionInterval::forgetTarget();
}

void Sequence::step(float dt) {
    // Elapsed seconds are passed on and not a fraction, since an endless sequence has no fraction.
    // A negative dt counts as 0.
    _elapsed += std::max(0.f, dt);
    _stepped = true;
    advanceTo(_elapsed, reachedEnd());
}

void Sequence::update(float t) {
    if (std::isinf(_duration)) {
        log("Sequence: an endless sequence cannot be driven by progress (use it directly)");
        return;
    }
    // The end uses the duration itself and sets final, so that rounding in the product cannot
    // leave the last child unfinished. A t above 1, as from an overshooting ease, also counts as
    // the end.
    advanceTo(t >= 1.f ? static_cast<double>(_duration) : static_cast<double>(t) * _duration, t >= 1.f);
}

void Sequence::advanceTo(double time, bool final) {
    // Compared after calls into a child. A CallFunc may stop or restart the node's actions, and
    // then _current and _childStarted no longer belong to this run, so it returns without touching
    // them.
    const auto epoch = runEpoch();
    const double previous = _lastTime;
    _lastTime = time;
    // One call may pass several children. With lengths 1 and 2, going from 0.9 to 1.5 gives the
    // first child update(1) and stop, then starts the second and gives it (1.5 - 1) / 2 = 0.25.
    while (_current < _actions.size()) {
        FiniteTimeAction* child = _actions.at(_current);
        const double start = _starts[_current];
        if (!_childStarted) {
            _childStarted = true;
            child->startWithTarget(_target);
            if (epoch != runEpoch()) return;
        }
        // An endless child takes time steps in place of progress, counted from its own start: if
        // it starts at 1, going from 0.9 to 1.1 steps it by 0.1, not 0.2. It never completes, so
        // the loop ends here even when final is set.
        if (isUnbounded(child)) {
            child->step(static_cast<float>(std::max(0.0, time - std::max(previous, start))));
            return;
        }
        const double duration = child->getDuration();
        // With final set, the children left are run through one after another, so an instant
        // action at the very end is not missed. Otherwise the tolerance absorbs rounding in summed
        // frame times, which could leave a child a hair short of its end.
        if (final || time >= start + duration - kEps) {
            child->update(1.f);
            if (epoch != runEpoch()) return;
            _childStarted = false;
            child->stop();
            if (epoch != runEpoch()) return;
            // Reached only after the epoch check: a restart sets _current to 0, and adding 1 to
            // that would skip the first child.
            ++_current;
            continue;
        }
        // Time can fall again under an ease that swings back. The clamp then holds the current
        // child at 0, and finished children are not reopened; a zero-length one gets 1, which
        // avoids the division.
        child->update(duration > 0.0 ? clamp01((time - start) / duration) : 1.f);
        return;
    }
}

// --- Spawn ------------------------------------------------------------------------------------

Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Spawn>(actions);
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    _actions.clear();
    float longest = 0.f;
    for (FiniteTimeAction* a : withoutNulls(actions, "Spawn")) {
        if (isUnbounded(a)) {
            log("Spawn: a repeat-forever cannot run in a spawn (skipped)");
            continue;
        }
        _actions.pushBack(a);
        longest = std::max(longest, a->getDuration());
    }
    _duration = longest;
    _finished.assign(_actions.size(), false);
    return true;
}

Spawn* Spawn::clone() const { return createWithVector(cloneAll(_actions)); }

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _finished.assign(_actions.size(), false);
    for (FiniteTimeAction* a : _actions) a->startWithTarget(target);
}

void Spawn::stop() {
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        // Children that finished were already stopped in advanceTo. Setting the flag before the
        // call also keeps a nested stop from reaching the same child again.
        if (_finished[i]) continue;
        _finished[i] = true;
        _actions.at(i)->stop();
    }
    ActionInterval::stop();
}

void Spawn::forgetTarget() {
    // Marking them all finished keeps a later stop or update from reaching children that have no
    // target.
    _finished.assign(_actions.size(), true);
    for (FiniteTimeAction* a : _actions) a->forgetTarget();
    ActionInterval::forgetTarget();
}

void Spawn::step(float dt) {
    _elapsed += std::max(0.f, dt);
    _stepped = true;
    advanceTo(_elapsed, reachedEnd());
}

void Spawn::update(float t) {
    advanceTo(t >= 1.f ? static_cast<double>(_duration) : static_cast<double>(t) * _duration, t >= 1.f);
}

void Spawn::advanceTo(double time, bool final) {
    const auto epoch = runEpoch();
    // Children are updated in list order, so when two write the same property outright, the later
    // one decides. A child shorter than the spawn is finished once and then passed over: with
    // lengths 1 and 3, time 1.5 ends the first and gives the second 0.5.
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        if (_finished[i]) continue;
        FiniteTimeAction* child = _actions.at(i);
        const double duration = child->getDuration();
        if (final || time >= duration - kEps) {
            child->update(1.f);
            if (epoch != runEpoch()) return;
            _finished[i] = true;
            child->stop();
        } else {
            child->update(clamp01(time / duration));
        }
        if (epoch != runEpoch()) return;
    }
}

// --- Repeat -----------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) { return createAutoreleased<Repeat>(action, times); }

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        log("Repeat: null inner action");
        return false;
    }
    if (isUnbounded(action)) {
        log("Repeat: cannot repeat a repeat-forever");
        return false;
    }
    _inner = action;
    _times = times;
    _duration = static_cast<float>(static_cast<double>(action->getDuration()) * times);
    return true;
}

Repeat::~Repeat() = default;

Repeat* Repeat::clone() const { return Repeat::create(_inner->clone(), _times); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action is started by advanceTo at the top of every round, so it reads the node
    // afresh each time: a MoveBy of 10 repeated 3 times moves by 30.
    _count = 0;
    _innerStarted = false;
}

void Repeat::stop() {
    if (_innerStarted) {
        _innerStarted = false;
        _inner->stop();
    }
    ActionInterval::stop();
}

void Repeat::forgetTarget() {
    _innerStarted = false;
    _inner->forgetTarget();
    ActionInterval::forgetTarget();
}

void Repeat::step(float dt) {
    _elapsed += std::max(0.f, dt);
    _stepped = true;
    advanceTo(_elapsed, reachedEnd());
}

void Repeat::update(float t) {
    advanceTo(t >= 1.f ? static_cast<double>(_duration) : static_cast<double>(t) * _duration, t >= 1.f);
}

void Repeat::advanceTo(double time, bool final) {
    const auto epoch = runEpoch();
    const double duration = _inner->getDuration();
    while (_count < _times) {
        if (!_innerStarted) {
            _innerStarted = true;
            _inner->startWithTarget(_target);
            if (epoch != runEpoch()) return;
        }
        // A product and not a running sum, so rounding does not build up. With a length of 2 and 3
        // rounds, time 4.5 completes the first two and gives the third (4.5 - 4) / 2 = 0.25. A
        // zero-length action passes the test below at once, so all its rounds run in one call.
        const double begin = duration * _count;
        if (final || time >= begin + duration - kEps) {
            _inner->update(1.f);
            if (epoch != runEpoch()) return;
            _innerStarted = false;
            _inner->stop();
            if (epoch != runEpoch()) return;
            ++_count;
            continue;
        }
        _inner->update(duration > 0.0 ? clamp01((time - begin) / duration) : 1.f);
        return;
    }
}

// --- RepeatForever ----------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) { return createAutoreleased<RepeatForever>(action); }

bool RepeatForever::init(ActionInterval* action) {
    if (!action) {
        log("RepeatForever: null inner action");
        return false;
    }
    if (isUnbounded(action)) {
        log("RepeatForever: cannot repeat a repeat-forever");
        return false;
    }
    _inner = action;
    // Progress has no meaning at this length, so the action is driven through step. Sequence,
    // Spawn, Repeat and the eases test for infinity in their init.
    _duration = std::numeric_limits<float>::infinity();
    return true;
}

RepeatForever::~RepeatForever() = default;

RepeatForever* RepeatForever::clone() const { return RepeatForever::create(_inner->clone()); }

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    _inner->stop();
    ActionInterval::stop();
}

void RepeatForever::forgetTarget() {
    _inner->forgetTarget();
    ActionInterval::forgetTarget();
}

void RepeatForever::step(float dt) {
    const auto epoch = runEpoch();
    _elapsed += std::max(0.f, dt);
    _stepped = true;
    _inner->step(dt);
    if (epoch != runEpoch()) return;
    while (_inner->isDone()) {
        // The time left over goes into the next round, so the rhythm does not slip: with a length
        // of 1 and 1.2 elapsed, the new round begins at 0.2. A step that spans several rounds goes
        // through the loop once for each.
        const double over = std::max(0.0, _inner->getElapsed() - static_cast<double>(_inner->getDuration()));
        _inner->stop();
        _inner->startWithTarget(_target);
        // A zero-length body runs once per step rather than without end.
        if (_inner->getDuration() <= kEps) return;
        _inner->step(static_cast<float>(over));
        if (epoch != runEpoch()) return;
    }
}

// --- DelayTime --------------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) { return createAutoreleased<DelayTime>(duration); }

DelayTime* DelayTime::clone() const { return DelayTime::create(_duration); }

// --- MoveTo / MoveBy --------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Vec2& position) { return createAutoreleased<MoveTo>(duration, position); }

bool MoveTo::init(float duration, const Vec2& position) {
    _end = position;
    return initWithDuration(duration);
}

MoveTo* MoveTo::clone() const { return MoveTo::create(_duration, _end); }

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _start = target->getPosition();
}

void MoveTo::update(float t) {
    if (!_target) return;
    // At exactly 1 the end point itself is written, free of rounding. Progress above 1 still goes
    // through the formula, so an overshooting ease carries the node past the end and back.
    _target->setPosition(t == 1.f ? _end : _start + (_end - _start) * t);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return createAutoreleased<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, const Vec2& delta) {
    _delta = delta;
    return initWithDuration(duration);
}

MoveBy* MoveBy::clone() const { return MoveBy::create(_duration, _delta); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _start = _previous = target->getPosition();
}

void MoveBy::update(float t) {
    if (!_target) return;
    // Whatever moved the node since the last update is added to the start, so relative moves and
    // outside changes add up. With a delta of 100 from 0: at 0.1 the node is at 10, something
    // pushes it to 15, the start becomes 5, and 0.2 gives 5 + 20 = 25.
    _start += _target->getPosition() - _previous;
    _previous = _start + _delta * t;
    _target->setPosition(_previous);
}

// --- JumpTo / JumpBy --------------------------------------------------------------------------

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return createAutoreleased<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, const Vec2& position, float height, int jumps) {
    // With 0 jumps the phase in jumpOffset would stay at 0 and the arc would vanish.
    if (jumps < 1) {
        log("JumpTo: %d jumps taken as 1", jumps);
        jumps = 1;
    }
    _end = position;
    _height = height;
    _jumps = jumps;
    return initWithDuration(duration);
}

JumpTo* JumpTo::clone() const { return JumpTo::create(_duration, _end, _height, _jumps); }

void JumpTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _start = target->getPosition();
}

void JumpTo::update(float t) {
    if (!_target) return;
    _target->setPosition(t == 1.f ? _end : _start + jumpOffset(_end - _start, _height, _jumps, t));
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return createAutoreleased<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    if (jumps < 1) {
        log("JumpBy: %d jumps taken as 1", jumps);
        jumps = 1;
    }
    _delta = delta;
    _height = height;
    _jumps = jumps;
    return initWithDuration(duration);
}

JumpBy* JumpBy::clone() const { return JumpBy::create(_duration, _delta, _height, _jumps); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _start = _previous = target->getPosition();
}

void JumpBy::update(float t) {
    if (!_target) return;
    _start += _target->getPosition() - _previous;
    // _previous has to hold just what is written to the node, or the next update would take the
    // difference for an outside move.
    _previous = _start + (t == 1.f ? _delta : jumpOffset(_delta, _height, _jumps, t));
    _target->setPosition(_previous);
}

// --- BezierTo / BezierBy ----------------------------------------------------------------------

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierTo>(duration, config);
}

bool BezierTo::init(float duration, const BezierConfig& config) {
    _config = config;
    return initWithDuration(duration);
}

BezierTo* BezierTo::clone() const { return BezierTo::create(_duration, _config); }

void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _start = target->getPosition();
}

void BezierTo::update(float t) {
    if (!_target) return;
    // The control points and the end are absolute positions here, whereas BezierBy reads the same
    // fields as offsets from the start and so runs its curve from zero.
    _target->setPosition(t == 1.f ? _config.endPosition
                                  : cubicBezier(_start, _config.controlPoint_1, _config.controlPoint_2,
                                                _config.endPosition, t));
}

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierBy>(duration, config);
}

bool BezierBy::init(float duration, const BezierConfig& config) {
    _config = config;
    return initWithDuration(duration);
}

BezierBy* BezierBy::clone() const { return BezierBy::create(_duration, _config); }

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _start = _previous = target->getPosition();
}

void BezierBy::update(float t) {
    if (!_target) return;
    _start += _target->getPosition() - _previous;
    const Vec2 offset = t == 1.f ? _config.endPosition
                                 : cubicBezier(Vec2::ZERO, _config.controlPoint_1, _config.controlPoint_2,
                                               _config.endPosition, t);
    _previous = _start + offset;
    _target->setPosition(_previous);
}

// --- Cardinal splines -------------------------------------------------------------------------

Vec2 cardinalSplinePoint(const std::vector<Vec2>& points, float tension, float t) {
    if (points.empty()) return Vec2::ZERO;
    const std::size_t n = points.size();
    // Progress outside 0 to 1 rests on an end point, so an overshooting ease does not carry the
    // node past the ends of a spline.
    if (n == 1 || t <= 0.f) return points.front();
    if (t >= 1.f) return points.back();
    const std::size_t segments = n - 1;
    // Each segment gets an equal share of t, whatever its length. With 5 points there are 4
    // segments, so t = 0.6 gives about 2.4: segment 2, 0.4 of the way along.
    const float position = t * static_cast<float>(segments);
    std::size_t i = static_cast<std::size_t>(position);
    float u = position - static_cast<float>(i);
    // For t just below 1 the product can round up to the segment count, which would name a segment
    // that does not exist.
    if (i >= segments) {
        i = segments - 1;
        u = 1.f;
    }
    // A segment needs a neighbour on each side; at the ends the clamp repeats the first or last
    // point in its place.
    const auto at = [&](std::ptrdiff_t k) {
        return points[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(k, 0, static_cast<std::ptrdiff_t>(n) - 1))];
    };
    const auto k = static_cast<std::ptrdiff_t>(i);
    const Vec2 p0 = at(k - 1), p1 = at(k), p2 = at(k + 1), p3 = at(k + 2);
    // Sets how far the neighbours bend the curve: tension 0 gives 0.5, the Catmull-Rom curve, and
    // tension 1 gives 0, so b1 and b4 vanish and the segments are straight. At u = 0 b2 is 1 and
    // the other weights are 0, and at u = 1 the same holds for b3, so the curve passes through
    // every point.
    const float s = (1.f - tension) / 2.f;
    const float u2 = u * u, u3 = u2 * u;
    const float b1 = s * (-u3 + 2.f * u2 - u);
    const float b2 = s * (-u3 + u2) + (2.f * u3 - 3.f * u2 + 1.f);
    const float b3 = s * (u3 - 2.f * u2 + u) + (-2.f * u3 + 3.f * u2);
    const float b4 = s * (u3 - u2);
    return p0 * b1 + p1 * b2 + p2 * b3 + p3 * b4;
}

CardinalSplineTo* CardinalSplineTo::create(float duration, const std::vector<Vec2>& points, float tension) {
    return createAutoreleased<CardinalSplineTo>(duration, points, tension);
}

bool CardinalSplineTo::init(float duration, const std::vector<Vec2>& points, float tension) {
    if (points.empty()) {
        log("CardinalSpline: empty point list");
        return false;
    }
    _points = points;
    _tension = tension;
    return initWithDuration(duration);
}

CardinalSplineTo* CardinalSplineTo::clone() const { return CardinalSplineTo::create(_duration, _points, _tension); }

void CardinalSplineTo::update(float t) {
    if (!_target) return;
    // The node's own position at the start plays no part: the first update puts it on the curve,
    // which begins at the first point.
    _target->setPosition(cardinalSplinePoint(_points, _tension, t));
}

CardinalSplineBy* CardinalSplineBy::create(float duration, const std::vector<Vec2>& points, float tension) {
    return createAutoreleased<CardinalSplineBy>(duration, points, tension);
}

CardinalSplineBy* CardinalSplineBy::clone() const { return CardinalSplineBy::create(_duration, _points, _tension); }

void CardinalSplineBy::startWithTarget(Node* target) {
    CardinalSplineTo::startWithTarget(target);
    if (target) _start = _previous = target->getPosition();
}

void CardinalSplineBy::update(float t) {
    if (!_target) return;
    _start += _target->getPosition() - _previous;
    // The points are offsets here, so a first point other than zero shifts the node by that much
    // as soon as the action begins.
    _previous = _start + cardinalSplinePoint(_points, _tension, t);
    _target->setPosition(_previous);
}

CatmullRomTo* CatmullRomTo::create(float duration, const std::vector<Vec2>& points) {
    return createAutoreleased<CatmullRomTo>(duration, points);
}

CatmullRomTo* CatmullRomTo::clone() const { return CatmullRomTo::create(_duration, _points); }

CatmullRomBy* CatmullRomBy::create(float duration, const std::vector<Vec2>& points) {
    return createAutoreleased<CatmullRomBy>(duration, points);
}

CatmullRomBy* CatmullRomBy::clone() const { return CatmullRomBy::create(_duration, _points); }

// --- ScaleTo / ScaleBy ------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return createAutoreleased<ScaleTo>(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    _endX = scaleX;
    _endY = scaleY;
    return initWithDuration(duration);
}

ScaleTo* ScaleTo::clone() const { return ScaleTo::create(_duration, _endX, _endY); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!_target) return;
    if (t == 1.f) {
        _target->setScale(_endX, _endY);
        return;
    }
    _target->setScale(_startX + (_endX - _startX) * t, _startY + (_endY - _startY) * t);
}

ScaleBy* ScaleBy::create(float duration, float factor) { return createAutoreleased<ScaleBy>(duration, factor, factor); }

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return createAutoreleased<ScaleBy>(duration, factorX, factorY);
}

bool ScaleBy::init(float duration, float factorX, float factorY) {
    _factorX = factorX;
    _factorY = factorY;
    // The ends set here are the bare factors; startWithTarget replaces them once the start scale
    // has been read.
    return ScaleTo::init(duration, factorX, factorY);
}

// Copies the factors and not the ends, as those belong to a run: from scale 2 with factor 3 the
// end is 6, and a clone made from it would multiply by 6.
ScaleBy* ScaleBy::clone() const { return ScaleBy::create(_duration, _factorX, _factorY); }

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    _endX = _startX * _factorX;
    _endY = _startY * _factorY;
}

// --- RotateTo / RotateBy ----------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) { return createAutoreleased<RotateTo>(duration, degrees); }

bool RotateTo::init(float duration, float degrees) {
    _end = degrees;
    return initWithDuration(duration);
}

RotateTo* RotateTo::clone() const { return RotateTo::create(_duration, _end); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _start = target->getRotation();
    // Takes the shorter way round. From 350 to 10 the difference is -340, which becomes 20, so the
    // node turns towards 370 and the last update sets 10, the same angle. fmod keeps the result
    // between -360 and 360, so one correction is enough.
    float delta = std::fmod(_end - _start, 360.f);
    if (delta > 180.f) delta -= 360.f;
    if (delta < -180.f) delta += 360.f;
    _delta = delta;
}

void RotateTo::update(float t) {
    if (!_target) return;
    _target->setRotation(t == 1.f ? _end : _start + _delta * t);
}

RotateBy* RotateBy::create(float duration, float degrees) { return createAutoreleased<RotateBy>(duration, degrees); }

bool RotateBy::init(float duration, float degrees) {
    // Not reduced to a half turn as in RotateTo: 720 makes two full turns.
    _delta = degrees;
    return initWithDuration(duration);
}

RotateBy* RotateBy::clone() const { return RotateBy::create(_duration, _delta); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _start = target->getRotation();
}

void RotateBy::update(float t) {
    // Written from the recorded start, so unlike in MoveBy a change made from outside during the
    // run is overwritten.
    if (_target) _target->setRotation(_start + _delta * t);
}

// --- Fades ------------------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) { return createAutoreleased<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, std::uint8_t opacity) {
    _to = opacity;
    return initWithDuration(duration);
}

FadeTo* FadeTo::clone() const { return FadeTo::create(_duration, _to); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (_target) _target->setOpacity(t == 1.f ? _to : lerpByte(_from, _to, t));
}

FadeIn* FadeIn::create(float duration) { return createAutoreleased<FadeIn>(duration); }

FadeIn* FadeIn::clone() const { return FadeIn::create(_duration); }

FadeOut* FadeOut::create(float duration) { return createAutoreleased<FadeOut>(duration); }

FadeOut* FadeOut::clone() const { return FadeOut::create(_duration); }

// --- Tints ------------------------------------------------------------------------------------

TintTo* TintTo::create(float duration, const Color3B& color) { return createAutoreleased<TintTo>(duration, color); }

TintTo* TintTo::create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return createAutoreleased<TintTo>(duration, Color3B(r, g, b));
}

bool TintTo::init(float duration, const Color3B& color) {
    _to = color;
    return initWithDuration(duration);
}

TintTo* TintTo::clone() const { return TintTo::create(_duration, _to); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) return;
    if (t == 1.f) {
        _target->setColor(_to);
        return;
    }
    _target->setColor(Color3B(lerpByte(_from.r, _to.r, t), lerpByte(_from.g, _to.g, t), lerpByte(_from.b, _to.b, t)));
}

TintBy* TintBy::create(float duration, short deltaR, short deltaG, short deltaB) {
    return createAutoreleased<TintBy>(duration, deltaR, deltaG, deltaB);
}

bool TintBy::init(float duration, short deltaR, short deltaG, short deltaB) {
    _deltaR = deltaR;
    _deltaG = deltaG;
    _deltaB = deltaB;
    return initWithDuration(duration);
}

TintBy* TintBy::clone() const { return TintBy::create(_duration, _deltaR, _deltaG, _deltaB); }

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getColor();
}

void TintBy::update(float t) {
    if (!_target) return;
    const auto channel = [t](std::uint8_t from, short delta) {
        // Worked out from the recorded colour and clamped on writing: 200 with a delta of 100
        // gives 240 at 0.4 and stays at 255 from 0.55 on. The deltas are signed, so a channel can
        // also sink.
        const long v = std::lround(static_cast<float>(from) + static_cast<float>(delta) * t);
        return static_cast<std::uint8_t>(std::clamp(v, 0L, 255L));
    };
    _target->setColor(Color3B(channel(_from.r, _deltaR), channel(_from.g, _deltaG), channel(_from.b, _deltaB)));
}

// --- Blink ------------------------------------------------------------------------------------

Blink* Blink::create(float duration, int blinks) { return createAutoreleased<Blink>(duration, blinks); }

bool Blink::init(float duration, int blinks) {
    if (blinks < 1) {
        log("Blink: %d blinks taken as 1", blinks);
        blinks = 1;
    }
    _blinks = blinks;
    return initWithDuration(duration);
}

Blink* Blink::clone() const { return Blink::create(_duration, _blinks); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _originalVisible = target->isVisible();
}

void Blink::stop() {
    // An interrupted blink may be in its hidden half, so the recorded visibility is put back,
    // before the base's stop and while _target is still at hand.
    if (_target) _target->setVisible(_originalVisible);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!_target) return;
    if (t >= 1.f) {
        _target->setVisible(_originalVisible);
        return;
    }
    const float period = 1.f / static_cast<float>(_blinks);
    // Each blink hides the node for its first half and shows it for the second. With 2 blinks the
    // period is 0.5: hidden at 0.1, shown at 0.3. A node that was hidden at the start is shown in
    // between as well, and hidden again at the end.
    _target->setVisible(std::fmod(t, period) >= period / 2.f);
}

}  // namespace eng
