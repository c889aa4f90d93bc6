/*
 * Plays the endless player's swing in separate steps, with standing, walking and losing as plain
 * animations. beforeHit shows the backswing and schedules hit, which plays the swing; afterHit is
 * called from outside, shows the follow-through and schedules normal(). Each step first stops all
 * actions, so the latest call wins and at most one timed step is pending. initPlayer must run
 * first, because the steps use the animations it builds.
 */
#include "Sprites/PlayerSpriteEndless.h"

#include "Utils/AnimateCreator.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"

namespace {

constexpr const char* kFirstFrame = "main_player_stay_1.png";
constexpr int kLoseRepeats = 5;

struct SwingTimings {
    float first;
    float second;
    float third;
};
constexpr SwingTimings kNormalTimings{0.1f, 0.3f, 0.12f};
constexpr SwingTimings kFastTimings{0.06f, 0.18f, 0.12f};

}  // namespace

// Out of line: the retained animations' type is complete only here.
PlayerSpriteEndless::PlayerSpriteEndless() = default;
PlayerSpriteEndless::~PlayerSpriteEndless() = default;

PlayerSpriteEndless* PlayerSpriteEndless::create() {
    auto* player = new (std::nothrow) PlayerSpriteEndless();
    return eng::finishCreate(player, player && player->initPlayer());
}

bool PlayerSpriteEndless::initPlayer() {
    if (!initWithSpriteFrameName(kFirstFrame)) {
        eng::log("PlayerSpriteEndless: no frame \"%s\"", kFirstFrame);
        return false;
    }
    setHitFast(false);
    IsHitting = false;
    IsReadyHit = false;
    CurrentBallIndex = -1;
    _standAnimate = AnimateCreator::createAnimate("main_player_stay_%d.png", 1, 2, 0.3f);
    _loseAnimate = AnimateCreator::createAnimate("main_player_lose_%d.png", 1, 2, 0.3f);
    _moveLeftAnimate = AnimateCreator::createAnimate("main_player_move_l_%d.png", 1, 4, 0.15f);
    _moveRightAnimate = AnimateCreator::createAnimate("main_player_move_l_%d.png", 1, 4, 0.15f);
    _swingAnimate = AnimateCreator::createAnimate("main_player_shot_r_%d.png", 1, 4, 0.1f);
    return true;
}

// Delays are read when a step is scheduled, so a change affects the next beforeHit or afterHit and
// not a wait already running.
void PlayerSpriteEndless::setHitFast(bool fast) {
    _hitFast = fast;
    const SwingTimings& t = fast ? kFastTimings : kNormalTimings;
    _firstTiming = t.first;
    _secondTiming = t.second;
    _thirdTiming = t.third;
}

void PlayerSpriteEndless::showSwingFrame(int number) {
    const eng::Animation* swing = _swingAnimate->getAnimation();
    // Numbers start at 1 and indexes at 0, so 3 shows index 2. Frames missing from the cache were
    // skipped when the animation was built, so the number counts loaded frames: without the second
    // picture, 2 shows the third.
    if (number < 1 || static_cast<std::size_t>(number) > swing->getFrameCount()) return;
    setSpriteFrame(swing->getFrame(static_cast<std::size_t>(number - 1)));
}

void PlayerSpriteEndless::beforeHit() {
    IsReadyHit = true;
    // Cancels the normal() that a recent afterHit may still have pending. Left running, it would
    // replace the backswing with the standing loop and clear IsReadyHit.
    stopAllActions();
    showSwingFrame(1);
    runAction(eng::Sequence::create(eng::DelayTime::create(_firstTiming), eng::CallFunc::create([this] { hit(); })));
}

// Leaves both flags as they are and schedules nothing further. The swing lasts 0.4 s, and the
// return to standing comes from afterHit or a direct call to normal().
void PlayerSpriteEndless::hit() {
    stopAllActions();
    showSwingFrame(2);
    runAction(_swingAnimate.get());
}

void PlayerSpriteEndless::afterHit() {
    IsHitting = true;
    IsReadyHit = false;
    // Cuts the swing animation short, which would otherwise overwrite the follow-through picture
    // with its own frames.
    stopAllActions();
    showSwingFrame(3);
    runAction(eng::Sequence::create(eng::DelayTime::create(_thirdTiming), eng::CallFunc::create([this] { normal(); })));
}

void PlayerSpriteEndless::normal() {
    IsHitting = false;
    IsReadyHit = false;
    stopAllActions();
    runAction(eng::RepeatForever::create(_standAnimate.get()));
}

void PlayerSpriteEndless::moveLeft() {
    stopAllActions();
    runAction(eng::RepeatForever::create(_moveLeftAnimate.get()));
}

void PlayerSpriteEndless::moveRight() {
    stopAllActions();
    runAction(eng::RepeatForever::create(_moveRightAnimate.get()));
}

void PlayerSpriteEndless::lose() {
    stopAllActions();
    // Five passes of two 0.3 s frames take 3 s.
    runAction(eng::Repeat::create(_loseAnimate.get(), kLoseRepeats));
}
