/*
 * Builds a sprite button from frame names and animates its press. selected saves the resting scale
 * and colour and starts the feedback, unselected animates back to them, and activate restores them
 * at once. The scaling action carries a tag, by which these methods find and stop it.
 */
#include "Widgets/MenuItemSpriteFrame.h"

#include "engine/actions/ActionInterval.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Sprite.h"

namespace {

eng::Sprite* imageFor(const std::string& frameName) {
    return frameName.empty() ? nullptr : eng::Sprite::createWithSpriteFrameName(frameName);
}

}  // namespace

MenuItemSpriteFrame* MenuItemSpriteFrame::create(const std::string& normal, const std::string& selected,
                                                 const Callback& callback) {
    return create(normal, selected, std::string(), callback);
}

MenuItemSpriteFrame* MenuItemSpriteFrame::create(const std::string& normal, const std::string& selected,
                                                 const std::string& disabled) {
    return create(normal, selected, disabled, Callback());
}

MenuItemSpriteFrame* MenuItemSpriteFrame::create(const std::string& normal, const std::string& selected,
                                                 const std::string& disabled, const Callback& callback) {
    auto* item = new (std::nothrow) MenuItemSpriteFrame();
    if (!item) return nullptr;
    item->initWithNormalSprite(imageFor(normal), imageFor(selected), imageFor(disabled), callback);
    item->autorelease();
    return item;
}

void MenuItemSpriteFrame::runFeedback(const eng::Vec2& scale) {
    eng::Action* feedback = eng::ScaleTo::create(0.1f, scale.x, scale.y);
    feedback->setTag(kFeedbackActionTag);
    runAction(feedback);
}

void MenuItemSpriteFrame::selected() {
    eng::MenuItemSprite::selected();
    if (!isEnabled()) return;
    // A running feedback means the current scale is in between, so it must not be saved. With
    // resting scale 1 and ratio 1.2, a tap at 1.1 still aims for 1.2; saving 1.1 would aim for
    // 1.32.
    if (getActionByTag(kFeedbackActionTag)) {
        stopActionByTag(kFeedbackActionTag);
    } else {
        savedScale = {getScaleX(), getScaleY()};
        savedColor = getColor();
    }
    runFeedback(savedScale * selectedScaleRatio);
    setColor(selectedColor);
}

void MenuItemSpriteFrame::unselected() {
    eng::MenuItemSprite::unselected();
    if (!isEnabled()) return;
    _selected = false;
    // Stops the press scaling first, so that two actions never drive the scale at once.
    stopActionByTag(kFeedbackActionTag);
    runFeedback(savedScale);
    setColor(savedColor);
}

void MenuItemSpriteFrame::activate() {
    if (!isEnabled()) return;
    stopActionByTag(kFeedbackActionTag);
    // Set directly, not by an action, so the resting look is back before the base class handles
    // the activation.
    setScale(savedScale.x, savedScale.y);
    setColor(savedColor);
    eng::MenuItemSprite::activate();
}
