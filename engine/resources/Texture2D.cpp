#include "engine/resources/Texture2D.h"

#include "engine/director/Director.h"

namespace eng {

Texture2D* Texture2D::create(const std::string& name, int pixelsWide, int pixelsHigh) {
    return createAutoreleased<Texture2D>(name, pixelsWide, pixelsHigh);
}

bool Texture2D::init(const std::string& name, int pixelsWide, int pixelsHigh) {
    _name = name;
    _pixelsWide = pixelsWide < 0 ? 0 : pixelsWide;
    _pixelsHigh = pixelsHigh < 0 ? 0 : pixelsHigh;
    return true;
}

Size Texture2D::getContentSize() const {
    float scale = Director::getInstance()->getContentScaleFactor();
    return {static_cast<float>(_pixelsWide) / scale, static_cast<float>(_pixelsHigh) / scale};
}

}  // namespace eng
