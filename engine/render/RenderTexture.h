#pragma once
// An off-screen target: nodes visited between begin() and end() are drawn into it, a point being
// content-scale pixels with the origin at its bottom-left corner, and saveToFile() writes its
// pixels as an upright PNG. In the tree it shows what was drawn into it over its content size.
// Without a renderer (headless) it holds only its last clear colour (transparent black until
// cleared), which is what it saves.
#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/nodes/Node.h"

namespace eng {

namespace render {
class RenderTarget;
}

class RenderTexture : public Node {
public:
    // Null (with a log line) when a side is not positive or larger than the largest texture.
    static RenderTexture* create(int pixelWidth, int pixelHeight);
    bool initWithSize(int pixelWidth, int pixelHeight);
    ~RenderTexture() override;

    static constexpr int MAX_SIDE = 8192;

    void begin();
    // Components run 0 to 1; larger values are clamped, so 255 means full intensity.
    void beginWithClear(float r, float g, float b, float a);
    void clear(float r, float g, float b, float a);
    void end();
    [[nodiscard]] bool isDrawing() const { return _drawing; }

    // A relative name goes into the writable directory; an absolute path is used as given.
    // Written at once; false (with one log line) when the file cannot be written.
    bool saveToFile(const std::string& filename, bool isRGBA = true);
    // Where saveToFile(filename) writes.
    [[nodiscard]] static std::string outputPath(const std::string& filename);

    [[nodiscard]] int getPixelWidth() const { return _pixelWidth; }
    [[nodiscard]] int getPixelHeight() const { return _pixelHeight; }
    [[nodiscard]] const Color4B& getClearColor() const { return _clearColor; }

    void draw(render::Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    RenderTexture();

private:
    bool ensureTarget();

    int _pixelWidth = 0;
    int _pixelHeight = 0;
    Color4B _clearColor{0, 0, 0, 0};
    bool _drawing = false;
    bool _pushed = false;
    std::unique_ptr<render::RenderTarget> _target;
};

}  // namespace eng
