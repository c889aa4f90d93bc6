#pragma once
// The engine harness drawing through an off-screen EGL surface of the frame size (headless: no X
// server, no DISPLAY), with the drawn frame read back for pixel probes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "harness/EngineHarness.h"

namespace eng::render {
class OffscreenSurface;
}

namespace eng::test {

// An upright RGBA picture, origin top-left.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    [[nodiscard]] bool empty() const { return rgba.empty(); }
    [[nodiscard]] Color4B at(int x, int y) const;
    // Pixels that differ from the first pixel (a blank picture has none).
    [[nodiscard]] std::size_t pixelsUnlike(Color4B colour) const;
    [[nodiscard]] std::size_t differingPixels(const Picture& other) const;
    bool operator==(const Picture& o) const { return width == o.width && height == o.height && rgba == o.rgba; }
};

// Reads a PNG file (any layout) into an upright RGBA picture; empty when it cannot be read.
Picture readPicture(const std::string& path);

// Writes an RGBA picture as a PNG; false when it cannot.
bool writePicture(const std::string& path, const Picture& picture);

// A sprite sheet of flat-coloured frames, laid out in one row 2 pixels apart, written as NAME.png
// and NAME.plist into `dir`.
struct SheetFrame {
    std::string name;
    Color4B colour;
    int width = 0;
    int height = 0;
    Color4B rightColour{0, 0, 0, 0};  // when opaque, the right half has this colour
    Color4B topColour{0, 0, 0, 0};    // when opaque, the top half has this colour (before the right)
};
bool writeSheet(const std::string& dir, const std::string& name, const std::vector<SheetFrame>& frames);

// Colours this close per channel count as the same (blending and filtering round).
[[nodiscard]] bool near(Color4B a, Color4B b, int tolerance = 3);

// Gives the running director an off-screen surface of the frame size for its lifetime; made after
// the engine (a harness), it goes before it, detaching the surface first.
class OffscreenDrawing {
public:
    explicit OffscreenDrawing(Size frameSize);
    ~OffscreenDrawing();
    OffscreenDrawing(const OffscreenDrawing&) = delete;
    OffscreenDrawing& operator=(const OffscreenDrawing&) = delete;

    [[nodiscard]] bool ready() const { return _ready; }
    [[nodiscard]] const std::string& error() const { return _error; }
    // The last drawn frame.
    [[nodiscard]] Picture lastFrame() const;
    // The pixel under a design point of `picture` (converted through the view like a touch).
    [[nodiscard]] static Color4B atDesign(const Picture& picture, const Vec2& designPoint);

private:
    std::unique_ptr<render::OffscreenSurface> _surface;
    bool _ready = false;
    std::string _error;
};

class RenderHarness {
public:
    explicit RenderHarness(Size frameSize = {640.f, 960.f}, bool setUpDesign = true)
        : _engine(frameSize, setUpDesign), _drawing(frameSize) {}

    [[nodiscard]] EngineHarness& engine() { return _engine; }
    [[nodiscard]] bool ready() const { return _drawing.ready(); }
    [[nodiscard]] const std::string& error() const { return _drawing.error(); }

    // Steps one frame and reads it back.
    Picture frame() {
        _engine.step(1);
        return _drawing.lastFrame();
    }
    [[nodiscard]] Picture lastFrame() const { return _drawing.lastFrame(); }
    [[nodiscard]] static Color4B atDesign(const Picture& picture, const Vec2& designPoint) {
        return OffscreenDrawing::atDesign(picture, designPoint);
    }

private:
    EngineHarness _engine;
    OffscreenDrawing _drawing;
};

}  // namespace eng::test
