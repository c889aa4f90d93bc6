/*
 * Draws a sprite's picture only as far as a percentage has got, either clipped to a rectangle or
 * cut into a triangle fan. Each draw asks the sprite afresh for its quad, texture and blend
 * function, works out the visible shape in content space, and only then moves the points to world
 * space and colours them. The sprite is just a source of picture data here: transform, shader
 * program and displayed colour come from the timer.
 */
#include "engine/nodes/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Texture2D.h"

namespace eng {

namespace {

// The vertex at content point (x, y) of a sprite quad (corners bottom-left, bottom-right,
// top-left, top-right), its texture coordinate interpolated across the quad.
render::Vertex pointOf(const render::Vertex (&q)[4], float x, float y) {
    // A flipped sprite gives a negative width or height, and the division still comes out right:
    // with corners at x 100 and 0, x = 25 gives s = -75 / -100 = 0.75. A side of zero length uses
    // 0 instead of dividing by it.
    const float w = q[1].x - q[0].x, h = q[2].y - q[0].y;
    const float s = w != 0.f ? std::clamp((x - q[0].x) / w, 0.f, 1.f) : 0.f;
    const float t = h != 0.f ? std::clamp((y - q[0].y) / h, 0.f, 1.f) : 0.f;
    render::Vertex v;
    v.x = x;
    v.y = y;
    // All four corners are weighted, so a frame stored turned in its sheet, where u changes along
    // y, needs no special case.
    v.u = (1 - s) * (1 - t) * q[0].u + s * (1 - t) * q[1].u + (1 - s) * t * q[2].u + s * t * q[3].u;
    v.v = (1 - s) * (1 - t) * q[0].v + s * (1 - t) * q[1].v + (1 - s) * t * q[2].v + s * t * q[3].v;
    return v;
}

}  // namespace

ProgressTimer::ProgressTimer() { _anchorPoint = Vec2::ANCHOR_MIDDLE; }

ProgressTimer::~ProgressTimer() = default;

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) {
        log("ProgressTimer: cannot create from a null sprite");
        return nullptr;
    }
    auto* timer = new (std::nothrow) ProgressTimer();
    return finishCreate(timer, timer && timer->initWithSprite(sprite));
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    setSprite(sprite);
    return sprite != nullptr;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    // The content size is copied only when a different sprite comes in; setting the same one again
    // leaves it as it is.
    if (sprite == _sprite.get()) return;
    _sprite = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    _midpoint = Vec2(std::clamp(midpoint.x, 0.f, 1.f), std::clamp(midpoint.y, 0.f, 1.f));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    _barChangeRate = Vec2(std::clamp(rate.x, 0.f, 1.f), std::clamp(rate.y, 0.f, 1.f));
}

void ProgressTimer::setPercentage(float percentage) { _percentage = std::clamp(percentage, 0.f, 100.f); }

Rect ProgressTimer::getBarRect() const {
    float alpha = _percentage / 100.f;
    // Along an axis with change rate 0 the bar is always full; with 1 it grows out of the midpoint.
    float fx = _barChangeRate.x * alpha + (1.f - _barChangeRate.x);
    // At 50 percent a change rate of 0.5 gives 0.5 * 0.5 + 0.5 = 0.75 of the height.
    float fy = _barChangeRate.y * alpha + (1.f - _barChangeRate.y);
    float w = _contentSize.width * fx, h = _contentSize.height * fy;
    // The midpoint shares out the space the bar leaves free. With a width of 200, w = 50 and
    // midpoint 0.5, the bar starts at 75; midpoint 0 pins it to the left edge and 1 to the right.
    float x = _midpoint.x * (_contentSize.width - w);
    float y = _midpoint.y * (_contentSize.height - h);
    return {x, y, w, h};
}

void ProgressTimer::setColor(const Color3B& color) {
    Node::setColor(color);
    if (_sprite) _sprite->setColor(color);
}

void ProgressTimer::setOpacity(std::uint8_t opacity) {
    Node::setOpacity(opacity);
    if (_sprite) _sprite->setOpacity(opacity);
}

void ProgressTimer::draw(render::Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (!_sprite || _displayedOpacity == 0 || _percentage <= 0.f) return;
    render::Vertex quad[4];
    if (!_sprite->contentQuad(quad)) return;
    // A flipped sprite lists its right or top corners first, so the edges are sorted before use.
    const float qx0 = std::min(quad[0].x, quad[1].x), qx1 = std::max(quad[0].x, quad[1].x);
    const float qy0 = std::min(quad[0].y, quad[2].y), qy1 = std::max(quad[0].y, quad[2].y);
    const render::DrawState state{_sprite->getTexture(), _glProgram.get(), _sprite->getBlendFunc()};
    auto finish = [&](render::Vertex& v) {
        const Vec2 p = nodeToWorld.apply(Vec2(v.x, v.y));
        v.x = p.x;
        v.y = p.y;
        render::setVertexColor(v, _displayedColor, _displayedOpacity);
    };

    if (_type == Type::BAR) {
        const Rect bar = getBarRect();
        // The bar is measured over the whole content size, but a trimmed picture may cover less.
        // With the quad from 20 to 80, a bar from 0 to 30 shows 20 to 30, and one from 0 to 10
        // shows nothing.
        const float x0 = std::max(qx0, bar.getMinX()), x1 = std::min(qx1, bar.getMaxX());
        const float y0 = std::max(qy0, bar.getMinY()), y1 = std::min(qy1, bar.getMaxY());
        if (!(x1 > x0) || !(y1 > y0)) return;
        render::Vertex out[4] = {pointOf(quad, x0, y0), pointOf(quad, x1, y0), pointOf(quad, x0, y1),
                                 pointOf(quad, x1, y1)};
        for (auto& v : out) finish(v);
        renderer.addQuad(state, out);
        return;
    }

    // Radial: a fan from the midpoint over the part of the quad the sweep has passed.
    const float cx = qx0 + _midpoint.x * (qx1 - qx0), cy = qy0 + _midpoint.y * (qy1 - qy0);
    const float sweep = _percentage / 100.f * 2.f * std::numbers::pi_v<float>;
    const float dir = _reverseDirection ? -1.f : 1.f;
    auto angleOf = [&](float x, float y) {
        // Passing x before y puts zero at straight up and makes angles grow clockwise, so a point
        // directly to the right gets pi/2. A negative `dir` mirrors x, which lets the rest of the
        // code treat both directions alike.
        float a = std::atan2(dir * (x - cx), y - cy);
        if (a < 0.f) a += 2.f * std::numbers::pi_v<float>;
        return a;
    };
    // Where the ray at angle `a` (clockwise from up) leaves the quad.
    auto exitPoint = [&](float a) {
        const float dx = dir * std::sin(a), dy = std::cos(a);
        // The nearest side hit gives the exit, hence the smallest t. Sides almost parallel to the
        // ray are skipped, which avoids dividing by nearly zero.
        float t = 1e30f;
        if (dx > 1e-6f) t = std::min(t, (qx1 - cx) / dx);
        if (dx < -1e-6f) t = std::min(t, (qx0 - cx) / dx);
        if (dy > 1e-6f) t = std::min(t, (qy1 - cy) / dy);
        if (dy < -1e-6f) t = std::min(t, (qy0 - cy) / dy);
        if (t > 1e29f) t = 0.f;
        return Vec2(cx + dx * t, cy + dy * t);
    };
    // The quad's corners in sweep order, from twelve o'clock round.
    Vec2 corners[4] = {{qx1, qy1}, {qx1, qy0}, {qx0, qy0}, {qx0, qy1}};
    if (_reverseDirection) std::swap(corners[0], corners[3]), std::swap(corners[1], corners[2]);
    // At most seven entries are used: midpoint, start, four corners and end. They make five
    // triangles, or 15 indices.
    render::Vertex fan[8];
    int n = 0;
    fan[n++] = pointOf(quad, cx, cy);
    const Vec2 start = exitPoint(0.f);
    fan[n++] = pointOf(quad, start.x, start.y);
    for (const Vec2& c : corners) {
        const float a = angleOf(c.x, c.y);
        // At 30 percent the sweep is 108 degrees. In a square with a central midpoint the corners
        // lie at 45, 135, 225 and 315, so only the first is added and the fan has two triangles.
        if (a > 0.f && a < sweep) fan[n++] = pointOf(quad, c.x, c.y);
    }
    const Vec2 end = exitPoint(std::min(sweep, 2.f * std::numbers::pi_v<float>));
    fan[n++] = pointOf(quad, end.x, end.y);
    // Comes last because pointOf() needs positions still in content space.
    for (int i = 0; i < n; ++i) finish(fan[i]);
    std::uint16_t indices[18];
    int k = 0;
    for (int i = 1; i + 1 < n; ++i) {
        indices[k++] = 0;
        indices[k++] = static_cast<std::uint16_t>(i);
        indices[k++] = static_cast<std::uint16_t>(i + 1);
    }
    renderer.addTriangles(state, fan, n, indices, k);
}

}  // namespace eng
