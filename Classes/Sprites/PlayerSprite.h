#pragma once
// The player's character at the near end of the table in a story match. The match layer drives
// it and judges the rally itself: the player shows poses and strokes, keeps the flags the layer
// reads, and plays the final smash that ends a won match. It reports nothing.
//
// Every timed step is an action on this node: a pose change that takes effect, a stroke and the
// final smash stop the player's actions first, so they cancel whatever was pending.
#include <array>

#include "engine/base/Ref.h"
#include "engine/nodes/Sprite.h"

namespace eng {
class Action;
class Animate;
}

class PlayerSprite : public eng::Sprite {
public:
    // The pose state kept in CurrentDirection.
    enum Direction : int {
        kDirectionNone = -1,
        kDirectionStay = 0,
        kDirectionLeft = 1,
        kDirectionRight = 2,
        kDirectionSmash = 4,
    };

    // Null (logged) when "main_player_stay_1.png" is not in the cache.
    static PlayerSprite* create();
    bool init() override;
    ~PlayerSprite() override;

    virtual bool getIsHitting() const { return IsHitting; }
    virtual void setIsHitting(bool hitting) { IsHitting = hitting; }
    virtual bool getIsReadyHit() const { return IsReadyHit; }
    virtual void setIsReadyHit(bool ready) { IsReadyHit = ready; }
    virtual int getCurrentBallIndex() const { return CurrentBallIndex; }
    virtual void setCurrentBallIndex(int index) { CurrentBallIndex = index; }
    virtual int getCurrentDirection() const { return CurrentDirection; }
    virtual void setCurrentDirection(int direction) { CurrentDirection = direction; }

    // Readies the stroke, then plays the right one.
    virtual void beforeHit();
    // Plays the hit sound and the left (true) or right stroke, then returns to normal().
    virtual void hit(bool left);
    // Only marks the player as hitting.
    virtual void afterHit();

    // Pose changes act only when the direction changes.
    void stay();
    void moveLeft();
    void moveRight();

    void shotLeft();
    void shotRight();
    // Clears the stroke flags and stands.
    void normal();

    // The fast timings 0.06, 0.18, 0.12 s, or the normal 0.1, 0.3, 0.2 s.
    void setHitFast(bool fast);
    [[nodiscard]] bool getHitFast() const { return _hitFast; }
    [[nodiscard]] const std::array<float, 3>& getSwingTimings() const { return _swingTimings; }

    void lose();
    void animationLose();
    // The win animation three times, over whatever else runs.
    void animationWin();
    // The final smash: charge, smash, finish, fall and cheer.
    void animationLastHit();

    // Tag of the action animationWin runs.
    static constexpr unsigned kWinActionTag = 0x5057494E;

protected:
    PlayerSprite();

private:
    void setPose(Direction direction, eng::Action* loop);
    void shot(eng::Action* stroke);

    bool _hitFast = false;
    std::array<float, 3> _swingTimings{0.1f, 0.3f, 0.2f};
    eng::RefPtr<eng::Animate> _loseAnimate;
    eng::RefPtr<eng::Animate> _winAnimate;
    eng::RefPtr<eng::Animate> _stayAnimate;
    eng::RefPtr<eng::Animate> _moveLeftAnimate;
    eng::RefPtr<eng::Animate> _moveRightAnimate;
    eng::RefPtr<eng::Animate> _shotLeftAnimate;
    eng::RefPtr<eng::Animate> _shotRightAnimate;
    eng::RefPtr<eng::Animate> _smashChargeAnimate;
    eng::RefPtr<eng::Animate> _smashFinishAnimate;
    // Built once and restarted (see Utils/KeptActions.h).
    eng::RefPtr<eng::Action> _stayLoop;
    eng::RefPtr<eng::Action> _moveLeftLoop;
    eng::RefPtr<eng::Action> _moveRightLoop;
    eng::RefPtr<eng::Action> _shotLeftStroke;
    eng::RefPtr<eng::Action> _shotRightStroke;
    bool IsHitting = false;
    bool IsReadyHit = false;
    int CurrentBallIndex = -1;
    int CurrentDirection = kDirectionNone;
};
