#pragma once
// The view: frame size in pixels, design resolution and fit policy, and the conversion of screen
// touches (pixels, origin top-left) into design points (origin bottom-left).
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Touch;

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, UNKNOWN };

class GLView : public Ref {
public:
    static GLView* create(const std::string& viewName);
    static GLView* createWithRect(const std::string& viewName, const Rect& rect);
    bool init(const std::string& viewName, const Rect& rect);
    ~GLView() override;

    [[nodiscard]] const std::string& getViewName() const { return _viewName; }
    void setFrameSize(float width, float height);
    [[nodiscard]] const Size& getFrameSize() const { return _frameSize; }

    // FIXED_WIDTH: the design width fills the frame width; the design height becomes
    // frame height * design width / frame width, rounded up to a whole point (640 x 854 and
    // 768 x 1024 both give 427, 720 x 1280 gives 569).
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    [[nodiscard]] const Size& getDesignResolutionSize() const { return _designResolutionSize; }
    [[nodiscard]] ResolutionPolicy getResolutionPolicy() const { return _policy; }
    [[nodiscard]] Size getVisibleSize() const;
    [[nodiscard]] Vec2 getVisibleOrigin() const;
    [[nodiscard]] Rect getVisibleRect() const { return {getVisibleOrigin(), getVisibleSize()}; }
    [[nodiscard]] float getScaleX() const { return _scaleX; }
    [[nodiscard]] float getScaleY() const { return _scaleY; }
    // Where the design area lands in the frame, in pixels (origin top-left).
    [[nodiscard]] const Rect& getViewPortRect() const { return _viewPortRect; }

    // Screen pixels (origin top-left) to design points (origin bottom-left) and back.
    [[nodiscard]] Vec2 convertScreenToDesign(const Vec2& screen) const;
    [[nodiscard]] Vec2 convertDesignToScreen(const Vec2& design) const;

    // Touch input from the platform, in screen pixels.
    void handleTouchesBegin(int num, const int ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int num, const int ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int num, const int ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int num, const int ids[], const float xs[], const float ys[]);
    // Fingers currently down.
    [[nodiscard]] std::size_t getActiveTouchCount() const { return _touches.size(); }

    [[nodiscard]] bool isOpenGLReady() const { return true; }
    void end() {}

private:
    void updateDesignResolutionSize();
    void handleTouches(int code, int num, const int ids[], const float xs[], const float ys[]);

    std::string _viewName;
    Size _frameSize;
    Size _designResolutionSize;
    Size _requestedDesignSize;
    Size _screenSize;
    ResolutionPolicy _policy = ResolutionPolicy::UNKNOWN;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    Rect _viewPortRect;
    std::map<int, RefPtr<Touch>> _touches;  // by platform id
};

}  // namespace eng
