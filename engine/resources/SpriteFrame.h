#pragma once
// One frame of a sprite sheet: its texture, its rectangle in the texture and its original (untrimmed)
// size, all in pixels. A sprite's content size is the original size / content scale.
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace eng {

class Texture2D;

class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(const std::string& name, Texture2D* texture, const Rect& rectInPixels, bool rotated,
                               const Vec2& offsetInPixels, const Size& originalSizeInPixels);
    bool init(const std::string& name, Texture2D* texture, const Rect& rectInPixels, bool rotated,
              const Vec2& offsetInPixels, const Size& originalSizeInPixels);
    ~SpriteFrame() override;

    [[nodiscard]] const std::string& getName() const { return _name; }
    // Retained: stays valid after the sheet is removed from the caches.
    [[nodiscard]] Texture2D* getTexture() const { return _texture.get(); }
    [[nodiscard]] const Rect& getRectInPixels() const { return _rectInPixels; }
    [[nodiscard]] bool isRotated() const { return _rotated; }
    [[nodiscard]] const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    [[nodiscard]] const Size& getOriginalSizeInPixels() const { return _originalSizeInPixels; }
    // In points, using the director's content scale factor.
    [[nodiscard]] Size getOriginalSize() const;
    [[nodiscard]] Rect getRect() const;

private:
    std::string _name;
    RefPtr<Texture2D> _texture;
    Rect _rectInPixels;
    bool _rotated = false;
    Vec2 _offsetInPixels;
    Size _originalSizeInPixels;
};

}  // namespace eng
