#pragma once
// Receives the input layer's touch calls. Every operation has an empty default, so a match layer
// overrides only what it needs. Positions are in scene coordinates (points, origin bottom-left).
#include <vector>

#include "Input/InputLayer.h"
#include "engine/base/Types.h"

namespace eng {
class Event;
class Touch;
}  // namespace eng

class TouchDelegate {
public:
    // After every begin, move and end that reaches the delegate, changed or not.
    virtual void setTouchStatus(InputLayer::TouchStatus /*status*/) {}
    // Right after setTouchStatus, only when the status differs from the stored one.
    virtual void changeTouchStatus(InputLayer::TouchStatus /*status*/) {}
    // Movement since the previous move of the same touch; zero for its first move.
    virtual void changeTouchMoved(const eng::Vec2& /*delta*/) {}
    virtual void touchBegan(const eng::Vec2& /*position*/) {}
    virtual void touchMoved(const eng::Vec2& /*position*/) {}
    virtual void touchEnded(const eng::Vec2& /*position*/) {}
    // The multi-touch path only, with the engine's list of touches.
    virtual void touchesBegan(const std::vector<eng::Touch*>& /*touches*/, eng::Event* /*event*/) {}
    virtual void touchesMoved(const std::vector<eng::Touch*>& /*touches*/, eng::Event* /*event*/) {}
    virtual void touchesEnded(const std::vector<eng::Touch*>& /*touches*/, eng::Event* /*event*/) {}
    virtual void touchesCancelled(const std::vector<eng::Touch*>& /*touches*/, eng::Event* /*event*/) {}

protected:
    // Never deleted through the interface: the implementer is a node the scene graph owns.
    ~TouchDelegate() = default;
};
