/*
 * Creates a looping glow sprite whose action starts in init, so a created sprite is already
 * animating.
 */
#include "Sprites/AuraSprite.h"

#include "Utils/AnimateCreator.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/resources/SpriteFrameCache.h"

AuraSprite* AuraSprite::create() {
    auto* aura = new (std::nothrow) AuraSprite();
    return eng::finishCreate(aura, aura && aura->init());
}

bool AuraSprite::init() {
    // Sprite's frame initialisers call init() again, so the frame is set after the base init.
    eng::SpriteFrame* first = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("main_ball_effect_1.png");
    // The frame is looked up first, so a missing picture fails the creation before any action is
    // started.
    if (!first || !eng::Sprite::init()) {
        eng::log("AuraSprite: no frame \"main_ball_effect_1.png\"");
        return false;
    }
    setSpriteFrame(first);
    // Cycles frames 1 to 3 at 0.1 seconds each.
    runAction(eng::RepeatForever::create(AnimateCreator::createAnimate("main_ball_effect_%d.png", 1, 3, 0.1f)));
    return true;
}
