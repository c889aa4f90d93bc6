#pragma once
// The flashing backdrop of the boss cut-in (also shown on the title screen). It loops its two
// frames from creation; the owner places and removes it.
#include "engine/nodes/Sprite.h"

class ExplosionSprite : public eng::Sprite {
public:
    // Null (logged) when "cut_in_back_1_1.png" is not in the cache.
    static ExplosionSprite* create();
    bool init() override;
    // Called by init; nothing else needs to.
    void startAction();

protected:
    ExplosionSprite() = default;
};
