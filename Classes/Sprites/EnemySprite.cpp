/*
 * Plays the story opponent's poses and strokes and steps its demon-ball and fake-ball series. A
 * stroke begins in serve() or hit(), reports to the delegate, then runs a kept sequence whose last
 * step is afterHit(); that queues normal(), which either advances the running series or goes back
 * to standing. The poses and strokes start by stopping the node's actions, so just one of them is
 * in progress. init() must succeed first, because it builds the animations and sequences the other
 * methods restart. The counters and modes in _series are shared with the layer through the
 * accessors.
 */
#include "Sprites/EnemySprite.h"

#include <cstdio>
#include <string>

#include "Sprites/EnemyDelegate.h"
#include "Sprites/OpponentFrames.h"
#include "Utils/AnimateCreator.h"
#include "Utils/SoundManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"

namespace {

constexpr float kStayDelay = 0.3f;
constexpr float kWinDelay = 0.3f;
constexpr float kLoseDelay = 0.3f;
constexpr float kMoveDelay = 0.15f;
constexpr float kShotDelay = 0.1f;
constexpr float kAuraDelay = 0.3f;
constexpr unsigned kLoseTimes = 3;
constexpr float kDemonBallWait = 0.5f;
constexpr float kSeriesEndPause = 1.0f;
constexpr float kNormalSpeed = OpponentSeries::kNormalSpeed;
// Type 8 has a three-frame walk: one cycle takes 3 x 0.15 = 0.45 s against 0.6 s for the other
// types.
constexpr int kMoveFramesOfType8 = 3;
constexpr int kMoveFrames = 4;

void playHitSound() {
    SoundManager::getInstance()->playSound("SE_Hit.mp3");
}

}  // namespace

EnemySprite* EnemySprite::create(int type, int level) {
    auto* enemy = new (std::nothrow) EnemySprite();
    return eng::finishCreate(enemy, enemy && enemy->init(type, level));
}

// Constructor and destructor are defined here because the header only forward-declares the types
// its RefPtr members hold.
EnemySprite::EnemySprite() = default;
EnemySprite::~EnemySprite() = default;

bool EnemySprite::init(int type, int level) {
    char first[64];
    std::snprintf(first, sizeof first, "main_enemy_%d_%d_stay_1.png", type, level);
    if (!initWithSpriteFrameName(first)) {
        eng::log("EnemySprite: no frame \"%s\"", first);
        return false;
    }
    setType(type);
    setLevel(level);
    _series = OpponentSeries{};
    _isHitting = false;
    _currentBallIndex = 0;
    _currentBallPosition = -1;

    _winAnimate = opponentAnimate(type, level, "win", 2, kWinDelay);
    _loseAnimate = opponentAnimate(type, level, "lose", 2, kLoseDelay);
    _moveAnimate = opponentAnimate(type, level, "move", type == 8 ? kMoveFramesOfType8 : kMoveFrames, kMoveDelay);
    _shotLeftAnimate = opponentAnimate(type, level, "shot_l", 3, kShotDelay);
    _shotRightAnimate = opponentAnimate(type, level, "shot_r", 3, kShotDelay);
    _stayAnimate = opponentAnimate(type, level, "stay", 2, kStayDelay);
    _stayLoop = eng::RepeatForever::create(_stayAnimate.get());
    _moveLoop = eng::RepeatForever::create(_moveAnimate.get());
    // The callback is part of the stroke, so a pose that interrupts the stroke also drops
    // afterHit() and the series step that would follow.
    _shotLeftStroke = eng::Sequence::create(_shotLeftAnimate.get(), eng::CallFunc::create([this] { afterHit(); }));
    _shotRightStroke = eng::Sequence::create(_shotRightAnimate.get(), eng::CallFunc::create([this] { afterHit(); }));
    // Run from inside the stroke's own sequence, so normal() runs on the next action step.
    _toNormal = eng::Sequence::create(eng::CallFunc::create([this] { normal(); }));

    stay();

    // Placed from the unscaled box: the layer scales the opponent only after creation.
    _aura = eng::Sprite::createWithSpriteFrameName("main_aura_1.png");
    if (_aura) {
        // The pulse runs on the aura's own node, so stopAllActions() on the opponent leaves it
        // running.
        _aura->runAction(eng::RepeatForever::create(AnimateCreator::createAnimate("main_aura_%d.png", 1, 2, kAuraDelay)));
        const eng::Rect box = getBoundingBox();
        _aura->setPosition(box.size.width / 2.f, box.size.height / 2.f);
        _aura->setVisible(false);
        addChild(_aura, kAuraZOrder);
    } else {
        eng::log("EnemySprite: no aura frame \"main_aura_1.png\", the opponent has no aura");
    }
    return true;
}

void EnemySprite::reportHit() {
    if (_delegate)
        _delegate->enemyAfterHit();
    else
        eng::log("EnemySprite: no delegate, enemyAfterHit skipped");
}

void EnemySprite::serve() {
    playHitSound();
    shotLeft();
}

void EnemySprite::hit(bool left) {
    playHitSound();
    // Set before the stroke because shot() calls the delegate synchronously, and the layer must
    // already see the opponent as hitting.
    _isHitting = true;
    if (left)
        shotLeft();
    else
        shotRight();
}

void EnemySprite::shotLeft() { shot(_shotLeftStroke.get()); }

void EnemySprite::shotRight() { shot(_shotRightStroke.get()); }

// The stop comes before the report, so it cancels leftovers of the previous step but nothing the
// layer starts from inside the callback.
void EnemySprite::shot(eng::Action* stroke) {
    stopAllActions();
    // The layer launches the ball at the very start of the stroke.
    reportHit();
    runKept(*this, stroke);
}

void EnemySprite::afterHit() {
    stopAllActions();
    runKept(*this, _toNormal.get());
}

void EnemySprite::beforeHit() { _isHitting = false; }

// Demon mode is tested first, so if both modes were on, the fake counters would stand still until
// the demon series ended.
void EnemySprite::normal() {
    if (_series.inDemonMode) {
        // Indexes run from 0 to 14; the step after 14 goes back to 0.
        if (++_currentBallIndex > kLastDemonBallIndex) _currentBallIndex = 0;
        eng::log("Demon balls : %d", _series.demonBallsHit);
        ++_series.demonBallsHit;
        // The count is raised before the test: with a maximum of 3 and a count starting at 0,
        // calls one to three go on and the fourth ends the series.
        if (_series.demonBallsHit > _series.maxDemonBallsHit) {
            setIsInDemonMode(false, kNormalSpeed);
            // The hitting flag stays as it is during this one-second pause; beforeHit() then
            // clears it.
            _seriesEnd.runAfter(*this, kSeriesEndPause);
        } else {
            // The next demon ball is only reported to the layer, with no stroke animation or hit
            // sound started here.
            _nextDemonBall.runAfter(*this, kDemonBallWait);
        }
    } else if (_series.inFakeMode) {
        if (++_series.currentFakeBallIndex > kLastFakeBallIndex) _series.currentFakeBallIndex = 0;
        eng::log("Fake balls : %d", _series.fakeBallsHit);
        ++_series.fakeBallsHit;
        if (_series.fakeBallsHit > _series.maxFakeBallsHit) {
            // Zeroed here so that the next fake series counts from the start.
            _series.fakeBallsHit = 0;
            setIsInFakeMode(false);
            _seriesEnd.runAfter(*this, kSeriesEndPause);
        } else {
            // Clears the hitting flag and launches nothing: the next fake ball needs a new call to
            // hit() from outside.
            beforeHit();
        }
    } else {
        _isHitting = false;
        stay();
    }
}

void EnemySprite::setIsInDemonMode(bool on, float speed) { _series.setDemonMode(on, speed, _aura); }

void EnemySprite::setIsInFakeMode(bool on) { _series.setFakeMode(on); }

void EnemySprite::setIsFast(bool fast) { _series.setFast(fast); }

// Called every frame of a walk: each call restarts the loop, so the walk keeps the first move frame.
void EnemySprite::move() {
    stopAllActions();
    runKept(*this, _moveLoop.get());
}

void EnemySprite::win() {
    stopAllActions();
    runAction(eng::RepeatForever::create(_winAnimate.get()));
}

void EnemySprite::lose() {
    stopAllActions();
    // Two frames of 0.3 s shown three times take 1.8 s. No step follows, so the opponent does not
    // return to standing by itself.
    runAction(eng::Repeat::create(_loseAnimate.get(), kLoseTimes));
}

void EnemySprite::stay() {
    stopAllActions();
    runKept(*this, _stayLoop.get());
}
