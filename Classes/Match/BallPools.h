#pragma once
// The fixed ball pools every story-ball match layer builds at set-up and reuses.
#include "Sprites/BallSprite.h"
#include "engine/base/Types.h"

class BallDelegate;
namespace eng {
class Node;
}

struct BallPoolSetup {
    eng::Vec2 opponentAt;
    float landingY = 0.f;
    eng::Vec2 playerAt;
    int realCount = 15;
    int fakeCount = 6;
    int zBall = 10;
    int zShadow = 8;
};

// Real balls (IDs from 0, reporting to `delegate`), then half-transparent fakes; all hidden and
// added to `layer` with their shadows beneath. A ball that cannot be made is logged under `owner`.
void makeBallPools(eng::Node* layer, BallDelegate* delegate, const char* owner, const BallPoolSetup& setup,
                   BallSprite::FakeBalls& realBalls, BallSprite::FakeBalls& fakeBalls);
