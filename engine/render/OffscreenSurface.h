#pragma once
// An off-screen OpenGL ES 2 context through EGL, for runs without a window: Mesa's surfaceless
// platform (no X server, no DISPLAY) with a pbuffer, else the default display. Its pixel size is
// the pbuffer's; present() shows nothing. Make and destroy it on the main thread; detach it from
// the director (Director::setRenderSurface(nullptr)) before destroying it.
#include <memory>
#include <string>

#include "engine/render/RenderSurface.h"

namespace eng::render {

class OffscreenSurface final : public RenderSurface {
public:
    // Null, with what failed in `error`, when EGL or a GLES 2 context is not available.
    static std::unique_ptr<OffscreenSurface> create(int pixelWidth, int pixelHeight, std::string& error);
    ~OffscreenSurface() override;
    OffscreenSurface(const OffscreenSurface&) = delete;
    OffscreenSurface& operator=(const OffscreenSurface&) = delete;

    bool makeCurrent() override;
    void present() override {}
    [[nodiscard]] int pixelWidth() const override { return _width; }
    [[nodiscard]] int pixelHeight() const override { return _height; }

private:
    struct Egl;
    OffscreenSurface(std::unique_ptr<Egl> egl, int width, int height);

    std::unique_ptr<Egl> _egl;
    int _width = 0;
    int _height = 0;
};

}  // namespace eng::render
