#pragma once
// A layer that takes every touch while it is on stage, so nothing drawn beneath it sees any; its
// own children drawn above it (its menus) still get theirs. Base of the help viewer and the pause
// overlay, which create themselves.
#include "engine/nodes/Layer.h"

namespace eng {
class Ref;
}

class ModalLayer : public eng::Layer {
public:
    void onEnter() override;
    void onExit() override;
    bool init() override;
    // Closes the layer: removed from its parent with its actions and schedules stopped.
    virtual void menuCloseCallBack(eng::Ref* sender);

protected:
    ModalLayer() = default;
};
