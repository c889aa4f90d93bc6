/*
 * Records rectangles, thick segments and dots in node space and turns them into coloured triangles
 * each time the node is drawn. The drawing calls only append a record; draw() empties its vertex
 * and index buffers, builds the shapes from convex polygons through addPolygon() and addDisc(),
 * and hands the result to the renderer in one call. Shapes stay recorded from frame to frame until
 * clear() is called.
 */
#include "engine/nodes/DrawNode.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/nodes/NodeCreate.h"
#include "engine/render/Renderer.h"

namespace eng {

DrawNode* DrawNode::create() {
    auto* node = new (std::nothrow) DrawNode();
    return finishCreate(node, node && node->init());
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    _segments.push_back({from, to, radius, color});
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
    _dots.push_back({position, radius, color});
}

// The two corners may come in any order: (5, 8) and (1, 2) are stored as origin (1, 2) with size 4
// by 6.
void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    float x0 = std::min(origin.x, destination.x), y0 = std::min(origin.y, destination.y);
    float x1 = std::max(origin.x, destination.x), y1 = std::max(origin.y, destination.y);
    _rects.emplace_back(Rect(x0, y0, x1 - x0, y1 - y0), color);
}

void DrawNode::clear() {
    _segments.clear();
    _dots.clear();
    _rects.clear();
}

// Adds a convex polygon as a triangle fan. Indices are 16-bit, so a polygon that would take the
// buffer past 60000 vertices is left out whole, as is one with fewer than three points.
void DrawNode::addPolygon(const AffineTransform& t, const Vec2* points, int count, const Color4F& color) {
    if (count < 3 || _vertices.size() + static_cast<std::size_t>(count) > 60000) return;
    const auto base = static_cast<std::uint16_t>(_vertices.size());
    const auto channel = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    const Color3B rgb(channel(color.r), channel(color.g), channel(color.b));
    // Node opacity scales the colour's own alpha, rounding down: alpha 0.5 becomes 128, and at
    // opacity 128 that gives 128 * 128 / 255 = 64.
    const auto alpha = static_cast<std::uint8_t>(channel(color.a) * _displayedOpacity / 255);
    for (int i = 0; i < count; ++i) {
        render::Vertex v;
        const Vec2 p = t.apply(points[i]);
        v.x = p.x;
        v.y = p.y;
        render::setVertexColor(v, Color3B(static_cast<std::uint8_t>(rgb.r * _displayedColor.r / 255),
                                          static_cast<std::uint8_t>(rgb.g * _displayedColor.g / 255),
                                          static_cast<std::uint8_t>(rgb.b * _displayedColor.b / 255)),
                               alpha);
        _vertices.push_back(v);
    }
    // Every triangle shares the first corner, so four points give (0, 1, 2) and (0, 2, 3), offset
    // by base.
    for (int i = 1; i + 1 < count; ++i) {
        _indices.push_back(base);
        _indices.push_back(static_cast<std::uint16_t>(base + i));
        _indices.push_back(static_cast<std::uint16_t>(base + i + 1));
    }
}

void DrawNode::addDisc(const AffineTransform& t, const Vec2& centre, float radius, const Color4F& color) {
    constexpr int kSides = 24;
    Vec2 points[kSides];
    for (int i = 0; i < kSides; ++i) {
        const float a = 2.f * std::numbers::pi_v<float> * static_cast<float>(i) / kSides;
        points[i] = centre + Vec2(std::cos(a), std::sin(a)) * radius;
    }
    addPolygon(t, points, kSides, color);
}

void DrawNode::draw(render::Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (_displayedOpacity == 0 || (_segments.empty() && _dots.empty() && _rects.empty())) return;
    _vertices.clear();
    _indices.clear();
    // Rectangles go first, then segments, then dots, whatever order they were recorded in.
    for (const auto& [rect, color] : _rects) {
        const Vec2 corners[4] = {{rect.getMinX(), rect.getMinY()}, {rect.getMaxX(), rect.getMinY()},
                                 {rect.getMaxX(), rect.getMaxY()}, {rect.getMinX(), rect.getMaxY()}};
        addPolygon(nodeToWorld, corners, 4, color);
    }
    for (const Segment& s : _segments) {
        // A band of the segment's width with a round cap at each end.
        const Vec2 d = s.to - s.from;
        const float length = d.length();
        if (s.radius <= 0.f) continue;
        // From (0, 0) to (10, 0) with radius 2, n is (0, 2) and the band spans y from -2 to 2. A
        // segment of zero length skips this division and is drawn by its caps alone.
        if (length > 0.f) {
            const Vec2 n = Vec2(-d.y, d.x) * (s.radius / length);
            const Vec2 band[4] = {s.from + n, s.from - n, s.to - n, s.to + n};
            addPolygon(nodeToWorld, band, 4, s.color);
        }
        addDisc(nodeToWorld, s.from, s.radius, s.color);
        addDisc(nodeToWorld, s.to, s.radius, s.color);
    }
    for (const Dot& dot : _dots)
        if (dot.radius > 0.f) addDisc(nodeToWorld, dot.position, dot.radius, dot.color);
    if (_vertices.empty()) return;
    renderer.addTriangles(render::DrawState{nullptr, _glProgram.get(), {}}, _vertices.data(),
                          static_cast<int>(_vertices.size()), _indices.data(), static_cast<int>(_indices.size()));
}

}  // namespace eng
