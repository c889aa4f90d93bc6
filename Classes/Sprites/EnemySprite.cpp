/*
 * Plays the opponent's poses and strokes as actions on its own node and steps the demon and fake
 * ball series. A stroke runs as a chain: shot() reports to the delegate and plays the animation,
 * then afterHit() queues normal(), which either advances a running series or goes back to the
 * standing loop. The mode flags, ball counters and SpeedFactor are shared by normal() and the mode
 * setters, and normal() tests demon mode first when both flags are on. init() has to succeed
 * before a pose or stroke is started, because it builds the kept animations.
 */
#include "Sprites/EnemySprite.h"

#include <cstdio>
#include <string>

#include "Sprites/EnemyDelegate.h"
#include "Utils/AnimateCreator.h"
#include "Utils/SoundManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/platform/System.h"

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
constexpr float kFakeSpeed = 0.4f;
constexpr float kFastSpeed = 0.5f;
constexpr float kNormalSpeed = 1.0f;
constexpr int kMoveFramesOfType8 = 3;
constexpr int kMoveFrames = 4;

// "main_enemy_<type>_<level>_<kind>_%d.png": only ints are formatted into the name, so the
// pattern keeps exactly one field, for the frame number.
std::string framePattern(int type, int level, const char* kind) {
    // Two ints of at most 11 characters and the longest kind, "shot_l", need 41 characters, so 64
    // is enough. Type 3, level 1 and "move" end up as "main_enemy_3_1_move_%d.png".
    char base[64];
    std::snprintf(base, sizeof base, "main_enemy_%d_%d_%s", type, level, kind);
    return std::string(base) + "_%d.png";
}

eng::Animate* animateFor(int type, int level, const char* kind, int last, float delay) {
    // The temporary string lives to the end of this statement, so the pointer from c_str() is
    // valid for the whole call.
    return AnimateCreator::createAnimate(framePattern(type, level, kind).c_str(), 1, last, delay);
}

void playHitSound() {
    SoundManager::getInstance()->playSound("SE_Hit.mp3");
}

}  // namespace

EnemySprite* EnemySprite::create(int type, int level) {
    auto* enemy = new (std::nothrow) EnemySprite();
    // The nothrow allocation can give null, and the && keeps init() from being called on it.
    return eng::finishCreate(enemy, enemy && enemy->init(type, level));
}

// The header only forward-declares eng::Animate, so the members that hold it are built and
// destroyed here, where Actions.h is included.
EnemySprite::EnemySprite() = default;
EnemySprite::~EnemySprite() = default;

bool EnemySprite::init(int type, int level) {
    char first[64];
    std::snprintf(first, sizeof first, "main_enemy_%d_%d_stay_1.png", type, level);
    if (!initWithSpriteFrameName(first)) {
        eng::log("EnemySprite: no frame \"%s\"", first);
        return false;
    }
    // Type and level must be set before the stay() call below, which reads them back to build its
    // frame names.
    setType(type);
    setLevel(level);
    IsInDemonMode = false;
    IsInFakeMode = false;
    IsHitting = false;
    CurrentBallIndex = 0;
    currentFakeBallIndex = 0;
    DemonBallsHit = 0;
    FakeBallsHit = 0;
    RealBallOrder = 0;
    CurrentBallPosition = -1;
    SpeedFactor = kNormalSpeed;

    _winAnimate = animateFor(type, level, "win", 2, kWinDelay);
    _loseAnimate = animateFor(type, level, "lose", 2, kLoseDelay);
    _moveAnimate = animateFor(type, level, "move", type == 8 ? kMoveFramesOfType8 : kMoveFrames, kMoveDelay);
    _shotLeftAnimate = animateFor(type, level, "shot_l", 3, kShotDelay);
    _shotRightAnimate = animateFor(type, level, "shot_r", 3, kShotDelay);

    stay();

    // Placed from the unscaled box: the layer scales the opponent only after creation.
    _aura = eng::Sprite::createWithSpriteFrameName("main_aura_1.png");
    if (_aura) {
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

void EnemySprite::runAfter(float delay, void (EnemySprite::*step)()) {
    runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFunc::create([this, step] { (this->*step)(); })));
}

void EnemySprite::serve() {
    playHitSound();
    shotLeft();
}

void EnemySprite::hit(bool left) {
    playHitSound();
    // Stays set through the stroke until normal() or beforeHit() clears it. serve() skips this by
    // calling shotLeft() directly.
    IsHitting = true;
    if (left)
        shotLeft();
    else
        shotRight();
}

void EnemySprite::shotLeft() { shot(_shotLeftAnimate.get()); }

void EnemySprite::shotRight() { shot(_shotRightAnimate.get()); }

void EnemySprite::shot(eng::Animate* stroke) {
    // Stopping comes before the report, so an action the delegate starts on this node during
    // enemyAfterHit() is not removed here.
    stopAllActions();
    // The layer launches the ball at the very start of the stroke.
    reportHit();
    runAction(eng::Sequence::create(stroke, eng::CallFunc::create([this] { afterHit(); })));
}

void EnemySprite::afterHit() {
    stopAllActions();
    // Started from inside the stroke's own sequence, so normal() runs on the next action step.
    runAction(eng::Sequence::create(eng::CallFunc::create([this] { normal(); })));
}

void EnemySprite::beforeHit() { IsHitting = false; }

void EnemySprite::normal() {
    if (IsInDemonMode) {
        // Runs 0 to 14 and wraps. setIsInDemonMode() does not reset it, so a new series carries on
        // from where the last one stopped.
        if (++CurrentBallIndex > kLastDemonBallIndex) CurrentBallIndex = 0;
        eng::log("Demon balls : %d", DemonBallsHit);
        ++DemonBallsHit;
        // Tested after the increment: with a maximum of 3, the first three calls each queue
        // another report and the fourth ends the series.
        if (DemonBallsHit > MaxDemonBallsHit) {
            setIsInDemonMode(false, kNormalSpeed);
            runAfter(kSeriesEndPause, &EnemySprite::beforeHit);
        } else {
            runAfter(kDemonBallWait, &EnemySprite::reportHit);
        }
    } else if (IsInFakeMode) {
        if (++currentFakeBallIndex > kLastFakeBallIndex) currentFakeBallIndex = 0;
        eng::log("Fake balls : %d", FakeBallsHit);
        ++FakeBallsHit;
        // With a series length of 4, the first four calls clear the hitting flag at once. The
        // fifth ends the series and clears the flag only after the pause.
        if (FakeBallsHit > MaxFakeBallsHit) {
            FakeBallsHit = 0;
            setIsInFakeMode(false);
            runAfter(kSeriesEndPause, &EnemySprite::beforeHit);
        } else {
            beforeHit();
        }
    } else {
        IsHitting = false;
        stay();
    }
}

void EnemySprite::setIsInDemonMode(bool on, float speed) {
    IsInDemonMode = on;
    // While fake mode is on, only the flag changes; aura, count and speed stay as they are.
    if (IsInFakeMode) return;
    if (_aura) _aura->setVisible(on);
    if (!on) DemonBallsHit = 0;
    SpeedFactor = speed;
}

void EnemySprite::setIsInFakeMode(bool on) {
    IsInFakeMode = on;
    if (IsInDemonMode) return;
    if (on) {
        SpeedFactor = kFakeSpeed;
        // Must come before the modulo below: the field starts at 0, which would be a zero divisor.
        MaxFakeBallsHit = kFakeSeriesLength;
        currentFakeBallIndex = 0;
        FakeBallsHit = 0;
        // lrand48() is never negative, so the result lies in 0 to 3; a draw of 10 gives 2.
        RealBallOrder = static_cast<int>(eng::sys::lrand48() % MaxFakeBallsHit);
    } else {
        SpeedFactor = kNormalSpeed;
    }
}

void EnemySprite::setIsFast(bool fast) {
    // A running series sets its own speed, so the request is dropped, not remembered for later.
    if (IsInFakeMode || IsInDemonMode) return;
    SpeedFactor = fast ? kFastSpeed : kNormalSpeed;
}

void EnemySprite::move() {
    stopAllActions();
    runAction(eng::RepeatForever::create(_moveAnimate.get()));
}

void EnemySprite::win() {
    stopAllActions();
    runAction(eng::RepeatForever::create(_winAnimate.get()));
}

void EnemySprite::lose() {
    stopAllActions();
    // Unlike the win and move loops this one ends, and nothing is queued to follow it.
    runAction(eng::Repeat::create(_loseAnimate.get(), kLoseTimes));
}

void EnemySprite::stay() {
    stopAllActions();
    // Built anew on each call, so a later setType() or setLevel() shows here, while the kept poses
    // go on using the frames chosen in init().
    eng::Animate* standing = animateFor(getType(), getLevel(), "stay", 2, kStayDelay);
    runAction(eng::RepeatForever::create(standing));
}
