#pragma once
// The story match layer. So far only what the match scene relies on: the layer's input layer
// (child tag 18) with the layer as its touch delegate, the start of play and the return from the
// chance game; the rally itself joins it later.
#include "Match/MatchLayer.h"
#include "Sprites/TouchDelegate.h"
#include "engine/nodes/Node.h"

class GameLayer03 : public eng::Node, public MatchLayer, public TouchDelegate {
public:
    static constexpr int kTagInputLayer = 18;

    static GameLayer03* create();
    bool init() override;

    [[nodiscard]] InputLayer* getInputLayer() const override;
    void gameStart() override {}
    void removeGacha() override;

protected:
    GameLayer03() = default;
};
