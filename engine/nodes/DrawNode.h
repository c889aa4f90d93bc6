#pragma once
// Records simple shapes (segments, dots, rectangles) for the drawing back-end; the headless engine
// keeps them so that tests can read what would be drawn.
#include <utility>
#include <vector>

#include "engine/base/Types.h"
#include "engine/nodes/Node.h"

namespace eng {

class DrawNode : public Node {
public:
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

    [[nodiscard]] const std::vector<Segment>& getSegments() const { return _segments; }
    [[nodiscard]] const std::vector<Dot>& getDots() const { return _dots; }
    [[nodiscard]] const std::vector<std::pair<Rect, Color4F>>& getSolidRects() const { return _rects; }

protected:
    DrawNode() = default;

    std::vector<Segment> _segments;
    std::vector<Dot> _dots;
    std::vector<std::pair<Rect, Color4F>> _rects;
};

}  // namespace eng
