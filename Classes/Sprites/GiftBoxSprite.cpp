/*
 * Shows a closed gift box and opens it on demand: startAction swaps the picture at once and queues
 * a delayed step that adds the animated flash as a child.
 */
#include "Sprites/GiftBoxSprite.h"

#include <new>

#include "Utils/AnimateCreator.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"

GiftBoxSprite* GiftBoxSprite::create() {
    auto* box = new (std::nothrow) GiftBoxSprite();
    return eng::finishCreate(box, box && box->init());
}

bool GiftBoxSprite::init() {
    if (!initWithSpriteFrameName("chanse_box_1.png")) {
        eng::log("GiftBoxSprite: no frame chanse_box_1.png");
        return false;
    }
    setCascadeOpacityEnabled(true);
    return true;
}

void GiftBoxSprite::startAction() {
    setSpriteFrame("chanse_box_2.png");
    runAction(eng::Sequence::create(eng::DelayTime::create(0.2f), eng::CallFunc::create([this] {
        auto* flash = eng::Sprite::createWithSpriteFrameName("chanse_box_flash_1.png");
        if (!flash) {
            eng::log("GiftBoxSprite: no flash picture");
            return;
        }
        // Child positions count from the box's lower left corner, so half the size centres the
        // flash. The size is read when the delay ends, after the open picture has been set.
        const eng::Size size = getContentSize();
        flash->setPosition({size.width / 2.f, size.height / 2.f});
        addChild(flash, 0, kTagFlash);
        // The flash runs through its three frames once, in 0.3 s.
        if (eng::Animate* animate = AnimateCreator::createAnimate("chanse_box_flash_%d.png", 1, 3, 0.1f))
            flash->runAction(animate);
    })));
}
