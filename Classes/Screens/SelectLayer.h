#pragma once
// The story stage map: a plain node shown as the only child of its scene. Its input layer runs in
// not-game mode, so every touch reaches the map's own handlers.
#include "engine/base/Types.h"
#include "engine/nodes/Node.h"

namespace eng {
class Scene;
}

class SelectLayer : public eng::Node {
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
    void touchBegan(const eng::Vec2& position);
    void touchMoved(const eng::Vec2& position);
    void touchEnded(const eng::Vec2& position);
    void changeTouchMoved(const eng::Vec2& /*delta*/) {}

    // The map ignores the start button while an explanation or a dialog holds it.
    [[nodiscard]] bool isBusy() const { return _busy; }
    [[nodiscard]] bool isDragging() const { return _dragging; }

    // Stage group 1 to 10 of a story stage (five stages each).
    static int groupOfStage(int stage);

    // A child with this tag (the save-slot dialog) blocks the start button.
    static constexpr int kDialogTag = 14;

private:
    void showItemExplanation();

    bool _busy = false;
    bool _dragging = false;
    eng::Vec2 _lastTouch;
};
