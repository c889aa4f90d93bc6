#pragma once
// The endless flights and splits written down leg by leg with their scale steps: one table for
// the single-ball flights, one for the splits. The endless ball flies them, and so do the story
// ball's fixed-duration variants, so both suites check their balls against these tables.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "harness/FlightPath.h"

namespace endless_paths {

using eng::Vec2;
using eng::test::FlightPath;

// What a row needs of the flight it writes down. Every random draw of the flight gave `draw`
// (0 or 1), so every coin fell on its first value for 0 and its second for 1.
struct Flight {
    std::array<Vec2, 5> P;  // the landing points
    Vec2 start;             // where the ball was when the flight began
    float startScale = 0.4f;
    int landing = 0;        // where it landed, read from the ball
    long draw = 0;
    Vec2 player;            // the ball's PlayerPosition
    Vec2 opponent;          // the opponent position handed to the flight
    float exitY = 0.f;      // the visible bottom less the ball's box height
    float width = 320.f;    // the visible width

    [[nodiscard]] FlightPath path() const { return FlightPath(start, startScale); }
    [[nodiscard]] FlightPath pathFrom(const Vec2& from, float scale) const { return FlightPath(from, scale); }
    // The exit leg from landing point k: 0.5 s, 50 high, 100 to the side of k.
    void exit(FlightPath& p, int k, float duration = 0.5f, float height = 50.f) const {
        const float side = k < 2 ? -100.f : (k > 2 ? 100.f : 0.f);
        p.jump(duration, {P[static_cast<std::size_t>(k)].x + side, exitY}, height);
    }
    [[nodiscard]] Vec2 at(int k, float above = 0.f) const {
        return P[static_cast<std::size_t>(k)] + Vec2(0.f, above);
    }
};

struct FlightRow {
    const char* name;
    std::function<FlightPath(const Flight&)> path;
};

inline FlightPath flyPath(const Flight& c) {
    FlightPath p = c.path();
    p.jump(1.f, c.at(c.landing), 50.f, 2);
    c.exit(p, c.landing);
    p.scaleTo(1.f, 1.f);
    return p;
}

inline FlightPath fastPath(const Flight& c, float f) {
    const float h = f == 1.f ? 100.f : 50.f;
    FlightPath p = c.path();
    p.jump(0.7f * f, c.at(c.landing), h, 2);
    c.exit(p, c.landing, 0.3f * f, h);
    p.scaleTo(f, 1.f);
    return p;
}

// The curve over the far corner `corner` to 120 above the inner point `inner`.
inline FlightPath curvePath(const Flight& c, int corner, int inner) {
    const float y = c.start.y;
    FlightPath p = c.path();
    p.curve(0.5f, c.start, {c.P[static_cast<std::size_t>(corner)].x, y + std::fabs(c.P[2].y + 120.f - y) / 3.f},
            c.at(inner, 120.f));
    p.jump(0.6f, c.at(c.landing));
    c.exit(p, c.landing);
    p.scaleTo(1.6f, 1.f);
    return p;
}

inline std::vector<Vec2> spiralPoints(const Vec2& centre, float radius) {
    std::vector<Vec2> points;
    for (int a = 0; a <= 1430; a += 10) {
        const double rad = a * 3.14159265358979323846 / 180.0;
        points.push_back({centre.x + static_cast<float>(std::sin(rad)) * radius,
                          centre.y + static_cast<float>(std::cos(rad)) * radius});
        radius -= radius / 144.f;
    }
    return points;
}

// The single-ball flights, in the order of the endless ball's table.
inline const std::vector<FlightRow>& flights() {
    static const std::vector<FlightRow> table{
        {"Fly", flyPath},
        {"FastAtOne", [](const Flight& c) { return fastPath(c, 1.f); }},
        {"FastDemon", [](const Flight& c) { return fastPath(c, 9.f / 7.f); }},
        {"Blink", flyPath},
        {"Curve", [](const Flight& c) { return curvePath(c, 0, 1); }},
        {"Slider", [](const Flight& c) { return curvePath(c, 4, 3); }},
        // Bounces 150 above the inner point across from where it lands.
        {"Spin",
         [](const Flight& c) {
             FlightPath p = c.path();
             p.jump(0.5f, c.at(4 - c.landing, 150.f)).jump(0.5f, c.at(c.landing));
             c.exit(p, c.landing);
             p.scaleTo(1.f, 1.f);
             return p;
         }},
        {"ZigZag",
         [](const Flight& c) {
             FlightPath p = c.path();
             p.spline(1.f, {{0, 0}, {-40, 0}, {40, -20}, {-40, -40}, {40, -60}, {-40, -80}}, true);
             p.jump(0.6f, c.at(c.landing), 50.f, 2);
             c.exit(p, c.landing);
             p.scaleTo(2.1f, 1.f);
             return p;
         }},
        // The top stroke of a seven, a straight drop towards the far corner, one small hop.
        {"Number7",
         [](const Flight& c) {
             const int a = c.landing == 4 ? 1 : 3;
             const Vec2 M{c.P[static_cast<std::size_t>(a)].x, c.opponent.y - 50.f};
             const Vec2 L = c.at(c.landing);
             const float m = std::fabs(M.y - L.y) / std::fabs(M.x - L.x);
             FlightPath p = c.path();
             p.easedMove(0.5f, M).jump(0.2f, {a == 1 ? L.x - 100.f / m : L.x + 100.f / m, L.y + 100.f}, 0.f);
             p.jump(0.5f, L);
             c.exit(p, c.landing);
             p.scaleTo(0.7f, 1.f);
             return p;
         }},
        // Hangs half a second 150 above the inner point of the draw.
        {"Pause",
         [](const Flight& c) {
             const int b = 1 + static_cast<int>(c.draw);
             FlightPath p = c.path();
             p.jump(0.5f, c.at(b, 150.f)).wait(0.5f).jump(0.5f, c.at(c.landing));
             c.exit(p, c.landing);
             p.scaleTo(0.5f, 0.9f).scaleWait(1.f).scaleTo(0.5f, 1.f);
             return p;
         }},
        // The letter N: a bounce, straight back up the table, straight down, a hop.
        {"N",
         [](const Flight& c) {
             const int k = c.landing;
             FlightPath p = c.path();
             p.jump(0.5f, c.at(4 - k, 80.f)).move(0.3f, {c.P[static_cast<std::size_t>(k)].x, c.opponent.y - 50.f});
             p.jump(0.3f, c.at(k, 100.f), 0.f).jump(0.5f, c.at(k));
             c.exit(p, k);
             p.scaleTo(0.5f, 0.9f).scaleTo(0.3f, 0.5f).scaleTo(0.8f, 1.f);
             return p;
         }},
        {"ZoomIn",
         [](const Flight& c) {
             FlightPath p = c.path();
             p.move(0.5f, {c.P[2].x, c.start.y - 30.f}).easedMove(0.4f, c.at(2, 100.f)).jump(0.5f, c.at(c.landing));
             c.exit(p, c.landing);
             p.scaleTo(0.5f, 4.f).scaleTo(0.4f, 0.8f).scaleTo(1.f, 1.f);
             return p;
         }},
        // Four shrinking turns about the middle of the way to the player, starting on the first.
        {"Spiral",
         [](const Flight& c) {
             const std::vector<Vec2> points = spiralPoints((c.start + c.player) / 2.f, (c.start.y - c.player.y) / 3.f);
             FlightPath p = c.path();
             p.spline(2.f, points, false).jump(1.f, c.at(c.landing), 50.f, 2);
             c.exit(p, c.landing);
             p.scaleTo(3.5f, 1.f);
             return p;
         }},
        // A lob 300 high over the inner point of the coin.
        {"BackSpin",
         [](const Flight& c) {
             const int b = c.draw ? 3 : 1;
             FlightPath p = c.path();
             p.jump(1.f, c.at(b, 150.f), 300.f).jump(0.5f, c.at(c.landing));
             c.exit(p, c.landing);
             p.scaleTo(0.5f, 0.9f).scaleWait(0.5f).scaleTo(0.5f, 1.f);
             return p;
         }},
        {"HalfSpiral",
         [](const Flight& c) {
             const float s = c.landing == 0 ? 1.f : -1.f;
             const float q = c.width / 4.f;
             const float x = c.start.x;
             const float Y = c.player.y + 100.f;
             FlightPath p = c.path();
             p.curve(0.3f, {x, Y}, {x + s * q, Y - q}, {x + s * q, Y});
             p.curve(0.3f, {x + s * q, Y + q}, {x, Y}, {c.player.x - 50.f * s, c.player.y + 50.f});
             p.jump(0.5f, c.at(c.landing));
             c.exit(p, c.landing);
             p.scaleTo(1.6f, 1.f);
             return p;
         }},
    };
    return table;
}

// --- splits -------------------------------------------------------------------------------

// A split's balls: the real one, then its fakes (each where it stood and at its scale).
struct Split : Flight {
    std::array<int, 3> order{};    // the landing order the split left behind
    std::vector<Vec2> fakeAt;      // each fake's position when the split began
    std::vector<float> fakeScale;  // and its scale
    std::vector<Vec2> fakeHome;    // and its home position
};

// One ball of a split: its path and whether it puts itself away when the path ends.
struct SplitBall {
    FlightPath path;
    bool hidesAtEnd = false;
};

struct SplitRow {
    const char* name;
    std::function<std::vector<SplitBall>(const Split&)> paths;
};

inline std::vector<SplitBall> seperatePaths(const Split& c, int count) {
    std::vector<SplitBall> out;
    out.push_back({flyPath(c)});
    for (int i = 0; i < 2; ++i) {
        const int q = count > 2 ? c.order[static_cast<std::size_t>(i)] : 4 - c.landing;
        FlightPath p = c.pathFrom(c.fakeHome[static_cast<std::size_t>(i)], c.fakeScale[static_cast<std::size_t>(i)]);
        p.jump(1.f, c.at(q), 50.f, 2);
        c.exit(p, q);
        p.scaleTo(1.f, 1.f);
        out.push_back({p, true});
    }
    return out;
}

inline const std::vector<SplitRow>& splits() {
    static const std::vector<SplitRow> table{
        {"ThreeWay", [](const Split& c) { return seperatePaths(c, 3); }},
        {"TwoWay", [](const Split& c) { return seperatePaths(c, 2); }},
        // Every ball hovers 150 above the centre point from 0.5 s to 1 s, then lands.
        {"Pause",
         [](const Split& c) {
             std::vector<SplitBall> out;
             for (int i = -1; i < 2; ++i) {
                 const int k = i < 0 ? c.landing : c.order[static_cast<std::size_t>(i)];
                 FlightPath p = i < 0 ? c.path() : c.pathFrom(c.start, c.fakeScale[static_cast<std::size_t>(i)]);
                 p.jump(0.5f, c.at(2, 150.f)).wait(0.5f).jump(0.5f, c.at(k));
                 c.exit(p, k);
                 p.scaleTo(0.5f, 0.9f).scaleWait(0.5f).scaleTo(0.5f, 1.f);
                 out.push_back({p});
             }
             return out;
         }},
        // Lobs 300 high over opposite inner points.
        {"BackSpin",
         [](const Split& c) {
             std::vector<SplitBall> out;
             for (int i = -1; i < 1; ++i) {
                 const bool right = (i < 0) == (c.draw != 0);
                 const int rise = right ? 3 : 1;
                 const int k = i < 0 ? c.landing : static_cast<int>(c.draw) + (right ? 2 : 0);
                 FlightPath p = i < 0 ? c.path() : c.pathFrom(c.start, c.fakeScale[0]);
                 p.jump(0.8f, c.at(rise, 150.f), 300.f).jump(0.5f, c.at(k));
                 c.exit(p, k);
                 p.scaleTo(1.8f, 1.f);
                 out.push_back({p});
             }
             return out;
         }},
        // Mirror-image zigzags onto opposite corners.
        {"ZigZag",
         [](const Split& c) {
             std::vector<SplitBall> out;
             for (int i = -1; i < 1; ++i) {
                 const float flip = (c.draw == 0 ? -1.f : 1.f) * (i < 0 ? 1.f : -1.f);
                 std::vector<Vec2> points{{0, 0}};
                 for (int n = 0; n >= -80; n -= 20) points.push_back({flip * (n % 40 == 0 ? -60.f : 60.f), static_cast<float>(n)});
                 const int k = i < 0 ? c.landing : 4 - c.landing;
                 FlightPath p = i < 0 ? c.path() : c.pathFrom(c.start, c.fakeScale[0]);
                 p.spline(1.f, points, true).jump(0.6f, c.at(k), 50.f, 2);
                 c.exit(p, k);
                 p.scaleTo(2.1f, 1.f);
                 out.push_back({p});
             }
             return out;
         }},
        // The fakes fan out above points 0, 1, 3 and 4 and land one by one; the real ball waits
        // over the centre and lands last. The fourth fake lands on the point it waited above.
        {"Staggered",
         [](const Split& c) {
             std::vector<SplitBall> out;
             const float apex = c.P[2].y + 200.f;
             FlightPath real = c.path();
             real.jump(0.5f, {c.P[2].x, apex}).wait(5 * 0.2f + 0.5f).jump(0.5f, c.at(c.landing));
             c.exit(real, c.landing);
             real.scaleTo(0.5f, 0.9f).scaleWait(5 * 0.2f + 0.5f).scaleTo(0.5f, 1.f);
             out.push_back({real});
             for (int i = 0; i < 4; ++i) {
                 const int lane = i < 2 ? i : i + 1;
                 const int k = i < 3 ? c.order[static_cast<std::size_t>(i)] : lane;
                 const float wait = 0.2f + 0.2f * static_cast<float>(i);
                 FlightPath p = c.pathFrom(c.start, c.fakeScale[static_cast<std::size_t>(i)]);
                 p.jump(0.5f, {c.P[2].x, apex}).move(0.5f, {c.P[static_cast<std::size_t>(lane)].x, apex}).wait(wait);
                 p.jump(0.5f, c.at(k));
                 c.exit(p, k);
                 p.scaleTo(0.5f, 0.9f).scaleWait(wait).scaleTo(0.5f, 1.f);
                 out.push_back({p});
             }
             return out;
         }},
        // From one corner across to the other, together 150 above the centre, then apart; the real
        // ball leaves toward the corner it swung to, wherever it lands.
        {"Spin",
         [](const Split& c) {
             std::vector<SplitBall> out;
             const int a = c.draw ? 4 : 0;
             const Vec2 A = c.at(a, 70.f);
             const Vec2 B = c.at(4 - a, 70.f);
             for (int i = -1; i < 2; ++i) {
                 const int k = i < 0 ? c.landing : c.order[static_cast<std::size_t>(i)];
                 FlightPath p = i < 0 ? c.path() : c.pathFrom(c.start, c.fakeScale[static_cast<std::size_t>(i)]);
                 p.move(0.5f, A).curve(0.5f, A, c.at(2, 230.f), B).jump(0.5f, c.at(2, 150.f)).jump(0.5f, c.at(k));
                 if (i < 0)
                     p.jump(0.5f, {c.P[static_cast<std::size_t>(k)].x + (a == 0 ? 100.f : -100.f), c.exitY});
                 else
                     c.exit(p, k);
                 p.scaleTo(0.5f, 0.9f).scaleTo(0.5f, 0.7f).scaleTo(1.f, 1.f);
                 out.push_back({p});
             }
             return out;
         }},
        // Up over the centre, two by two over the inner points, then onto the points beside them.
        {"Twice",
         [](const Split& c) {
             std::vector<SplitBall> out;
             const int a = c.draw ? 3 : 1;
             const int other = a == 1 ? (c.landing == 0 ? 2 : 0) : (c.landing == 2 ? 4 : 2);
             const int lanes[] = {a, a, 4 - a, 4 - a};
             const int points[] = {c.landing, other, 4 - a == 1 ? 0 : 2, 4 - a == 1 ? 2 : 4};
             for (int i = 0; i < 4; ++i) {
                 FlightPath p = i == 0 ? c.path() : c.pathFrom(c.start, c.fakeScale[static_cast<std::size_t>(i - 1)]);
                 p.jump(0.5f, c.at(2, 200.f)).jump(0.5f, c.at(lanes[i], 150.f)).jump(0.5f, c.at(points[i]));
                 c.exit(p, points[i]);
                 p.scaleTo(2.f, 1.f);
                 out.push_back({p});
             }
             return out;
         }},
    };
    return table;
}

}  // namespace endless_paths
