#pragma once
// A picture: shows one sprite frame (or a whole texture). Its content size is the frame's
// original size in points; it is anchored at its centre by default.
#include <string>

#include "engine/nodes/Node.h"
#include "engine/render/RenderTypes.h"

namespace eng {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // nullptr (with a log line) when the cache has no frame of that name.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    static Sprite* createWithTexture(Texture2D* texture);
    // An image file found through the search paths. A missing or unreadable file logs and gives
    // an empty sprite of zero size, so callers that do not test the result keep working.
    static Sprite* create(const std::string& filename);
    ~Sprite() override;

    bool init() override;
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithFile(const std::string& filename);

    // The frame is retained; a missing name leaves the current frame in place.
    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);
    [[nodiscard]] SpriteFrame* getSpriteFrame() const { return _spriteFrame.get(); }
    [[nodiscard]] bool isFrameDisplayed(const SpriteFrame* frame) const;

    // Shows the whole texture (retained) and sizes the sprite to it.
    virtual void setTexture(Texture2D* texture);
    // Loads the image through the texture cache; a missing file leaves the sprite as it was.
    void setTexture(const std::string& filename);
    [[nodiscard]] Texture2D* getTexture() const { return _texture.get(); }
    // The shown part of the texture, in points.
    [[nodiscard]] const Rect& getTextureRect() const { return _textureRect; }

    void setFlippedX(bool flipped) { _flippedX = flipped; }
    void setFlippedY(bool flipped) { _flippedY = flipped; }
    [[nodiscard]] bool isFlippedX() const { return _flippedX; }
    [[nodiscard]] bool isFlippedY() const { return _flippedY; }

    void setBlendFunc(const render::BlendFunc& blend) { _blend = blend; }
    [[nodiscard]] const render::BlendFunc& getBlendFunc() const { return _blend; }

    // The frame's rectangle of its sheet as a quad in the sprite's content space (trim offset and
    // flips applied, corners bottom-left, bottom-right, top-left, top-right) with its texture
    // coordinates; false when there is nothing to draw. A frame marked rotated is stored turned a
    // quarter clockwise in its sheet.
    bool contentQuad(render::Vertex (&quad)[4]) const;
    void draw(render::Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Sprite();

    RefPtr<SpriteFrame> _spriteFrame;
    RefPtr<Texture2D> _texture;
    Rect _textureRect;
    bool _flippedX = false;
    bool _flippedY = false;
    render::BlendFunc _blend;
};

}  // namespace eng
