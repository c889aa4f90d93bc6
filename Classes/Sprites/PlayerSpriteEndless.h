#pragma once
// The player's character in the endless mode. Its swing is three steps that the layer drives: a
// backswing when a ball comes within reach, the swing a moment later, and the follow-through when
// the racket meets the ball. The layer picks fast or normal timing per ball. It keeps a delegate
// for its layer but reports nothing through it.
#include "Utils/KeptActions.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Sprite.h"

namespace eng {
class Action;
class Animate;
}
class PlayerDelegateEndless;

class PlayerSpriteEndless : public eng::Sprite {
public:
    // Null (logged) when "main_player_stay_1.png" is not in the sprite-frame cache.
    static PlayerSpriteEndless* create();
    // Run by create. Named apart from the engine's init(), which the sprite's frame set-up calls.
    bool initPlayer();

    virtual bool getIsHitting() const { return IsHitting; }
    virtual void setIsHitting(bool hitting) { IsHitting = hitting; }
    virtual bool getIsReadyHit() const { return IsReadyHit; }
    virtual void setIsReadyHit(bool ready) { IsReadyHit = ready; }
    virtual int getCurrentBallIndex() const { return CurrentBallIndex; }
    virtual void setCurrentBallIndex(int index) { CurrentBallIndex = index; }

    // Backswing (frame 1), then the swing after the first timing.
    virtual void beforeHit();
    // Frame 2, then the swing animation once.
    virtual void hit();
    // Contact: frame 3, standing again after the third timing.
    virtual void afterHit();

    // Stored only; never called.
    void setDelegate(PlayerDelegateEndless* delegate) { _delegate = delegate; }
    [[nodiscard]] PlayerDelegateEndless* getDelegate() const { return _delegate; }

    void setHitFast(bool fast);
    [[nodiscard]] bool getHitFast() const { return _hitFast; }

    void normal();
    // Both directions loop the same walk; every call restarts it.
    void moveLeft();
    void moveRight();
    // The lose animation five times, then its last frame stays.
    void lose();

    ~PlayerSpriteEndless() override;

protected:
    PlayerSpriteEndless();

private:
    void showSwingFrame(int number);

    // Every member has its initial value here, so a new player starts from a known state without
    // clearing the object's memory.
    PlayerDelegateEndless* _delegate = nullptr;
    bool _hitFast = false;
    // Seconds: backswing to swing, a middle timing the swing never uses, contact to standing.
    float _firstTiming = 0.1f;
    float _secondTiming = 0.3f;
    float _thirdTiming = 0.12f;
    eng::RefPtr<eng::Animate> _loseAnimate;
    eng::RefPtr<eng::Animate> _standAnimate;
    eng::RefPtr<eng::Animate> _moveLeftAnimate;
    eng::RefPtr<eng::Animate> _moveRightAnimate;
    eng::RefPtr<eng::Animate> _swingAnimate;
    // Built once and restarted (see Utils/KeptActions.h).
    eng::RefPtr<eng::Action> _standLoop;
    eng::RefPtr<eng::Action> _moveLeftLoop;
    eng::RefPtr<eng::Action> _moveRightLoop;
    TimedStep _toSwing{[this] { hit(); }};
    TimedStep _toStand{[this] { normal(); }};
    bool IsHitting = false;
    bool IsReadyHit = false;
    int CurrentBallIndex = -1;
};
