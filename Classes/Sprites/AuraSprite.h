#pragma once
// The glow laid over the ball at the final blow. It loops its frames from creation; the owner
// places, fades, turns and removes it.
#include "engine/nodes/Sprite.h"

class AuraSprite : public eng::Sprite {
public:
    // Null (logged) when "main_ball_effect_1.png" is not in the cache.
    static AuraSprite* create();
    bool init() override;

protected:
    AuraSprite() = default;
};
