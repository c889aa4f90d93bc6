#pragma once
// A texture: its file name and pixel size (decoding pixels is optional for the headless engine).
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Texture2D : public Ref {
public:
    enum class PixelFormat { RGBA8888, RGBA4444, RGB565, A8 };
    // The format new textures take; recorded on each texture (nothing is converted headless).
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    [[nodiscard]] static PixelFormat getDefaultAlphaPixelFormat();

    static Texture2D* create(const std::string& name, int pixelsWide, int pixelsHigh);
    bool init(const std::string& name, int pixelsWide, int pixelsHigh);
    [[nodiscard]] const std::string& getName() const { return _name; }
    [[nodiscard]] int getPixelsWide() const { return _pixelsWide; }
    [[nodiscard]] int getPixelsHigh() const { return _pixelsHigh; }
    // Size in points: pixels / content scale.
    [[nodiscard]] Size getContentSize() const;
    [[nodiscard]] PixelFormat getPixelFormat() const { return _pixelFormat; }

private:
    std::string _name;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    PixelFormat _pixelFormat = PixelFormat::RGBA8888;
};

}  // namespace eng
