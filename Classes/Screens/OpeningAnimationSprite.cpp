/*
 * Plays the opening as a chain of timed actions, each phase starting the next. init schedules
 * portraits 1 to 4; the fourth triggers closePhase, which flattens them and starts portraits 5 to
 * 8, whose last one closes the same way into the finale. The slots array holds the portraits of
 * the running phase and is emptied between phases. finish hands control back to the title and
 * removes the layer, so the chain has to reach it even when pictures are missing.
 */
#include "Screens/OpeningAnimationSprite.h"

#include <string>

#include "Screens/TitleLayer.h"
#include "Utils/SoundManager.h"
#include "Utils/VisibleRect.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Sprite.h"

namespace {

constexpr float kSlide = 0.15f;
constexpr float kFinalSlide = 0.3f;
constexpr float kHold = 0.5f;
constexpr float kFlatten = 0.1f;

eng::CallFunc* call(std::function<void()> f) { return eng::CallFunc::create(std::move(f)); }

}  // namespace

OpeningAnimationSprite* OpeningAnimationSprite::create() {
    return eng::createAutoreleased<OpeningAnimationSprite>();
}

bool OpeningAnimationSprite::init() {
    if (!eng::Layer::init()) return false;
    if (auto* background = eng::Sprite::createWithSpriteFrameName("opening_background.png")) {
        background->setPosition(VisibleRect::center());
        addChild(background);
    } else {
        eng::log("OpeningAnimationSprite: no opening_background.png");
    }
    runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), call([this] { showPortrait(1); }),
                                    eng::DelayTime::create(0.1f), call([this] { showPortrait(2); }),
                                    eng::DelayTime::create(0.1f), call([this] { showPortrait(3); }),
                                    eng::DelayTime::create(0.1f), call([this] { showPortrait(4); })));
    return true;
}

eng::Sprite* OpeningAnimationSprite::getSlot(int slot) const {
    if (slot < 1 || slot > static_cast<int>(slots.size())) return nullptr;
    return slots[static_cast<std::size_t>(slot - 1)];
}

// Creates a sprite just outside the screen and records it in a slot. The slot must be 1 to 4,
// since it is used as an index unchecked. A 200 wide picture starts at x = -100 on the left, or at
// 740 when the right edge is 640. A missing picture gives nullptr and leaves the slot as it was.
eng::Sprite* OpeningAnimationSprite::placeSprite(const char* frame, float startX, float y, int slot) {
    auto* sprite = eng::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) {
        eng::log("OpeningAnimationSprite: no %s", frame);
        return nullptr;
    }
    const eng::Size size = sprite->getBoundingBox().size;
    // startX < 0 means "just off the left edge", otherwise "just off the right edge".
    const float x = startX < 0.f ? -size.width / 2.f : startX + size.width / 2.f;
    sprite->setPosition(x, y);
    addChild(sprite);
    slots[static_cast<std::size_t>(slot - 1)] = sprite;
    return sprite;
}

// Slides one of portraits 1 to 8 to the centre, odd ones from the right and even ones from the
// left. The first four hang below the middle line and the next four stand on it, so h / 2 is
// subtracted or added. Slots repeat every four: k = 5 uses slot 1 and k = 8 slot 4.
void OpeningAnimationSprite::showPortrait(int k) {
    SoundManager::getInstance()->playSound("SE_Move_1.mp3");
    const eng::Vec2 centre = VisibleRect::center();
    const std::string frame = "opening_enemy_" + std::to_string(k) + ".png";
    const float startX = (k % 2 == 1) ? VisibleRect::right().x : -1.f;
    // The height is known only once the sprite exists, so y is 0 here and set further down.
    auto* sprite = placeSprite(frame.c_str(), startX, 0.f, (k - 1) % 4 + 1);
    const float h = sprite ? sprite->getBoundingBox().size.height : 0.f;
    const float y = k <= 4 ? centre.y - h / 2.f : centre.y + h / 2.f;
    auto* slide = eng::MoveBy::create(kSlide, eng::Vec2(sprite ? centre.x - sprite->getPositionX() : 0.f, 0.f));
    if (k == 4 || k == 8) {
        const bool toPhase3 = k == 8;
        // The close must come even when the last portrait's picture is missing.
        auto* close = eng::Sequence::create(slide, eng::DelayTime::create(kHold),
                                            call([this, toPhase3] { closePhase(toPhase3); }));
        if (sprite) {
            sprite->setPositionY(y);
            sprite->runAction(close);
        } else {
            // The layer itself runs the sequence with a zero move, so the phase closes after the
            // same 0.65 s.
            runAction(close);
        }
        return;
    }
    if (!sprite) return;
    sprite->setPositionY(y);
    sprite->runAction(slide);
}

void OpeningAnimationSprite::closePhase(bool toPhase3) {
    std::array<eng::Sprite*, 4> closing = slots;
    // Emptied before the next phase runs, so getSlot no longer returns portraits that are being
    // removed.
    slots = {};
    auto next = [this, toPhase3] {
        if (toPhase3)
            showAnimPhase03();
        else
            showAnimPhase02();
    };
    eng::Sprite* last = closing[3];
    for (std::size_t i = 0; i < 3; ++i)
        if (closing[i])
            closing[i]->runAction(eng::Sequence::create(eng::ScaleTo::create(kFlatten, 1.f, 0.f),
                                                        eng::RemoveSelf::create(true)));
    // Half a second of bare background precedes phase two; phase three follows at once.
    eng::FiniteTimeAction* wait = eng::DelayTime::create(toPhase3 ? 0.f : kHold);
    if (last) {
        // The last portrait carries the timing for the group. Its removal comes after next,
        // because removal with cleanup ends the sprite's own actions.
        last->runAction(eng::Sequence::create(eng::ScaleTo::create(kFlatten, 1.f, 0.f), wait, call(next),
                                              eng::RemoveSelf::create(true)));
    } else {
        // Waiting for kFlatten replaces the scaling that has no sprite, so the timing stays the
        // same.
        runAction(eng::Sequence::create(eng::DelayTime::create(kFlatten), wait, call(next)));
    }
}

void OpeningAnimationSprite::showAnimPhase02() {
    runAction(eng::Sequence::create(call([this] { showPortrait(5); }), eng::DelayTime::create(0.1f),
                                    call([this] { showPortrait(6); }), eng::DelayTime::create(0.1f),
                                    call([this] { showPortrait(7); }), eng::DelayTime::create(0.1f),
                                    call([this] { showPortrait(8); })));
}

void OpeningAnimationSprite::showAnimPhase03() {
    runAction(eng::Sequence::create(call([this] { showPortrait9(); }), eng::DelayTime::create(0.2f),
                                    call([this] { showFinale(); })));
}

void OpeningAnimationSprite::showPortrait9() {
    SoundManager::getInstance()->playSound("SE_Move_1.mp3");
    const eng::Vec2 centre = VisibleRect::center();
    if (auto* sprite = placeSprite("opening_enemy_9.png", VisibleRect::right().x, centre.y, 1))
        sprite->runAction(eng::EaseElasticOut::create(
            eng::MoveBy::create(kFinalSlide, eng::Vec2(centre.x - sprite->getPositionX(), 0.f)), 1.f));
}

void OpeningAnimationSprite::showFinale() {
    SoundManager::getInstance()->playSound("SE_Move_1.mp3");
    const eng::Vec2 centre = VisibleRect::center();
    if (auto* sprite = placeSprite("opening_enemy_10.png", -1.f, centre.y, 2))
        sprite->runAction(eng::EaseElasticOut::create(
            eng::MoveBy::create(kFinalSlide, eng::Vec2(centre.x - sprite->getPositionX(), 0.f)), 1.f));

    // The flash picture travels hidden alongside portrait 10 and appears after the slide. It is
    // fully visible at 0.3 + 0.1 = 0.4 s, just when the white starts to fade in.
    if (auto* flash = placeSprite("opening_enemy_10_flash.png", -1.f, centre.y, 3)) {
        flash->setOpacity(0);
        flash->runAction(eng::Sequence::create(
            eng::MoveBy::create(kFinalSlide, eng::Vec2(centre.x - flash->getPositionX(), 0.f)),
            call([] { SoundManager::getInstance()->playSound("SE_Shot.mp3"); }), eng::FadeIn::create(0.1f)));
    }

    const eng::Size win = eng::Director::getInstance()->getWinSize();
    auto* white = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), win.width, win.height);
    white->setOpacity(0);
    addChild(white);
    white->runAction(eng::Sequence::create(eng::DelayTime::create(0.4f), eng::FadeIn::create(0.5f),
                                           call([this] { finish(); })));
}

void OpeningAnimationSprite::finish() {
    // Removing the layer from its parent may drop the last reference while this method is still
    // running; the local reference keeps it alive to the end.
    eng::RefPtr<OpeningAnimationSprite> keep(this);
    SoundManager::getInstance()->playBackgroundMusic("BGM_Title.mp3", true);
    // Only a title can take its menus back; any other parent is left as it is.
    if (auto* title = dynamic_cast<TitleLayer*>(getParent()))
        title->enableTouch();
    else
        eng::log("OpeningAnimationSprite: the parent is not the title");
    removeFromParentAndCleanup(true);
}
