#pragma once
// What a story ball reports to its match layer.
#include "engine/base/Types.h"

class BallDelegate {
public:
    // The serve hop has ended; the layer hands the ball to the opponent.
    virtual void ballAfterServe(int ballId) = 0;
    // A flight has started and will land here, on the player's hit line.
    virtual void ballAfterFly(const eng::Vec2& landingPoint) = 0;
    // A flight has started: the sweep time before the landing, the ball's height and the landing height.
    virtual void moveLineAfterFly(float duration, float startY, float endY) = 0;

protected:
    ~BallDelegate() = default;
};
