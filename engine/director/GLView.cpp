#include "engine/director/GLView.h"

namespace eng {

GLView* GLView::create(const std::string& viewName) { return createWithRect(viewName, Rect(0, 0, 640, 960)); }
GLView* GLView::createWithRect(const std::string& viewName, const Rect& rect) {
    return createAutoreleased<GLView>(viewName, rect);
}
bool GLView::init(const std::string& viewName, const Rect& rect) {
    _viewName = viewName;
    setFrameSize(rect.size.width, rect.size.height);
    return true;
}
void GLView::setFrameSize(float width, float height) { _frameSize = Size(width, height); }
void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    _designResolutionSize = Size(width, height);
    _policy = policy;
}
Size GLView::getVisibleSize() const { return _designResolutionSize; }
Vec2 GLView::getVisibleOrigin() const { return Vec2::ZERO; }
Vec2 GLView::convertScreenToDesign(const Vec2& screen) const { return screen; }
Vec2 GLView::convertDesignToScreen(const Vec2& design) const { return design; }
void GLView::handleTouchesBegin(int, const int[], const float[], const float[]) {}
void GLView::handleTouchesMove(int, const int[], const float[], const float[]) {}
void GLView::handleTouchesEnd(int, const int[], const float[], const float[]) {}
void GLView::handleTouchesCancel(int, const int[], const float[], const float[]) {}
void GLView::updateDesignResolutionSize() {}
void GLView::handleTouches(int, int, const int[], const float[], const float[]) {}

}  // namespace eng
