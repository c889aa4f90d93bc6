/*
 * Both series share speedFactor, so each switch records its own flag before yielding to the
 * other's.
 */
#include "Sprites/OpponentSeries.h"

#include "engine/nodes/Sprite.h"
#include "engine/platform/System.h"

void OpponentSeries::setDemonMode(bool on, float speed, eng::Sprite* aura) {
    inDemonMode = on;
    if (inFakeMode) return;
    if (aura) aura->setVisible(on);
    if (!on) demonBallsHit = 0;
    speedFactor = speed;
}

void OpponentSeries::setFakeMode(bool on) {
    inFakeMode = on;
    if (inDemonMode) return;
    if (on) {
        speedFactor = kFakeSpeed;
        maxFakeBallsHit = kFakeSeriesLength;
        currentFakeBallIndex = 0;
        fakeBallsHit = 0;
        // Needs maxFakeBallsHit set above, as the divisor is 0 before the first series. A draw of
        // 10 gives 10 % 4 = 2, within 0 to 3.
        realBallOrder = static_cast<int>(eng::sys::lrand48() % maxFakeBallsHit);
    } else {
        speedFactor = kNormalSpeed;
    }
}

void OpponentSeries::setFast(bool fast) {
    if (inFakeMode || inDemonMode) return;
    speedFactor = fast ? kFastSpeed : kNormalSpeed;
}
