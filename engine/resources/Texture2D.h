#pragma once
// A texture: its name (the image's full path), its pixel size, and its pixels on the GPU. An
// image's pixels go to the GPU when its load completes if a renderer is live, and no copy stays
// on the CPU side. Loaded with no renderer live, a texture keeps only the file's name and reads
// it again before it is first drawn (a picture in the writable directory, such as a capture that
// may be deleted before then, keeps its pixels, premultiplied RGBA, top row first, until then).
// A texture made from a size alone (a sheet whose image is missing) has no pixels and draws
// nothing. The GPU copy goes when the last reference does.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Image;
namespace render {
class Renderer;
}

class Texture2D : public Ref {
public:
    enum class PixelFormat { RGBA8888, RGBA4444, RGB565, A8 };
    // The format new textures take; recorded on each texture (the GPU copy is always RGBA8888).
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    [[nodiscard]] static PixelFormat getDefaultAlphaPixelFormat();
    // The largest side an image may have: the engine's limit, or the GPU's when that is smaller.
    [[nodiscard]] static int getMaxTextureSide();
    static constexpr int MAX_SIDE = 8192;

    static Texture2D* create(const std::string& name, int pixelsWide, int pixelsHigh);
    // A size without pixels.
    bool init(const std::string& name, int pixelsWide, int pixelsHigh);
    // Takes the decoded image's pixels (the image is left empty).
    bool initWithImage(const std::string& name, Image& image);
    // An image file of that size, checked whole: `premultipliedPixels` until uploaded, or none,
    // and then the file is read again when the texture goes to the GPU.
    bool initWithFile(const std::string& path, int pixelsWide, int pixelsHigh,
                      std::vector<std::uint8_t> premultipliedPixels = {});
    // Pixels already premultiplied, top row first. With `keepPixels` they stay on the CPU side
    // after upload, for textures that change (a glyph page), see pixelsChanged().
    bool initWithPremultipliedPixels(const std::string& name, int pixelsWide, int pixelsHigh,
                                     std::vector<std::uint8_t> rgba, bool keepPixels = false);
    ~Texture2D() override;

    [[nodiscard]] const std::string& getName() const { return _name; }
    [[nodiscard]] int getPixelsWide() const { return _pixelsWide; }
    [[nodiscard]] int getPixelsHigh() const { return _pixelsHigh; }
    // Size in points: pixels / content scale.
    [[nodiscard]] Size getContentSize() const;
    [[nodiscard]] PixelFormat getPixelFormat() const { return _pixelFormat; }
    // False for a texture of a size alone: it draws nothing.
    [[nodiscard]] bool hasImage() const { return _hasImage; }
    // A render target's texture: its rows are stored bottom first.
    [[nodiscard]] bool isRenderTarget() const { return _renderTarget; }

    // Kept pixels, for textures made with keepPixels; call pixelsChanged() after writing.
    [[nodiscard]] std::vector<std::uint8_t>& keptPixels() { return _pixels; }
    void pixelsChanged() { _pixelsChanged = true; }

private:
    friend class render::Renderer;
    static void premultiply(std::vector<std::uint8_t>& rgba);

    std::string _name;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    PixelFormat _pixelFormat = PixelFormat::RGBA8888;
    std::vector<std::uint8_t> _pixels;  // until uploaded, or for good with _keepPixels
    bool _hasImage = false;
    bool _keepPixels = false;
    bool _pixelsChanged = false;
    bool _fromFile = false;       // can be read again from _name for a new context
    bool _renderTarget = false;   // rows bottom first, made by the renderer
    bool _uploadFailed = false;   // logged once
    unsigned _glName = 0;
    std::uint64_t _glContext = 0;  // the context _glName belongs to
};

}  // namespace eng
