#pragma once
// One of the chance game's three gift boxes. Closed it shows "chanse_box_1.png"; opened it shows
// the open box and, a moment later, a flash on top. Its opacity cascades to the flash, so fading
// the box fades both.
#include "engine/nodes/Sprite.h"

class GiftBoxSprite : public eng::Sprite {
public:
    static constexpr int kTagFlash = 1;

    // Null (logged) when "chanse_box_1.png" is not in the cache.
    static GiftBoxSprite* create();
    bool init() override;

    // Opens the box: the open picture at once, the flash (child kTagFlash) 0.2 s later.
    void startAction();

protected:
    GiftBoxSprite() = default;
};
