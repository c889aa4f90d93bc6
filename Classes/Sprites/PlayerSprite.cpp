/*
 * Plays the player's poses, strokes and final smash from animations that init builds once and the
 * sprite retains. Pose calls go through setPose, which remembers the current direction, while
 * strokes go through shot, which ends in normal() to clear the flags. Losing, winning and the
 * final smash run as actions of their own. All of them share this node's action list, so what each
 * one stops decides what can overlap.
 */
#include "Sprites/PlayerSprite.h"

#include "Utils/AnimateCreator.h"
#include "Utils/SoundManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/resources/SpriteFrameCache.h"

namespace {

constexpr float kPoseDelay = 0.3f;
constexpr float kMoveDelay = 0.15f;
constexpr float kShotDelay = 0.1f;
constexpr float kSmashDelay = 0.1f;
constexpr unsigned kLoseTimes = 3;
constexpr unsigned kWinTimes = 3;
constexpr unsigned kSmashChargeTimes = 6;
constexpr float kCheerWait = 1.0f;
// Each fast value is 0.6 of the normal one, for example 0.3 s becomes 0.18 s. The strokes in this
// class are built with kShotDelay, so these values do not change their speed.
constexpr std::array<float, 3> kFastTimings{0.06f, 0.18f, 0.12f};
constexpr std::array<float, 3> kNormalTimings{0.1f, 0.3f, 0.2f};

}  // namespace

PlayerSprite* PlayerSprite::create() {
    auto* player = new (std::nothrow) PlayerSprite();
    return eng::finishCreate(player, player && player->init());
}

PlayerSprite::PlayerSprite() = default;
PlayerSprite::~PlayerSprite() = default;

bool PlayerSprite::init() {
    // Sprite's frame initialisers call init() again, so the frame is set after the base init.
    eng::SpriteFrame* first = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("main_player_stay_1.png");
    if (!first || !eng::Sprite::init()) {
        eng::log("PlayerSprite: no frame \"main_player_stay_1.png\"");
        return false;
    }
    setSpriteFrame(first);
    IsHitting = false;
    IsReadyHit = false;
    CurrentBallIndex = -1;
    setHitFast(false);

    // Everything below must exist before stay() at the end of init, which already plays
    // _stayAnimate. The references keep the animations alive between plays, since each play wraps
    // the same object again.
    _stayAnimate = AnimateCreator::createAnimate("main_player_stay_%d.png", 1, 2, kPoseDelay);
    _winAnimate = AnimateCreator::createAnimate("main_player_win_%d.png", 1, 2, kPoseDelay);
    _loseAnimate = AnimateCreator::createAnimate("main_player_lose_%d.png", 1, 2, kPoseDelay);
    _moveLeftAnimate = AnimateCreator::createAnimate("main_player_move_l_%d.png", 1, 4, kMoveDelay);
    _moveRightAnimate = AnimateCreator::createAnimate("main_player_move_l_%d.png", 1, 4, kMoveDelay);
    _shotLeftAnimate = AnimateCreator::createAnimate("main_player_shot_l_%d.png", 1, 4, kShotDelay);
    _shotRightAnimate = AnimateCreator::createAnimate("main_player_shot_l_%d.png", 1, 4, kShotDelay);
    _smashChargeAnimate = AnimateCreator::createAnimate("main_player_smash_%d.png", 1, 2, kSmashDelay);
    _smashFinishAnimate = AnimateCreator::createAnimate("main_player_smash_%d.png", 3, 9, kSmashDelay);

    // setPose ignores a direction that is already current. Starting from kDirectionNone makes the
    // first stay() count as a change and start the standing loop.
    CurrentDirection = kDirectionNone;
    stay();
    return true;
}

void PlayerSprite::setPose(Direction direction, eng::Animate* loop) {
    // A caller may ask for the same pose again and again while the player keeps moving. Returning
    // here lets the loop run on, where a restart on each call would hold it at its first frame.
    if (CurrentDirection == direction) return;
    CurrentDirection = direction;
    stopAllActions();
    runAction(eng::RepeatForever::create(loop));
}

void PlayerSprite::stay() { setPose(kDirectionStay, _stayAnimate.get()); }

void PlayerSprite::moveLeft() { setPose(kDirectionLeft, _moveLeftAnimate.get()); }

void PlayerSprite::moveRight() { setPose(kDirectionRight, _moveRightAnimate.get()); }

void PlayerSprite::hit(bool left) {
    SoundManager::getInstance()->playSound("SE_Hit.mp3");
    IsHitting = true;
    IsReadyHit = false;
    if (left)
        shotLeft();
    else
        shotRight();
}

void PlayerSprite::shotLeft() { shot(_shotLeftAnimate.get()); }

void PlayerSprite::shotRight() { shot(_shotRightAnimate.get()); }

void PlayerSprite::shot(eng::Animate* stroke) {
    // Also drops the pending normal() of an earlier stroke, which would otherwise clear IsHitting
    // in the middle of this one. Four frames at 0.1 s put the new normal() 0.4 s from now.
    stopAllActions();
    runAction(eng::Sequence::create(stroke, eng::CallFunc::create([this] { normal(); })));
}

void PlayerSprite::normal() {
    IsHitting = false;
    IsReadyHit = false;
    stay();
}

void PlayerSprite::beforeHit() {
    IsReadyHit = true;
    hit(false);
}

void PlayerSprite::afterHit() { IsHitting = true; }

void PlayerSprite::setHitFast(bool fast) {
    _hitFast = fast;
    _swingTimings = fast ? kFastTimings : kNormalTimings;
}

void PlayerSprite::lose() { animationLose(); }

void PlayerSprite::animationLose() {
    stopAllActions();
    // Two frames at 0.3 s, three times, last 1.8 s. No callback follows, so the player does not
    // return to standing by itself.
    runAction(eng::Repeat::create(_loseAnimate.get(), kLoseTimes));
}

void PlayerSprite::animationWin() {
    // Other actions run on, but the one retained win animation must not play twice at once.
    stopActionByTag(kWinActionTag);
    eng::Action* win = eng::Repeat::create(_winAnimate.get(), kWinTimes);
    if (!win) return;
    win->setTag(kWinActionTag);
    runAction(win);
}

// Runs two sequences side by side, one for the smash sound and one for the pictures. With all
// frames present the charge lasts 2 x 0.1 x 6 = 1.2 s, the seven finishing frames end at 1.9 s
// with the fall sound and the win animation, and the cheer follows at 2.9 s.
void PlayerSprite::animationLastHit() {
    // Differs from the standing and moving directions, so the next pose call takes effect, and in
    // doing so stops whatever is left of the smash.
    CurrentDirection = kDirectionSmash;
    stopAllActions();
    SoundManager::getInstance()->playSound("SE_smash_charge.mp3");
    // The smash sound falls exactly when the charge ends and the finishing frames begin.
    const float charge = _smashChargeAnimate->getDuration() * static_cast<float>(kSmashChargeTimes);
    runAction(eng::Sequence::create(eng::DelayTime::create(charge),
                                    eng::CallFunc::create([] { SoundManager::getInstance()->playSound("SE_smash.mp3"); })));
    runAction(eng::Sequence::create(eng::Repeat::create(_smashChargeAnimate.get(), kSmashChargeTimes),
                                    _smashFinishAnimate.get(), eng::CallFunc::create([this] {
                                        SoundManager::getInstance()->playSound("SE_Fall.mp3");
                                        // Works here because animationWin stops only its own
                                        // tagged action. Stopping everything would also end this
                                        // sequence and lose the cheer that is still to come.
                                        animationWin();
                                    }),
                                    eng::DelayTime::create(kCheerWait), eng::CallFunc::create([] {
                                        SoundManager::getInstance()->playSound("SE_win2.mp3");
                                        SoundManager::getInstance()->playSound("SE_Cheer.mp3");
                                    })));
}
