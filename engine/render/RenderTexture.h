#pragma once
// An off-screen target: nodes visited between begin() and end() would be drawn into it, and
// saveToFile() writes it as a PNG. Nothing is drawn yet, so the image holds the last clear colour
// (transparent black until cleared) at the target's pixel size.
#include <string>

#include "engine/base/Types.h"
#include "engine/nodes/Node.h"

namespace eng {

class RenderTexture : public Node {
public:
    // Null (with a log line) when a side is not positive or larger than the largest texture.
    static RenderTexture* create(int pixelWidth, int pixelHeight);
    bool initWithSize(int pixelWidth, int pixelHeight);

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

protected:
    RenderTexture() = default;

private:
    int _pixelWidth = 0;
    int _pixelHeight = 0;
    Color4B _clearColor{0, 0, 0, 0};
    bool _drawing = false;
};

}  // namespace eng
