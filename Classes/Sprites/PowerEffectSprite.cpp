/*
 * Plays a one-time burst for a power-up or power-down, fades it out and then attaches a looping
 * icon as a child. The up flag given to create selects the pictures and is passed along through
 * init, startAction and the callback to addIcon. The icon is found by its tag, so the sprite keeps
 * no pointer that could outlive it.
 */
#include "Sprites/PowerEffectSprite.h"

#include "Utils/AnimateCreator.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"

namespace {

constexpr float kFrameDelay = 0.1f;
constexpr float kBurstFadeOut = 0.1f;
constexpr float kIconHeightRatio = 0.65f;

const char* burstPattern(bool up) { return up ? "main_ef_up_%d.png" : "main_ef_down_%d.png"; }
const char* iconPattern(bool up) { return up ? "main_ef_icon_up_%d.png" : "main_ef_icon_down_%d.png"; }

}  // namespace

PowerEffectSprite* PowerEffectSprite::create(bool up) {
    auto* effect = new (std::nothrow) PowerEffectSprite();
    return eng::finishCreate(effect, effect && effect->init(up));
}

bool PowerEffectSprite::init(bool up) {
    setIsPowerUp(up);
    const char* first = up ? "main_ef_up_1.png" : "main_ef_down_1.png";
    if (!initWithSpriteFrameName(first)) {
        eng::log("PowerEffectSprite: no frame \"%s\"", first);
        return false;
    }
    // The icon must stay visible after the burst has faded out.
    setCascadeOpacityEnabled(false);
    startAction(up);
    return true;
}

void PowerEffectSprite::startAction(bool up) {
    // Eight frames at 0.1 s and a 0.1 s fade bring the icon in after 0.9 s. Sequencing matters:
    // the icon step runs only once the burst is gone.
    runAction(eng::Sequence::create(AnimateCreator::createAnimate(burstPattern(up), 1, 8, kFrameDelay),
                                    eng::FadeOut::create(kBurstFadeOut),
                                    eng::CallFunc::create([this, up] { addIcon(up); })));
}

void PowerEffectSprite::addIcon(bool up) {
    const char* first = up ? "main_ef_icon_up_1.png" : "main_ef_icon_down_1.png";
    // The new icon is made before the old one is removed, so a missing frame leaves an existing
    // icon in place.
    eng::Sprite* icon = eng::Sprite::createWithSpriteFrameName(first);
    if (!icon) {
        eng::log("PowerEffectSprite: no icon frame \"%s\", the effect ends without its icon", first);
        return;
    }
    // A second burst replaces the icon rather than stacking another.
    if (eng::Sprite* previous = getIcon()) previous->removeFromParent();
    // The height follows the burst picture: a box 200 points high puts the icon at 130.
    icon->setPosition(0.f, kIconHeightRatio * getBoundingBox().size.height);
    icon->runAction(eng::RepeatForever::create(AnimateCreator::createAnimate(iconPattern(up), 1, 5, kFrameDelay)));
    addChild(icon, 0, kIconTag);
}

eng::Sprite* PowerEffectSprite::getIcon() const { return getChildByTag<eng::Sprite*>(kIconTag); }
