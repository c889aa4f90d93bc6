#pragma once
// One piece of the stage map: the picture of one stage group. Piece 8 is animated.
#include "engine/nodes/Sprite.h"

class StageSprite : public eng::Sprite {
public:
    // nullptr when the piece's picture is missing.
    static StageSprite* create(int level);
    // A piece with no picture (zero size), for a map that must go on without one.
    static StageSprite* createEmpty(int level);

    [[nodiscard]] virtual int getLevel() const { return level; }
    virtual void setLevel(int value) { level = value; }

protected:
    StageSprite() = default;
    bool initWithLevel(int value);

private:
    int level = 0;
};
