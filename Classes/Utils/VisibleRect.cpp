/*
 * Computes the corners, edge midpoints and centre of the visible area. Each point method goes
 * through getVisibleRect, which first refreshes the shared rectangle from the current view, so no
 * setup call is needed.
 */
#include "Utils/VisibleRect.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"

eng::Rect VisibleRect::s_visibleRect;

// Runs in full at each call, despite its name. Until a view has existed, the rectangle keeps its
// default value.
void VisibleRect::lazyInit() {
    eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
    if (!view) {
        // Keep the last rectangle: layout code calls this freely and must get numbers back.
        static bool reported = false;
        if (!reported) eng::log("VisibleRect: no view, keeping the last visible rectangle");
        reported = true;
        return;
    }
    s_visibleRect = view->getVisibleRect();
}

eng::Rect VisibleRect::getVisibleRect() {
    lazyInit();
    return s_visibleRect;
}

namespace {
// Origin plus the given fractions of the size.
eng::Vec2 at(const eng::Rect& r, float fx, float fy) {
    return {r.origin.x + r.size.width * fx, r.origin.y + r.size.height * fy};
}
}  // namespace

eng::Vec2 VisibleRect::left() { return at(getVisibleRect(), 0.f, 0.5f); }
eng::Vec2 VisibleRect::right() { return at(getVisibleRect(), 1.f, 0.5f); }
eng::Vec2 VisibleRect::top() { return at(getVisibleRect(), 0.5f, 1.f); }
eng::Vec2 VisibleRect::bottom() { return at(getVisibleRect(), 0.5f, 0.f); }
eng::Vec2 VisibleRect::center() { return at(getVisibleRect(), 0.5f, 0.5f); }
eng::Vec2 VisibleRect::leftTop() { return at(getVisibleRect(), 0.f, 1.f); }
eng::Vec2 VisibleRect::rightTop() { return at(getVisibleRect(), 1.f, 1.f); }
eng::Vec2 VisibleRect::leftBottom() { return at(getVisibleRect(), 0.f, 0.f); }
eng::Vec2 VisibleRect::rightBottom() { return at(getVisibleRect(), 1.f, 0.f); }
