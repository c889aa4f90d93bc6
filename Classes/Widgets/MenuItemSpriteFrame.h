#pragma once
// The button of every screen: a sprite menu item built from sprite-frame names that, while
// pressed, scales by a ratio and takes a selected colour, and restores both on release. A second
// press during the feedback keeps the first saved scale and colour, so quick taps never ratchet.
#include <string>

#include "engine/base/Types.h"
#include "engine/nodes/MenuItem.h"

class MenuItemSpriteFrame : public eng::MenuItemSprite {
public:
    static constexpr std::uint32_t kFeedbackActionTag = 0xC0C05002u;

    // An empty name gives no image for that state; a name missing from the cache logs and gives
    // none either.
    static MenuItemSpriteFrame* create(const std::string& normal, const std::string& selected,
                                       const Callback& callback);
    static MenuItemSpriteFrame* create(const std::string& normal, const std::string& selected,
                                       const std::string& disabled);
    static MenuItemSpriteFrame* create(const std::string& normal, const std::string& selected,
                                       const std::string& disabled, const Callback& callback);
    template <class Target>
    static MenuItemSpriteFrame* create(const std::string& normal, const std::string& selected,
                                       const std::string& disabled, Target* target,
                                       void (Target::*selector)(eng::Ref*)) {
        return create(normal, selected, disabled, bind(target, selector));
    }
    template <class Target>
    static MenuItemSpriteFrame* create(const std::string& normal, const std::string& selected, Target* target,
                                       void (Target::*selector)(eng::Ref*)) {
        return create(normal, selected, std::string(), target, selector);
    }

    void setSelectedScaleRatio(float ratio) { selectedScaleRatio = ratio; }
    [[nodiscard]] float getSelectedScaleRatio() const { return selectedScaleRatio; }
    void setSelectedColor(const eng::Color3B& color) { selectedColor = color; }
    [[nodiscard]] const eng::Color3B& getSelectedColor() const { return selectedColor; }

    void activate() override;
    void selected() override;
    void unselected() override;

protected:
    MenuItemSpriteFrame() = default;

private:
    template <class Target>
    static Callback bind(Target* target, void (Target::*selector)(eng::Ref*)) {
        if (!target || !selector) return {};
        return [target, selector](eng::Ref* sender) { (target->*selector)(sender); };
    }
    void runFeedback(const eng::Vec2& scale);

    float selectedScaleRatio = 1.f;
    eng::Vec2 savedScale{1.f, 1.f};
    eng::Color3B savedColor = eng::Color3B::WHITE;
    eng::Color3B selectedColor = eng::Color3B::WHITE;
};
