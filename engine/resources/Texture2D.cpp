/*
 * Sets up a texture's size, format and CPU-side pixels, ready for the renderer, a friend class, to
 * upload. Each initialiser goes through init() for the name and size, then stores pixels only if
 * their count matches width x height x 4. _hasImage separates a drawable texture from a bare size,
 * _fromFile marks one that can be read again by name, and _pixelsChanged marks pixels waiting for
 * upload.
 */
#include "engine/resources/Texture2D.h"

#include <algorithm>

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Image.h"

namespace eng {
namespace {
Texture2D::PixelFormat g_defaultFormat = Texture2D::PixelFormat::RGBA8888;
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { g_defaultFormat = format; }
Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return g_defaultFormat; }

int Texture2D::getMaxTextureSide() {
    const int gpu = render::Renderer::liveMaxTextureSize();
    // A limit of 0 or less from the renderer is ignored. Otherwise the smaller value wins: 4096
    // gives 4096, 16384 gives 8192.
    return gpu > 0 ? std::min(gpu, MAX_SIDE) : MAX_SIDE;
}

Texture2D* Texture2D::create(const std::string& name, int pixelsWide, int pixelsHigh) {
    return createAutoreleased<Texture2D>(name, pixelsWide, pixelsHigh);
}

bool Texture2D::init(const std::string& name, int pixelsWide, int pixelsHigh) {
    _name = name;
    _pixelsWide = pixelsWide < 0 ? 0 : pixelsWide;
    _pixelsHigh = pixelsHigh < 0 ? 0 : pixelsHigh;
    _pixelFormat = g_defaultFormat;
    return true;
}

bool Texture2D::initWithImage(const std::string& name, Image& image) {
    if (image.isEmpty()) return init(name, 0, 0);
    const int w = image.getWidth(), h = image.getHeight();
    // Read before takeData(), which leaves the image empty.
    const bool premultiplied = image.isPremultiplied();
    std::vector<std::uint8_t> pixels = image.takeData();
    if (!premultiplied) premultiply(pixels);
    if (!initWithPremultipliedPixels(name, w, h, std::move(pixels))) return false;
    _fromFile = true;
    return true;
}

bool Texture2D::initWithFile(const std::string& path, int pixelsWide, int pixelsHigh,
                             std::vector<std::uint8_t> premultipliedPixels) {
    init(path, pixelsWide, pixelsHigh);
    if (_pixelsWide == 0 || _pixelsHigh == 0) return true;  // a size without pixels
    // Pixels of the wrong length are dropped, but the texture still counts as having an image,
    // since its file can be read again by name.
    if (premultipliedPixels.size() == static_cast<std::size_t>(_pixelsWide) * static_cast<std::size_t>(_pixelsHigh) * 4) {
        _pixels = std::move(premultipliedPixels);
        _pixelsChanged = true;
    }
    _hasImage = true;
    _fromFile = true;
    return true;
}

void Texture2D::premultiply(std::vector<std::uint8_t>& rgba) {
    // The i + 3 bound ignores an incomplete pixel at the end of the buffer.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        if (a == 255) continue;
        // Adding 127 rounds to the nearest value: 200 at alpha 128 is 25600 / 255, about 100.4,
        // and gives 100.
        rgba[i] = static_cast<std::uint8_t>((rgba[i] * a + 127) / 255);
        rgba[i + 1] = static_cast<std::uint8_t>((rgba[i + 1] * a + 127) / 255);
        rgba[i + 2] = static_cast<std::uint8_t>((rgba[i + 2] * a + 127) / 255);
    }
}

bool Texture2D::initWithPremultipliedPixels(const std::string& name, int pixelsWide, int pixelsHigh,
                                            std::vector<std::uint8_t> rgba, bool keepPixels) {
    init(name, pixelsWide, pixelsHigh);
    // The caller's own numbers are tested, because init() has already turned negative sides into
    // 0.
    if (pixelsWide <= 0 || pixelsHigh <= 0 ||
        rgba.size() != static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(pixelsHigh) * 4)
        return true;  // a size without pixels
    _pixels = std::move(rgba);
    _hasImage = true;
    _keepPixels = keepPixels;
    _pixelsChanged = true;
    return true;
}

Texture2D::~Texture2D() { render::Renderer::releaseTexture(_glName, _glContext); }

Size Texture2D::getContentSize() const {
    float scale = Director::getInstance()->getContentScaleFactor();
    return {static_cast<float>(_pixelsWide) / scale, static_cast<float>(_pixelsHigh) / scale};
}

}  // namespace eng
