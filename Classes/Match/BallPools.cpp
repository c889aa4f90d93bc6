/*
 * Fills a match layer's two ball pools at set-up: one loop makes the real balls first, then the
 * fakes, and hangs each ball and its shadow on the layer.
 */
#include "Match/BallPools.h"

#include "engine/base/Log.h"
#include "engine/nodes/Node.h"

void makeBallPools(eng::Node* layer, BallDelegate* delegate, const char* owner, const BallPoolSetup& setup,
                   BallSprite::FakeBalls& realBalls, BallSprite::FakeBalls& fakeBalls) {
    for (int i = 0; i < setup.realCount + setup.fakeCount; ++i) {
        BallSprite* ball = BallSprite::create(setup.opponentAt, setup.landingY, setup.playerAt);
        if (!ball) {
            eng::log("%s: ball %d could not be made", owner, i);
            // IDs follow the loop count, so an ID matches the ball's place in its pool as long as
            // no earlier ball was skipped here.
            continue;
        }
        const bool real = i < setup.realCount;
        if (real) {
            ball->setDelegate(delegate);
            ball->setID(i);
        } else {
            ball->setOpacity(128);
        }
        ball->setVisible(false);
        layer->addChild(ball, setup.zBall);
        if (ball->getShadow()) layer->addChild(ball->getShadow(), setup.zShadow);
        (real ? realBalls : fakeBalls).pushBack(ball);
    }
}
