#pragma once
// Where the renderer draws: an OpenGL ES 2 context and its default framebuffer. The engine makes
// an off-screen one with EGL when there is no window; the desktop glue hands over its window's.
// Everything is called on the main thread.
namespace eng::render {

class RenderSurface {
public:
    virtual ~RenderSurface() = default;
    // Makes this surface's context current on the calling thread; false when it cannot be.
    virtual bool makeCurrent() = 0;
    // Shows the finished frame (a buffer swap); nothing off-screen.
    virtual void present() = 0;
    // The default framebuffer's size in pixels (a scaled-down window can be smaller than the frame).
    [[nodiscard]] virtual int pixelWidth() const = 0;
    [[nodiscard]] virtual int pixelHeight() const = 0;
};

}  // namespace eng::render
