/*
 * Builds a gauge from a sprite and a progress timer added as its child, and passes percentages
 * through to that child. The timer is kept in no field: reads and writes look it up by tag, so it
 * must be added under the tag the lookup uses.
 */
#include "Widgets/MeterSprite.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/ProgressTimer.h"

MeterSprite* MeterSprite::create(const char* frameName, const char* barFrameName) {
    auto* meter = new (std::nothrow) MeterSprite();
    return eng::finishCreate(meter, meter && meter->initWithFrameNames(frameName, barFrameName));
}

bool MeterSprite::initWithFrameNames(const char* frameName, const char* barFrameName) {
    if (!frameName || !barFrameName) {
        eng::log("MeterSprite: a frame name is missing");
        return false;
    }
    if (!initWithSpriteFrameName(frameName)) {
        eng::log("MeterSprite: no gauge frame \"%s\"", frameName);
        return false;
    }
    eng::Sprite* bar = eng::Sprite::createWithSpriteFrameName(barFrameName);
    eng::ProgressTimer* progress = bar ? eng::ProgressTimer::create(bar) : nullptr;
    if (!progress) {
        eng::log("MeterSprite: no bar from frame \"%s\"", barFrameName);
        return false;
    }
    progress->setType(eng::ProgressTimer::Type::BAR);
    // The change rate lets only the width follow the percentage, and the midpoint's x of 0 pins
    // the left edge.
    progress->setMidpoint(eng::Vec2(0.f, 0.f));
    progress->setBarChangeRate(eng::Vec2(1.f, 0.f));
    // Half the gauge's size centres the bar: a 100 by 20 box gives (50, 10).
    const eng::Rect box = getBoundingBox();
    progress->setPosition(box.size.width / 2.f, box.size.height / 2.f);
    addChild(progress, 1, kTagProgress);
    setPercentage(100.f);
    return true;
}

eng::ProgressTimer* MeterSprite::getProgress() const {
    return getChildByTag<eng::ProgressTimer*>(kTagProgress);
}

void MeterSprite::setPercentage(float percentage) {
    eng::ProgressTimer* progress = getProgress();
    if (!progress) return;
    // Comparisons with NaN are false, so std::clamp would return it unchanged.
    if (std::isnan(percentage)) percentage = 0.f;
    progress->setPercentage(std::clamp(percentage, 0.f, 100.f));
}

float MeterSprite::getPercentage() const {
    const eng::ProgressTimer* progress = getProgress();
    return progress ? progress->getPercentage() : 0.f;
}
