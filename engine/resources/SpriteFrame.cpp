/*
 * Keeps a frame's rectangle, offset and untrimmed size in pixels and turns them into points only
 * on request. create() passes its arguments through to init(), and the size and rectangle getters
 * here divide by the director's content scale factor at each call, so a later change of that
 * factor shows at once.
 */
#include "engine/resources/SpriteFrame.h"

#include "engine/director/Director.h"
#include "engine/resources/Texture2D.h"

namespace eng {

SpriteFrame* SpriteFrame::create(const std::string& name, Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    return createAutoreleased<SpriteFrame>(name, texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
}

bool SpriteFrame::init(const std::string& name, Texture2D* texture, const Rect& rectInPixels, bool rotated,
                       const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    _name = name;
    _texture = texture;
    _rectInPixels = rectInPixels;
    _rotated = rotated;
    _offsetInPixels = offsetInPixels;
    _originalSizeInPixels = originalSizeInPixels;
    return true;
}

SpriteFrame::~SpriteFrame() = default;

Size SpriteFrame::getOriginalSize() const {
    return _originalSizeInPixels / Director::getInstance()->getContentScaleFactor();
}

Rect SpriteFrame::getRect() const {
    // With a factor of 2, the pixel rectangle (10, 20, 64, 32) comes back as (5, 10, 32, 16).
    float s = Director::getInstance()->getContentScaleFactor();
    return {_rectInPixels.origin / s, _rectInPixels.size / s};
}

}  // namespace eng
