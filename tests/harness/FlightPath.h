#pragma once
// A ball's flight written down leg by leg, as a table of the game describes it: jumps, moves
// (plain or with an exponential ease-in), cubic Bezier curves, cardinal splines of tension 0 and
// waits, with the scale steps beside them. It answers where the ball should be and how large at
// any time after the flight started, so a test can follow a real flight frame by frame and notice
// a control point, a waypoint, a hop or a scale step that moved.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"
#include "engine/nodes/Node.h"
#include "harness/EngineHarness.h"

namespace eng::test {

class FlightPath {
public:
    FlightPath(const Vec2& start, float startScale) : _end(start), _scaleEnd(startScale), _start(start) {}

    // --- motion legs, one after the other ---------------------------------------------------
    FlightPath& jump(float duration, const Vec2& to, float height = 50.f, int hops = 1) {
        return add({Kind::Jump, duration, to, {}, {}, height, hops, {}});
    }
    FlightPath& move(float duration, const Vec2& to) { return add({Kind::Move, duration, to, {}, {}, 0.f, 1, {}}); }
    FlightPath& easedMove(float duration, const Vec2& to) { return add({Kind::EasedMove, duration, to, {}, {}, 0.f, 1, {}}); }
    FlightPath& curve(float duration, const Vec2& c1, const Vec2& c2, const Vec2& to) {
        return add({Kind::Curve, duration, to, c1, c2, 0.f, 1, {}});
    }
    // Through `points`, starting on the first of them; `relative`: offsets from where the leg starts.
    FlightPath& spline(float duration, std::vector<Vec2> points, bool relative) {
        Leg leg{relative ? Kind::RelativeSpline : Kind::Spline, duration, {}, {}, {}, 0.f, 1, std::move(points)};
        leg.to = leg.points.back() + (relative ? _end : Vec2::ZERO);
        return add(std::move(leg));
    }
    FlightPath& wait(float duration) { return add({Kind::Wait, duration, _end, {}, {}, 0.f, 1, {}}); }

    // --- scale steps, one after the other, beside the motion -------------------------------
    FlightPath& scaleTo(float duration, float scale) {
        _scales.push_back({duration, _scaleEnd, scale});
        _scaleEnd = scale;
        return *this;
    }
    FlightPath& scaleWait(float duration) { return scaleTo(duration, _scaleEnd); }

    [[nodiscard]] const Vec2& end() const { return _end; }
    [[nodiscard]] float duration() const {
        float total = 0.f;
        for (const Leg& leg : _legs) total += leg.duration;
        return total;
    }

    [[nodiscard]] Vec2 position(float t) const {
        Vec2 from = _start;
        for (const Leg& leg : _legs) {
            if (t < leg.duration || &leg == &_legs.back()) {
                const float f = leg.duration > 0.f ? std::clamp(t / leg.duration, 0.f, 1.f) : 1.f;
                return at(leg, from, f);
            }
            t -= leg.duration;
            from = leg.to;
        }
        return from;
    }
    [[nodiscard]] float scale(float t) const {
        float value = _scales.empty() ? _scaleEnd : _scales.front().from;
        for (const Scale& step : _scales) {
            if (t < step.duration) {
                const float f = step.duration > 0.f ? t / step.duration : 1.f;
                return step.from + (step.to - step.from) * f;
            }
            t -= step.duration;
            value = step.to;
        }
        return value;
    }

private:
    enum class Kind { Jump, Move, EasedMove, Curve, Spline, RelativeSpline, Wait };
    struct Leg {
        Kind kind;
        float duration;
        Vec2 to;
        Vec2 c1, c2;
        float height;
        int hops;
        std::vector<Vec2> points;
    };
    struct Scale {
        float duration;
        float from;
        float to;
    };

    FlightPath& add(Leg leg) {
        _end = leg.to;
        _legs.push_back(std::move(leg));
        return *this;
    }

    static Vec2 at(const Leg& leg, const Vec2& from, float f) {
        switch (leg.kind) {
            case Kind::Jump: {
                float hop = std::fmod(f * static_cast<float>(leg.hops), 1.f);
                if (f >= 1.f) hop = 0.f;
                return from + (leg.to - from) * f + Vec2(0.f, leg.height * 4.f * hop * (1.f - hop));
            }
            case Kind::Move: return from + (leg.to - from) * f;
            case Kind::EasedMove: {
                const float e = f >= 1.f ? 1.f : std::exp2(10.f * (f - 1.f));
                return from + (leg.to - from) * e;
            }
            case Kind::Curve: {
                const float u = 1.f - f;
                return from * (u * u * u) + leg.c1 * (3.f * f * u * u) + leg.c2 * (3.f * f * f * u) + leg.to * (f * f * f);
            }
            case Kind::Spline: return cardinalSplinePoint(leg.points, 0.f, f);
            case Kind::RelativeSpline: return from + cardinalSplinePoint(leg.points, 0.f, f);
            case Kind::Wait: return from;
        }
        return from;
    }

    std::vector<Leg> _legs;
    std::vector<Scale> _scales;
    Vec2 _end;
    float _scaleEnd;
    Vec2 _start;
};

// A node and the path it should follow from the frame the flight started; `hidesAtEnd`: on the
// path's last frame it puts itself away instead of resting there.
struct Followed {
    const Node* node;
    FlightPath path;
    std::string name;
    bool hidesAtEnd = false;
};

// Steps frames of `dt` until every path has ended and checks each node on each frame of its
// path: "" when all kept to them, else where and when the first one strayed.
inline std::string strayFrom(EngineHarness& harness, const std::vector<Followed>& flights, float dt = 1.f / 60.f,
                             float tolerance = 0.05f) {
    int frames = 0;
    for (const Followed& f : flights) frames = std::max(frames, static_cast<int>(std::lround(f.path.duration() / dt)));
    for (int frame = 1; frame <= frames; ++frame) {
        harness.step(1, dt);
        const float t = static_cast<float>(frame) * dt;
        for (const Followed& f : flights) {
            const int last = static_cast<int>(std::lround(f.path.duration() / dt));
            if (frame > last) continue;
            if (f.hidesAtEnd && frame == last) {
                if (f.node->isVisible()) return f.name + " still shown at the end of its path";
                continue;
            }
            // Frame time and action time may differ by a rounding; where a leg ends on a frame,
            // either side of the seam will do.
            bool kept = false;
            Vec2 want;
            float scale = 0.f;
            const Vec2 got = f.node->getPosition();
            for (float jitter : {0.f, -1e-4f, 1e-4f}) {
                want = f.path.position(t + jitter);
                scale = f.path.scale(t + jitter);
                if (std::fabs(got.x - want.x) <= tolerance && std::fabs(got.y - want.y) <= tolerance &&
                    std::fabs(f.node->getScale() - scale) <= 1e-3f) {
                    kept = true;
                    break;
                }
            }
            if (!kept) {
                want = f.path.position(t);
                scale = f.path.scale(t);
                std::ostringstream out;
                out << f.name << " at frame " << frame << ": (" << got.x << ", " << got.y << ") scale "
                    << f.node->getScale() << ", the path has (" << want.x << ", " << want.y << ") scale " << scale;
                return out.str();
            }
        }
    }
    return {};
}

}  // namespace eng::test
