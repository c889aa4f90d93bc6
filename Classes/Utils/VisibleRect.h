#pragma once
// Points of the visible area in design points, re-read from the view at every call so that they
// never go stale after the view changes.
#include "engine/base/Types.h"

class VisibleRect {
public:
    static void lazyInit();
    [[nodiscard]] static eng::Rect getVisibleRect();
    [[nodiscard]] static eng::Vec2 left();
    [[nodiscard]] static eng::Vec2 right();
    [[nodiscard]] static eng::Vec2 top();
    [[nodiscard]] static eng::Vec2 bottom();
    [[nodiscard]] static eng::Vec2 center();
    [[nodiscard]] static eng::Vec2 leftTop();
    [[nodiscard]] static eng::Vec2 rightTop();
    [[nodiscard]] static eng::Vec2 leftBottom();
    [[nodiscard]] static eng::Vec2 rightBottom();

private:
    static eng::Rect s_visibleRect;
};
