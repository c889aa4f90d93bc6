#pragma once
// The story stage map: a plain node shown as the only child of its scene. It takes no touches of
// its own: its input layer runs in not-game mode, so every touch reaches the map's handlers.
#include "Input/InputLayer.h"
#include "Sprites/TouchDelegate.h"
#include "engine/base/Types.h"
#include "engine/nodes/Node.h"

namespace eng {
class Scene;
}

class SelectLayer : public eng::Node, public TouchDelegate {
public:
    // A new scene holding a new stage map as its only child.
    static eng::Scene* scene();
    static SelectLayer* create();
    SelectLayer() = default;

    bool init() override;
    void onEnter() override;

    // The start button: stores the tutorial choice and the stage group and leaves for loading.
    void startLevel();

    // Dragging the map.
    void changeTouchStatus(InputLayer::TouchStatus /*status*/) override {}
    void changeTouchMoved(const eng::Vec2& /*delta*/) override {}
    void touchBegan(const eng::Vec2& position) override;
    void touchMoved(const eng::Vec2& position) override;
    void touchEnded(const eng::Vec2& position) override;

    // The map ignores the start button while it is busy (an explanation is being shown).
    [[nodiscard]] bool getIsBusy() const { return isBusy; }
    [[nodiscard]] bool isDragging() const { return _dragging; }
    [[nodiscard]] const eng::Vec2& getLastTouch() const { return _lastTouch; }

    // Stage group 1 to 10 of a story stage (five stages each).
    static int getGroupByLevel(int stage);

    static constexpr int kInputLayerTag = 2;
    // While the item tutorial's panel (a child with this tag) is up, the start button does nothing.
    static constexpr int kItemTutorialPanelTag = 14;

private:
    void showItemExplanation();

    bool isBusy = false;
    bool _dragging = false;
    eng::Vec2 _lastTouch;
};
