#pragma once
// The banner before a boss match: a flashing explosion, a panel across the top, the boss and its
// title picture. The match scene times it and removes it.
#include "engine/nodes/Layer.h"

class CutInLayer : public eng::Layer {
public:
    static constexpr int kTagExplosion = 1;
    static constexpr int kTagOpponent = 2;
    static constexpr int kTagPanel = 3;
    static constexpr int kTagTitle = 4;

    // `boss` is the boss number 1 to 10 (the stage divided by 5). Null (logged) without the panel.
    static CutInLayer* create(int boss);
    using eng::Layer::init;
    virtual bool init(int boss);

protected:
    CutInLayer() = default;
};
