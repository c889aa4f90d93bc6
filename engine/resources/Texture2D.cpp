#include "engine/resources/Texture2D.h"

#include "engine/director/Director.h"

namespace eng {
namespace {
Texture2D::PixelFormat g_defaultFormat = Texture2D::PixelFormat::RGBA8888;
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { g_defaultFormat = format; }
Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return g_defaultFormat; }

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

Size Texture2D::getContentSize() const {
    float scale = Director::getInstance()->getContentScaleFactor();
    return {static_cast<float>(_pixelsWide) / scale, static_cast<float>(_pixelsHigh) / scale};
}

}  // namespace eng
