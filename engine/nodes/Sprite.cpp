#include "engine/nodes/Sprite.h"

#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/Texture2D.h"
#include "engine/resources/TextureCache.h"

namespace eng {

namespace {

SpriteFrame* lookUpFrame(const std::string& name) {
    if (name.empty()) return nullptr;
    return SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

}  // namespace

Sprite::Sprite() { _anchorPoint = Vec2::ANCHOR_MIDDLE; }

Sprite::~Sprite() {
    if (_spriteFrame) _spriteFrame->release();
    if (_texture) _texture->release();
}

Sprite* Sprite::create() {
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
    if (frame != _spriteFrame) {
        frame->retain();
        if (_spriteFrame) _spriteFrame->release();
        _spriteFrame = frame;
    }
    Texture2D* texture = frame->getTexture();
    if (texture != _texture) {
        if (texture) texture->retain();
        if (_texture) _texture->release();
        _texture = texture;
    }
    _textureRect = frame->getRect();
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

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const { return frame && frame == _spriteFrame; }

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) {
        log("Sprite::setTexture: null texture ignored");
        return;
    }
    texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    if (_spriteFrame) {
        _spriteFrame->release();
        _spriteFrame = nullptr;
    }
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

}  // namespace eng
