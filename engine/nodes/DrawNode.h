/*
 * Keeps lists of shapes as its lasting state and rebuilds the triangles from them on each draw.
 * The vertex and index buffers are only scratch space, emptied by draw() and refilled through the
 * protected helpers.
 */
#pragma once
// Simple shapes (segments with round ends, dots, solid rectangles) in the node's space, drawn as
// coloured triangles; the shapes stay readable for tests.
#include <utility>
#include <vector>

#include "engine/base/Types.h"
#include "engine/nodes/Node.h"
#include "engine/render/RenderTypes.h"

namespace eng {

class DrawNode : public Node {
public:
    // The radius is half the band's width. A segment with a radius of zero or less stays in the
    // list but is not drawn.
    struct Segment {
        Vec2 from;
        Vec2 to;
        float radius = 0.f;
        Color4F color;
    };
    struct Dot {
        Vec2 position;
        float radius = 0.f;
        Color4F color;
    };

    static DrawNode* create();

    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawDot(const Vec2& position, float radius, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void clear();

    // These getters return the live lists, so a later recording call or clear() can invalidate
    // references to their elements.
    [[nodiscard]] const std::vector<Segment>& getSegments() const { return _segments; }
    [[nodiscard]] const std::vector<Dot>& getDots() const { return _dots; }
    [[nodiscard]] const std::vector<std::pair<Rect, Color4F>>& getSolidRects() const { return _rects; }

    void draw(render::Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    // Protected, so that outside code goes through create(), which also runs init().
    DrawNode() = default;
    void addDisc(const AffineTransform& t, const Vec2& centre, float radius, const Color4F& color);
    void addPolygon(const AffineTransform& t, const Vec2* points, int count, const Color4F& color);

    std::vector<Segment> _segments;
    std::vector<Dot> _dots;
    std::vector<std::pair<Rect, Color4F>> _rects;
    // Reused from frame to frame.
    std::vector<render::Vertex> _vertices;
    // The 16-bit index type is what forces the vertex limit in addPolygon().
    std::vector<std::uint16_t> _indices;
};

}  // namespace eng
