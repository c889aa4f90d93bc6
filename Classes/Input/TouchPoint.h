#pragma once
// The record of one finger on the input layer's multi-touch path: its position and a colour.
// It draws nothing, though it carries the engine's position-texture-colour program.
#include "engine/base/Types.h"
#include "engine/nodes/Node.h"

class TouchPoint : public eng::Node {
public:
    // A new point with the parent's content size and the bottom-left anchor; not added to it.
    static TouchPoint* touchPointWithParent(eng::Node* parent);

    [[nodiscard]] virtual const eng::Vec2& getTouchPos() const { return touchPos; }
    virtual void setTouchPos(const eng::Vec2& position) { touchPos = position; }
    [[nodiscard]] virtual const eng::Color3B& getTouchColor() const { return touchColor; }
    virtual void setTouchColor(const eng::Color3B& color) { touchColor = color; }

protected:
    TouchPoint();

private:
    eng::Vec2 touchPos;
    eng::Color3B touchColor = eng::Color3B::WHITE;
};
