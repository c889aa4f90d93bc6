#pragma once
// The pause overlay: a dimmer and two buttons, back to the game and back to the title, over a
// modal layer that keeps every touch from the match beneath. The choice goes to its delegate.
#include <functional>

#include "Widgets/ModalLayer.h"

class PauseDelegate;

namespace eng {
class Menu;
}

class PauseLayer : public ModalLayer {
public:
    static constexpr int kTagDimmer = 1;
    static constexpr int kTagMenu = 7;
    static constexpr int kTagBackToGame = 4;
    static constexpr int kTagBackToTitle = 5;

    // `prepare` asks for the loading-meter variant, which no match uses; the plain overlay is
    // shown instead.
    static PauseLayer* create(PauseDelegate* delegate, bool prepare);
    static PauseLayer* create(const std::function<void()>& callback, bool prepare);
    using ModalLayer::init;
    virtual bool init(PauseDelegate* delegate, bool prepare);
    virtual bool init(const std::function<void()>& callback, bool prepare);

    [[nodiscard]] PauseDelegate* getDelegate() const { return delegate; }
    [[nodiscard]] eng::Menu* getMenu() const;

    void restartTouched(eng::Ref* sender);
    void titleTouched(eng::Ref* sender);
    void moreAppsTouched(eng::Ref* sender);
    void playTouched(eng::Ref* sender);

protected:
    PauseLayer();

private:
    std::function<void()> callback;
    PauseDelegate* delegate = nullptr;
};
