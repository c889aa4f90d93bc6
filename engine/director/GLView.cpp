/*
 * Fits a design area measured in points into a pixel frame and turns raw platform touches into
 * dispatched Touch objects. A new frame size or a new design request leads to
 * updateDesignResolutionSize(), which derives the scales, the effective design size and the
 * viewport. The coordinate conversions and the visible-area getters read those derived values, so
 * they follow the latest accepted sizes. Touch input is converted to design points, matched by id
 * against the fingers already down, and handed to the event dispatcher as one batch.
 */
#include "engine/director/GLView.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/ScratchVector.h"
#include "engine/director/Director.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"

namespace eng {

namespace {

// A derived design length this close to a whole point is taken as that point, so that a frame
// of 640 x 854 gives a visible top of exactly 427 for code that compares it with ==.
float snapToWholePoint(float v) {
    const float whole = std::round(v);
    return std::fabs(v - whole) <= 1e-3f ? whole : v;
}

// Layout code branches on whole-point visible heights (== 427, == 480), so the fixed-width height
// is rounded up: a 3:4 frame (768 x 1024, 426.67) shows 427 like 640 x 854.
float roundUpToWholePoint(float v) { return std::ceil(snapToWholePoint(v)); }

// Sizes end up as divisors in the scale arithmetic, so zero, negative, infinite and NaN lengths
// are all turned away here.
bool isUsableSize(float w, float h) { return std::isfinite(w) && std::isfinite(h) && w > 0.f && h > 0.f; }

}  // namespace

GLView* GLView::create(const std::string& viewName) { return createWithRect(viewName, Rect(0, 0, 640, 960)); }

GLView* GLView::createWithRect(const std::string& viewName, const Rect& rect) {
    return createAutoreleased<GLView>(viewName, rect);
}

bool GLView::init(const std::string& viewName, const Rect& rect) {
    _viewName = viewName;
    // On a new view the policy is still UNKNOWN, so this only stores the frame; both scales stay 1
    // until a design resolution is set.
    setFrameSize(rect.size.width, rect.size.height);
    return true;
}

GLView::~GLView() = default;

void GLView::setFrameSize(float width, float height) {
    if (!isUsableSize(width, height)) {
        log("GLView: frame size %g x %g ignored (must be positive)", static_cast<double>(width),
            static_cast<double>(height));
        return;
    }
    _frameSize = Size(width, height);
    _screenSize = _frameSize;
    // A resize under an active policy recomputes everything derived; touches already down keep
    // their last location until their next event.
    if (_policy != ResolutionPolicy::UNKNOWN) updateDesignResolutionSize();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (!isUsableSize(width, height) || policy == ResolutionPolicy::UNKNOWN) {
        log("GLView: design resolution %g x %g ignored (needs a positive size and a policy)",
            static_cast<double>(width), static_cast<double>(height));
        return;
    }
    // The request is kept apart from the derived size, so each later resize starts from the
    // caller's numbers and not from a height or width adjusted for an earlier frame.
    _requestedDesignSize = Size(width, height);
    _policy = policy;
    updateDesignResolutionSize();
}

void GLView::updateDesignResolutionSize() {
    if (!isUsableSize(_frameSize.width, _frameSize.height) ||
        !isUsableSize(_requestedDesignSize.width, _requestedDesignSize.height))
        return;
    Size design = _requestedDesignSize;
    _scaleX = _frameSize.width / design.width;
    _scaleY = _frameSize.height / design.height;
    switch (_policy) {
        // The larger scale covers the frame and crops the other axis: 320 x 480 in 640 x 1136
        // gives scales 2 and 2.37, so 2.37 is used and about 59 pixels are cut at each side.
        case ResolutionPolicy::NO_BORDER: _scaleX = _scaleY = std::max(_scaleX, _scaleY); break;
        // The smaller scale keeps the whole design visible: the same sizes use 2, leaving 88-pixel
        // bars above and below.
        case ResolutionPolicy::SHOW_ALL: _scaleX = _scaleY = std::min(_scaleX, _scaleY); break;
        case ResolutionPolicy::FIXED_HEIGHT:
            _scaleX = _scaleY;
            design.width = snapToWholePoint(_frameSize.width / _scaleX);
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            _scaleY = _scaleX;
            // Rounding up can make the viewport slightly taller than the frame: width 320 in 768 x
            // 1024 gives scale 2.4 and height 427, so 1024.8 pixels and a y origin of -0.4.
            design.height = roundUpToWholePoint(_frameSize.height / _scaleY);
            break;
        case ResolutionPolicy::EXACT_FIT:
        case ResolutionPolicy::UNKNOWN: break;
    }
    _designResolutionSize = design;
    const float vw = design.width * _scaleX;
    const float vh = design.height * _scaleY;
    // Centred in the frame; the origin turns negative on an axis where the scaled design overflows
    // it.
    _viewPortRect = Rect((_frameSize.width - vw) / 2.f, (_frameSize.height - vh) / 2.f, vw, vh);
}

Size GLView::getVisibleSize() const {
    if (_policy == ResolutionPolicy::NO_BORDER)
        return Size(_frameSize.width / _scaleX, _frameSize.height / _scaleY);
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const {
    if (_policy == ResolutionPolicy::NO_BORDER) {
        // Half of the cropped length lies on each side: a design width of 320 with 270.4 visible
        // starts at x = 24.8.
        const Size visible = getVisibleSize();
        return Vec2((_designResolutionSize.width - visible.width) / 2.f,
                    (_designResolutionSize.height - visible.height) / 2.f);
    }
    return Vec2::ZERO;
}

Vec2 GLView::convertScreenToDesign(const Vec2& screen) const {
    const float x = (screen.x - _viewPortRect.origin.x) / _scaleX;
    const float yDown = (screen.y - _viewPortRect.origin.y) / _scaleY;
    // Flips the axis: the viewport's top edge maps to the full design height. Nothing is clamped,
    // so a point in a border bar lands outside the design area.
    return Vec2(x, _designResolutionSize.height - yDown);
}

Vec2 GLView::convertDesignToScreen(const Vec2& design) const {
    const float x = design.x * _scaleX + _viewPortRect.origin.x;
    const float y = (_designResolutionSize.height - design.y) * _scaleY + _viewPortRect.origin.y;
    return Vec2(x, y);
}

void GLView::handleTouchesBegin(int num, const int ids[], const float xs[], const float ys[]) {
    handleTouches(static_cast<int>(EventTouch::EventCode::BEGAN), num, ids, xs, ys);
}

void GLView::handleTouchesMove(int num, const int ids[], const float xs[], const float ys[]) {
    handleTouches(static_cast<int>(EventTouch::EventCode::MOVED), num, ids, xs, ys);
}

void GLView::handleTouchesEnd(int num, const int ids[], const float xs[], const float ys[]) {
    handleTouches(static_cast<int>(EventTouch::EventCode::ENDED), num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, const int ids[], const float xs[], const float ys[]) {
    handleTouches(static_cast<int>(EventTouch::EventCode::CANCELLED), num, ids, xs, ys);
}

void GLView::handleTouches(int code, int num, const int ids[], const float xs[], const float ys[]) {
    if (num <= 0) return;
    if (!ids || !xs || !ys) {
        log("GLView: touch input without ids or coordinates (ignored)");
        return;
    }
    const bool began = code == static_cast<int>(EventTouch::EventCode::BEGAN);
    const bool finishing = code == static_cast<int>(EventTouch::EventCode::ENDED) ||
                           code == static_cast<int>(EventTouch::EventCode::CANCELLED);
    ScratchVector<RefPtr<Touch>> batch;
    for (int i = 0; i < num; ++i) {
        const Vec2 location = convertScreenToDesign(Vec2(xs[i], ys[i]));
        auto it = _touches.find(ids[i]);
        if (began) {
            // The map is updated inside the loop, so an id repeated within one call is caught here
            // too; the first Touch stays tracked, unchanged.
            if (it != _touches.end()) {
                log("GLView: touch %d began while already down (ignored)", ids[i]);
                continue;
            }
            auto touch = RefPtr<Touch>::adopt(new Touch());
            touch->setTouchInfo(ids[i], location);
            // Copied into the batch before the move below empties the local pointer.
            batch->emplace_back(touch);
            _touches.emplace(ids[i], std::move(touch));
            continue;
        }
        if (it == _touches.end()) continue;  // a move or end of a touch that never began here
        it->second->setTouchInfo(ids[i], location);
        batch->emplace_back(it->second);
        if (finishing) _touches.erase(it);  // `batch` holds it through the dispatch
    }
    if (batch->empty()) return;
    // The dispatcher takes raw pointers, so `batch` has to outlive the call; finished touches have
    // already left the map by then, and getActiveTouchCount() no longer counts them inside
    // callbacks.
    ScratchVector<Touch*> touches;
    for (auto& t : batch) touches->push_back(t.get());
    Director::getInstance()->getEventDispatcher()->dispatchTouchEvent(code, *touches);
}

}  // namespace eng
