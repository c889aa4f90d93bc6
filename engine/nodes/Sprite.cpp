/*
 * Holds a whole texture or one frame of a sheet and turns it into a single textured quad. The
 * create functions allocate and pass on to an init method, which puts the picture in place through
 * setSpriteFrame() or setTexture(); these two keep frame, texture, shown rectangle and content
 * size in step. contentQuad() builds the corners from that state, and draw() moves them to world
 * space, colours them and passes them to the renderer. ProgressTimer calls contentQuad() too and
 * cuts its own shape from the result.
 */
#include "engine/nodes/Sprite.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/Texture2D.h"
#include "engine/resources/TextureCache.h"

namespace eng {

namespace {

// An empty name counts as not found without asking the cache. The callers do the logging.
SpriteFrame* lookUpFrame(const std::string& name) {
    if (name.empty()) return nullptr;
    return SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

}  // namespace

Sprite::Sprite() { _anchorPoint = Vec2::ANCHOR_MIDDLE; }

Sprite::~Sprite() = default;

Sprite* Sprite::create() {
    // The `&&` keeps init() from being called on a null pointer when the allocation fails.
    auto* sprite = new (std::nothrow) Sprite();
    return finishCreate(sprite, sprite && sprite->init());
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Sprite: cannot create a sprite from a null sprite frame");
        return nullptr;
    }
    auto* sprite = new (std::nothrow) Sprite();
    return finishCreate(sprite, sprite && sprite->initWithSpriteFrame(frame));
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* sprite = new (std::nothrow) Sprite();
    return finishCreate(sprite, sprite && sprite->initWithSpriteFrameName(name));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) {
        log("Sprite: cannot create a sprite from a null texture");
        return nullptr;
    }
    auto* sprite = new (std::nothrow) Sprite();
    return finishCreate(sprite, sprite && sprite->initWithTexture(texture));
}

Sprite* Sprite::create(const std::string& filename) {
    auto* sprite = new (std::nothrow) Sprite();
    return finishCreate(sprite, sprite && sprite->initWithFile(filename));
}

bool Sprite::init() { return Node::init(); }

bool Sprite::initWithFile(const std::string& filename) {
    if (!Sprite::init()) return false;  // not virtual: subclasses call these from their own init()
    Texture2D* texture = filename.empty() ? nullptr : TextureCache::getInstance()->addImage(filename);
    if (texture)
        setTexture(texture);
    else
        log("Sprite: no image '%s'; the sprite stays empty", filename.c_str());
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Sprite: cannot init from a null sprite frame");
        return false;
    }
    if (!Sprite::init()) return false;  // not virtual: subclasses call these from their own init()
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    // The name is looked up before any node set-up, so an unknown one returns false with the node
    // not yet initialised.
    SpriteFrame* frame = lookUpFrame(name);
    if (!frame) {
        log("Sprite: no sprite frame named '%s'", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) {
        log("Sprite: cannot init from a null texture");
        return false;
    }
    if (!Sprite::init()) return false;  // not virtual: subclasses call these from their own init()
    setTexture(texture);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Sprite::setSpriteFrame: null frame ignored");
        return;
    }
    _spriteFrame = frame;
    _texture = frame->getTexture();
    _textureRect = frame->getRect();
    // The original size, not the trimmed one, becomes the content size, so frames of one animation
    // trimmed differently keep the same layout box.
    setContentSize(frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = lookUpFrame(name);
    if (!frame) {
        log("Sprite: no sprite frame named '%s'", name.c_str());
        return;
    }
    setSpriteFrame(frame);
}

// Compares identity, not content. A null frame gives false even when the sprite has no frame
// itself.
bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const { return frame && frame == _spriteFrame.get(); }

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) {
        log("Sprite::setTexture: null texture ignored");
        return;
    }
    // The new texture is stored before the frame is dropped, which matters if that frame was what
    // kept it alive. Without a frame, contentQuad() falls back on the whole texture.
    _texture = texture;
    _spriteFrame.reset();
    Size size = texture->getContentSize();
    _textureRect = Rect(Vec2::ZERO, size);
    setContentSize(size);
}

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = filename.empty() ? nullptr : TextureCache::getInstance()->addImage(filename);
    if (!texture) {
        log("Sprite: no image '%s'; texture unchanged", filename.c_str());
        return;
    }
    setTexture(texture);
}

bool Sprite::contentQuad(render::Vertex (&quad)[4]) const {
    if (!_texture || !_texture->hasImage()) return false;
    const float texW = static_cast<float>(_texture->getPixelsWide());
    const float texH = static_cast<float>(_texture->getPixelsHigh());
    if (texW <= 0.f || texH <= 0.f) return false;
    const float scale = Director::getInstance()->getContentScaleFactor();
    Rect r(0.f, 0.f, texW, texH);
    Vec2 offset;
    Size original(texW, texH);
    bool rotated = false;
    if (_spriteFrame) {
        r = _spriteFrame->getRectInPixels();
        offset = _spriteFrame->getOffsetInPixels();
        original = _spriteFrame->getOriginalSizeInPixels();
        rotated = _spriteFrame->isRotated();
    }
    // Written as negated comparisons so that a NaN size is turned away along with zero and
    // negative ones.
    if (!(r.size.width > 0.f) || !(r.size.height > 0.f)) return false;
    // The offset runs from the centre of the original picture to the centre of the trimmed one.
    // With original width 100, trimmed width 60, offset 5 and scale 2, x0 = (20 + 5) / 2 = 12.5
    // and x1 = 42.5.
    const float x0 = ((original.width - r.size.width) / 2.f + offset.x) / scale;
    const float y0 = ((original.height - r.size.height) / 2.f + offset.y) / scale;
    const float x1 = x0 + r.size.width / scale;
    const float y1 = y0 + r.size.height / scale;
    const float px[4] = {x0, x1, x0, x1};
    const float py[4] = {y0, y0, y1, y1};
    float u[4], v[4];
    if (!rotated) {
        const float l = r.origin.x / texW, rt = (r.origin.x + r.size.width) / texW;
        // The rectangle is measured from the top of the sheet, so the quad's bottom corners take
        // the larger v.
        const float t = r.origin.y / texH, b = (r.origin.y + r.size.height) / texH;
        const float us[4] = {l, rt, l, rt}, vs[4] = {b, b, t, t};
        std::copy(us, us + 4, u);
        std::copy(vs, vs + 4, v);
    } else {
        // The sheet holds the picture turned a quarter clockwise: its left edge runs along the
        // stored top edge.
        const float l = r.origin.x / texW, rt = (r.origin.x + r.size.height) / texW;
        // The rectangle's size is that of the upright picture, so width and height swap places in
        // the sheet: a 60 x 40 frame at (10, 20) covers x 10 to 50 and y 20 to 80. The picture's
        // bottom-left corner is then the stored top-left one.
        const float t = r.origin.y / texH, b = (r.origin.y + r.size.width) / texH;
        const float us[4] = {l, l, rt, rt}, vs[4] = {t, b, t, b};
        std::copy(us, us + 4, u);
        std::copy(vs, vs + 4, v);
    }
    // A render target holds its bottom row first, so v is mirrored for it.
    const bool bottomFirst = _texture->isRenderTarget();
    for (int i = 0; i < 4; ++i) {
        // Mirrors about the content size rather than the quad, so the trimmed margin changes sides
        // as well: in a width of 50, 12.5 to 42.5 becomes 37.5 to 7.5. Each corner keeps its
        // texture coordinates, which is what turns the picture round.
        quad[i].x = _flippedX ? _contentSize.width - px[i] : px[i];
        quad[i].y = _flippedY ? _contentSize.height - py[i] : py[i];
        quad[i].u = u[i];
        quad[i].v = bottomFirst ? 1.f - v[i] : v[i];
    }
    return true;
}

void Sprite::draw(render::Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (_displayedOpacity == 0) return;
    render::Vertex quad[4];
    if (!contentQuad(quad)) return;
    for (auto& vertex : quad) {
        const Vec2 p = nodeToWorld.apply(Vec2(vertex.x, vertex.y));
        vertex.x = p.x;
        vertex.y = p.y;
        render::setVertexColor(vertex, _displayedColor, _displayedOpacity);
    }
    renderer.addQuad(render::DrawState{_texture.get(), _glProgram.get(), _blend}, quad);
}

}  // namespace eng
