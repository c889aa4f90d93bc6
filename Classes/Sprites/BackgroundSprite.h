#pragma once
// The animated background of a match and of the chance game, for one stage group. It loops its
// frames from creation; the owner scales, places and removes it.
#include "engine/nodes/Sprite.h"

class BackgroundSprite : public eng::Sprite {
public:
    // Null (logged) when the group's first frame "main_back_<type>_1.png" is not in the cache.
    static BackgroundSprite* create(int type);
    using eng::Sprite::init;
    virtual bool init(int type);

    virtual int getType() const { return _type; }
    virtual void setType(int value) { _type = value; }

    // Called by init; nothing else needs to.
    void startAction();

    // Group 8 loops three frames, every other group two.
    [[nodiscard]] static int frameCount(int type) { return type == 8 ? 3 : 2; }

protected:
    BackgroundSprite() = default;

private:
    int _type = 0;
};
