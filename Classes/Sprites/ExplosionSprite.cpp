/*
 * Shows the backdrop's first frame and from init on flips between its two frames without end. The
 * null test in create precedes init, so a failed allocation never reaches it.
 */
#include "Sprites/ExplosionSprite.h"

#include "Utils/AnimateCreator.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/resources/SpriteFrameCache.h"

ExplosionSprite* ExplosionSprite::create() {
    auto* explosion = new (std::nothrow) ExplosionSprite();
    return eng::finishCreate(explosion, explosion && explosion->init());
}

bool ExplosionSprite::init() {
    // Sprite's frame initialisers call init() again, so the frame is set after the base init.
    eng::SpriteFrame* first = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("cut_in_back_1_1.png");
    if (!first || !eng::Sprite::init()) {
        eng::log("ExplosionSprite: no frame \"cut_in_back_1_1.png\"");
        return false;
    }
    setSpriteFrame(first);
    startAction();
    return true;
}

void ExplosionSprite::startAction() {
    // Two frames at 0.25 s each give a 0.5 s cycle. The loop has no end of its own.
    runAction(eng::RepeatForever::create(AnimateCreator::createAnimate("cut_in_back_1_%d.png", 1, 2, 0.25f)));
}
