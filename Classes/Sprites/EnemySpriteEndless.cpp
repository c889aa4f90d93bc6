/*
 * Runs the opponent's swing as a chain of timed steps: beforeHit() shows the backswing, hit()
 * plays the swing, afterHit() reports to the delegate, and normal() either starts the next swing
 * of a series or returns to the standing loop. Each wait is an action on this node, so
 * stopAllActions() in a later step or pose cancels whatever was pending. SpeedFactor scales the
 * waits, and the mode setters change it together with the series counters that normal() advances.
 * A serve joins the chain at afterHit(), so it too is reported at its end.
 */
#include "Sprites/EnemySpriteEndless.h"

#include <cstdio>
#include <string>

#include "Sprites/EnemyDelegateEndless.h"
#include "Utils/AnimateCreator.h"
#include "Utils/SoundManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/platform/System.h"
#include "engine/resources/SpriteFrame.h"

namespace {

constexpr float kStandDelay = 0.3f;
constexpr float kWinDelay = 0.3f;
constexpr float kSwingFrameDelay = 0.2f;
constexpr float kServeFrameDelay = 0.1f;
constexpr float kAuraDelay = 0.1f;
// At speed 1 a swing outside demon mode takes 0.15 + 0.5 + 0.2 = 0.85 s from beforeHit() to
// normal(), with the report after 0.65 s.
constexpr float kBackswingWait = 0.15f;  // x speed factor
constexpr float kDemonSwingWait = 0.15f;  // x speed factor
constexpr float kSwingWait = 0.5f;  // x speed factor
constexpr float kFollowThroughWait = 0.2f;  // x speed factor
constexpr float kSeriesEndPause = 1.0f;
constexpr int kLastDemonBallIndex = 14;
constexpr int kLastFakeBallIndex = 5;
constexpr int kFakeSeriesLength = 4;
constexpr float kFakeSpeed = 0.4f;
constexpr float kFastSpeed = 0.5f;

// "main_enemy_<type>_<level>_<kind>_%d.png": only the two ints are formatted into the pattern,
// so it keeps exactly one field for the frame number.
std::string framePattern(int type, int level, const char* kind) {
    char base[64];
    std::snprintf(base, sizeof base, "main_enemy_%d_%d_%s", type, level, kind);
    return std::string(base) + "_%d.png";
}

eng::Animate* animateFor(int type, int level, const char* kind, int last, float delay) {
    return AnimateCreator::createAnimate(framePattern(type, level, kind).c_str(), 1, last, delay);
}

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
    IsInDemonMode = false;
    IsInFakeMode = false;
    IsHitting = false;
    CurrentBallIndex = 0;
    currentFakeBallIndex = 0;
    DemonBallsHit = 0;
    FakeBallsHit = 0;
    RealBallOrder = 0;
    CurrentBallPosition = -1;
    SpeedFactor = 1.f;
    // Gives the first swing its wait, 0.5 s, since no earlier swing has stored one.
    _swingDelay = SpeedFactor * kSwingWait;
    setType(type);
    setLevel(level);

    _standAnimate = animateFor(type, level, "stay", 2, kStandDelay);
    _winAnimate = animateFor(type, level, "win", 2, kWinDelay);
    _swingAnimate = animateFor(type, level, "shot_l", 3, kSwingFrameDelay);
    _serveAnimate = animateFor(type, level, "shot_l", 3, kServeFrameDelay);

    // Placed from the unscaled box: the layer scales the opponent after creation.
    _aura = eng::Sprite::createWithSpriteFrameName("main_aura_1.png");
    if (_aura) {
        const eng::Rect box = getBoundingBox();
        // A child's position counts from the parent's lower left corner, so half the size centres
        // the aura.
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
    // Numbers count from 1 like the frame files, so 3 picks index 2. A number outside the
    // animation leaves the current picture in place.
    if (number < 1 || static_cast<std::size_t>(number) > swing->getFrameCount()) return;
    setSpriteFrame(swing->getFrame(static_cast<std::size_t>(number - 1)));
}

void EnemySpriteEndless::runAfter(float delay, void (EnemySpriteEndless::*step)()) {
    // Adds the step beside the running actions without stopping them, which lets hit() play the
    // swing while its wait counts down.
    runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFunc::create([this, step] { (this->*step)(); })));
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
    // The hitting flag is left alone here; only beforeHit() raises it.
    runAction(eng::Sequence::create(_serveAnimate.get(), eng::CallFunc::create([this] { afterHit(); })));
}

void EnemySpriteEndless::runAnimationHit() { beforeHit(); }

void EnemySpriteEndless::beforeHit() {
    // Stays true through a whole series, because normal() lowers it only when neither mode is on.
    IsHitting = true;
    stopAllActions();
    showSwingFrame(1);
    runAfter(SpeedFactor * kBackswingWait, &EnemySpriteEndless::hit);
}

void EnemySpriteEndless::hit() {
    stopAllActions();
    runAction(_swingAnimate.get());
    const float speed = SpeedFactor;
    // Demon mode works out its wait from the current speed; otherwise the stored wait is used.
    // After a change from speed 1 to 0.5, the first swing still waits 0.5 s and the one after it
    // 0.25 s.
    runAfter(IsInDemonMode ? speed * kDemonSwingWait : _swingDelay, &EnemySpriteEndless::afterHit);
    // Outside demon mode the next swing waits what this one stores.
    _swingDelay = IsInDemonMode ? speed * kDemonSwingWait : speed * kSwingWait;
}

void EnemySpriteEndless::afterHit() {
    // Cuts the swing off wherever it has got to, so the follow-through picture set next is not
    // overwritten by a later frame.
    stopAllActions();
    showSwingFrame(3);
    // Queued before the report, so a speed the layer sets inside enemyAfterHit() does not alter
    // this wait, only later ones.
    runAfter(SpeedFactor * kFollowThroughWait, &EnemySpriteEndless::normal);
    reportHit();
}

void EnemySpriteEndless::normal() {
    if (IsInDemonMode) {
        if (++CurrentBallIndex > kLastDemonBallIndex) CurrentBallIndex = 0;
        eng::log("Demon balls : %d", DemonBallsHit);
        // Tested after the increment: with a maximum of 3, three calls go straight into another
        // swing and the fourth ends the series.
        if (++DemonBallsHit > MaxDemonBallsHit) {
            setIsInDemonMode(false, 1.f);
            // The series ends with one more swing after the pause, not with the standing loop. The
            // mode is switched off first, so normal() no longer counts that swing as a demon ball.
            runAfter(kSeriesEndPause, &EnemySpriteEndless::beforeHit);
        } else {
            beforeHit();
        }
        return;
    }
    if (IsInFakeMode) {
        if (++currentFakeBallIndex > kLastFakeBallIndex) currentFakeBallIndex = 0;
        eng::log("Fake balls : %d", FakeBallsHit);
        // With a length of 4, calls one to four swing again at once. The fifth resets the count,
        // leaves the mode and swings once more after the pause.
        if (++FakeBallsHit > MaxFakeBallsHit) {
            FakeBallsHit = 0;
            setIsInFakeMode(false);
            runAfter(kSeriesEndPause, &EnemySpriteEndless::beforeHit);
        } else {
            beforeHit();
        }
        return;
    }
    IsHitting = false;
    stopAllActions();
    runAction(eng::RepeatForever::create(_standAnimate.get()));
}

void EnemySpriteEndless::setIsInDemonMode(bool on, float speed) {
    IsInDemonMode = on;
    // If fake mode is on, the call stops at the flag, and the speed of the fake series is kept.
    if (IsInFakeMode) return;
    if (_aura) _aura->setVisible(on);
    if (!on) DemonBallsHit = 0;
    SpeedFactor = speed;
}

void EnemySpriteEndless::setIsInFakeMode(bool on) {
    IsInFakeMode = on;
    if (IsInDemonMode) return;
    if (on) {
        SpeedFactor = kFakeSpeed;
        // Set before the modulo below, which divides by it. The draw then gives 0 to 3, for
        // example 7 % 4 = 3.
        MaxFakeBallsHit = kFakeSeriesLength;
        currentFakeBallIndex = 0;
        FakeBallsHit = 0;
        RealBallOrder = static_cast<int>(eng::sys::lrand48() % MaxFakeBallsHit);
    } else {
        SpeedFactor = 1.f;
    }
}

void EnemySpriteEndless::setIsFast(bool fast) {
    // Ignored during a series, so the speed chosen by the mode setters holds until the series
    // ends.
    if (IsInFakeMode || IsInDemonMode) return;
    SpeedFactor = fast ? kFastSpeed : 1.f;
}

void EnemySpriteEndless::win() {
    // Also drops a pending swing step, so no report or return to standing interrupts the win loop.
    stopAllActions();
    runAction(eng::RepeatForever::create(_winAnimate.get()));
}
