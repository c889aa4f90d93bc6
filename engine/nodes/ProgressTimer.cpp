#include "engine/nodes/ProgressTimer.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Sprite.h"

namespace eng {

ProgressTimer::ProgressTimer() { _anchorPoint = Vec2::ANCHOR_MIDDLE; }

ProgressTimer::~ProgressTimer() {
    if (_sprite) _sprite->release();
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) {
        log("ProgressTimer: cannot create from a null sprite");
        return nullptr;
    }
    auto* timer = new (std::nothrow) ProgressTimer();
    return finishCreate(timer, timer && timer->initWithSprite(sprite));
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    setSprite(sprite);
    return sprite != nullptr;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == _sprite) return;
    if (sprite) sprite->retain();
    if (_sprite) _sprite->release();
    _sprite = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    _midpoint = Vec2(std::clamp(midpoint.x, 0.f, 1.f), std::clamp(midpoint.y, 0.f, 1.f));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    _barChangeRate = Vec2(std::clamp(rate.x, 0.f, 1.f), std::clamp(rate.y, 0.f, 1.f));
}

void ProgressTimer::setPercentage(float percentage) { _percentage = std::clamp(percentage, 0.f, 100.f); }

Rect ProgressTimer::getBarRect() const {
    float alpha = _percentage / 100.f;
    // Along an axis with change rate 0 the bar is always full; with 1 it grows out of the midpoint.
    float fx = _barChangeRate.x * alpha + (1.f - _barChangeRate.x);
    float fy = _barChangeRate.y * alpha + (1.f - _barChangeRate.y);
    float w = _contentSize.width * fx, h = _contentSize.height * fy;
    float x = _midpoint.x * (_contentSize.width - w);
    float y = _midpoint.y * (_contentSize.height - h);
    return {x, y, w, h};
}

void ProgressTimer::setColor(const Color3B& color) {
    Node::setColor(color);
    if (_sprite) _sprite->setColor(color);
}

void ProgressTimer::setOpacity(std::uint8_t opacity) {
    Node::setOpacity(opacity);
    if (_sprite) _sprite->setOpacity(opacity);
}

}  // namespace eng
