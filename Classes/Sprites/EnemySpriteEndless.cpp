/*
 * Drives the endless opponent through a timed swing: beforeHit() shows the backswing, hit() plays
 * the swing, afterHit() shows the last frame and reports the ball, and normal() decides what comes
 * next. Each step stops the node's actions and then queues its successor, so the timer has to be
 * started after the stop. A serve joins this chain at afterHit(). While a demon or fake series
 * runs, normal() loops back to beforeHit() without help from the layer; otherwise it returns to
 * standing. The speed factor in _series scales the waits between steps but not the frame delays.
 */
#include "Sprites/EnemySpriteEndless.h"

#include <cstdio>
#include <string>

#include "Sprites/EnemyDelegateEndless.h"
#include "Sprites/OpponentFrames.h"
#include "Utils/AnimateCreator.h"
#include "Utils/SoundManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/resources/SpriteFrame.h"

namespace {

constexpr float kStandDelay = 0.3f;
constexpr float kWinDelay = 0.3f;
constexpr float kSwingFrameDelay = 0.2f;
constexpr float kServeFrameDelay = 0.1f;
constexpr float kAuraDelay = 0.1f;
// With a speed factor of 0.5 this wait is 0.075 s, so a smaller factor means a faster swing.
constexpr float kBackswingWait = 0.15f;  // x speed factor
constexpr float kDemonSwingWait = 0.15f;  // x speed factor
constexpr float kSwingWait = 0.5f;  // x speed factor
constexpr float kFollowThroughWait = 0.2f;  // x speed factor
constexpr float kSeriesEndPause = 1.0f;
constexpr int kLastDemonBallIndex = 14;
constexpr int kLastFakeBallIndex = 5;

}  // namespace

// Out of line: the retained animations' type is complete only here.
EnemySpriteEndless::EnemySpriteEndless() = default;
EnemySpriteEndless::~EnemySpriteEndless() = default;

EnemySpriteEndless* EnemySpriteEndless::create(int type, int level) {
    auto* enemy = new (std::nothrow) EnemySpriteEndless();
    return eng::finishCreate(enemy, enemy && enemy->init(type, level));
}

bool EnemySpriteEndless::init(int type, int level) {
    char first[64];
    std::snprintf(first, sizeof first, "main_enemy_%d_%d_stay_1.png", type, level);
    if (!initWithSpriteFrameName(first)) {
        eng::log("EnemySpriteEndless: no frame \"%s\"", first);
        return false;
    }
    _series = OpponentSeries{};
    _isHitting = false;
    _currentBallIndex = 0;
    _currentBallPosition = -1;
    // The first swing has no earlier one to take its wait from, so it is seeded here, after
    // _series has been reset.
    _swingDelay = _series.speedFactor * kSwingWait;
    setType(type);
    setLevel(level);

    _standAnimate = opponentAnimate(type, level, "stay", 2, kStandDelay);
    _winAnimate = opponentAnimate(type, level, "win", 2, kWinDelay);
    _swingAnimate = opponentAnimate(type, level, "shot_l", 3, kSwingFrameDelay);
    _serveAnimate = opponentAnimate(type, level, "shot_l", 3, kServeFrameDelay);
    _standLoop = eng::RepeatForever::create(_standAnimate.get());
    // Ends in the same afterHit() as a swing, so a serve also reports its ball and passes through
    // normal().
    _serveStroke = eng::Sequence::create(_serveAnimate.get(), eng::CallFunc::create([this] { afterHit(); }));

    // Placed from the unscaled box: the layer scales the opponent after creation.
    _aura = eng::Sprite::createWithSpriteFrameName("main_aura_1.png");
    if (_aura) {
        const eng::Rect box = getBoundingBox();
        _aura->setPosition(box.size.width / 2.f, box.size.height / 2.f);
        _aura->setVisible(false);
        addChild(_aura, kAuraZOrder);
        _aura->runAction(eng::RepeatForever::create(AnimateCreator::createAnimate("main_aura_%d.png", 1, 2, kAuraDelay)));
    } else {
        eng::log("EnemySpriteEndless: no aura frame \"main_aura_1.png\", demon mode shows none");
    }
    return true;
}

void EnemySpriteEndless::showSwingFrame(int number) {
    const eng::Animation* swing = _swingAnimate->getAnimation();
    // The lower bound is tested before the cast, since a negative number would become a huge
    // unsigned value. Frame 1 is index 0.
    if (number < 1 || static_cast<std::size_t>(number) > swing->getFrameCount()) return;
    setSpriteFrame(swing->getFrame(static_cast<std::size_t>(number - 1)));
}

void EnemySpriteEndless::reportHit() {
    if (!_delegate) {
        eng::log("EnemySpriteEndless: no delegate, enemyAfterHit not reported");
        return;
    }
    _delegate->enemyAfterHit();
}

void EnemySpriteEndless::serve() {
    SoundManager::getInstance()->playSound("SE_Hit.mp3");
    stopAllActions();
    runKept(*this, _serveStroke.get());
}

void EnemySpriteEndless::runAnimationHit() { beforeHit(); }

// Also entered from normal() and from the pause that ends a series, so it sets the hitting flag
// itself instead of relying on the caller.
void EnemySpriteEndless::beforeHit() {
    _isHitting = true;
    stopAllActions();
    showSwingFrame(1);
    _toSwing.runAfter(*this, _series.speedFactor * kBackswingWait);
}

void EnemySpriteEndless::hit() {
    stopAllActions();
    runKept(*this, _swingAnimate.get());
    const float speed = _series.speedFactor;
    // The wait may be shorter than the animation, three frames of 0.2 s; afterHit() then cuts it
    // off and shows frame 3 directly. A new speed factor acts one swing late outside demon mode:
    // after a swing at factor 1, the next one at 0.5 still waits 0.5 s and stores 0.25 s for the
    // one after.
    _toFollowThrough.runAfter(*this, _series.inDemonMode ? speed * kDemonSwingWait : _swingDelay);
    // Outside demon mode the next swing waits what this one stores.
    _swingDelay = _series.inDemonMode ? speed * kDemonSwingWait : speed * kSwingWait;
}

void EnemySpriteEndless::afterHit() {
    stopAllActions();
    showSwingFrame(3);
    // Queued before the report, so if the layer changes the pose inside the callback, for example
    // with win(), this step is cancelled too.
    _toNormal.runAfter(*this, _series.speedFactor * kFollowThroughWait);
    reportHit();
}

void EnemySpriteEndless::normal() {
    if (_series.inDemonMode) {
        if (++_currentBallIndex > kLastDemonBallIndex) _currentBallIndex = 0;
        eng::log("Demon balls : %d", _series.demonBallsHit);
        // With a maximum of 3 and a count starting at 0, three calls lead to another swing and the
        // fourth ends the series.
        if (++_series.demonBallsHit > _series.maxDemonBallsHit) {
            setIsInDemonMode(false, 1.f);
            // beforeHit() runs after the pause with the mode already off, so one ordinary swing
            // follows the series. Its follow-through still uses the short wait stored by the last
            // demon swing.
            _seriesEnd.runAfter(*this, kSeriesEndPause);
        } else {
            beforeHit();
        }
        return;
    }
    if (_series.inFakeMode) {
        if (++_series.currentFakeBallIndex > kLastFakeBallIndex) _series.currentFakeBallIndex = 0;
        eng::log("Fake balls : %d", _series.fakeBallsHit);
        if (++_series.fakeBallsHit > _series.maxFakeBallsHit) {
            // Cleared for the next fake series. The ending is the same as for demon balls: a
            // pause, then one more swing.
            _series.fakeBallsHit = 0;
            setIsInFakeMode(false);
            _seriesEnd.runAfter(*this, kSeriesEndPause);
        } else {
            beforeHit();
        }
        return;
    }
    // The flag drops only here, so it stays set through a whole series, including the pause and
    // the closing swing.
    _isHitting = false;
    stopAllActions();
    runKept(*this, _standLoop.get());
}

void EnemySpriteEndless::setIsInDemonMode(bool on, float speed) { _series.setDemonMode(on, speed, _aura); }

void EnemySpriteEndless::setIsInFakeMode(bool on) { _series.setFakeMode(on); }

void EnemySpriteEndless::setIsFast(bool fast) { _series.setFast(fast); }

void EnemySpriteEndless::win() {
    stopAllActions();
    // Repeats until another step stops it. The loop object is new on each call, while the
    // animation inside is the one kept since init().
    runAction(eng::RepeatForever::create(_winAnimate.get()));
}
