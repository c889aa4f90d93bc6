#include "engine/nodes/DrawNode.h"

#include <algorithm>

#include "engine/nodes/NodeCreate.h"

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

}  // namespace eng
