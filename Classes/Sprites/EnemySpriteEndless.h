#pragma once
// The endless opponent. It steps through the frames of one swing on timers scaled by its speed
// factor and reports to its layer when the ball leaves the racket, at the end of every serve and
// swing. It also runs the demon-ball and fake-ball series: chains of full swings, one per ball.
//
// Every timed step is an action on this node, so any pose or new swing cancels pending steps.
#include "Utils/KeptActions.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Sprite.h"

namespace eng {
class Action;
class Animate;
}
class EnemyDelegateEndless;

class EnemySpriteEndless : public eng::Sprite {
public:
    // Null (logged) when the first standing frame of that type and level is not in the cache.
    static EnemySpriteEndless* create(int type, int level);
    using eng::Sprite::init;
    bool init(int type, int level);

    virtual int getType() const { return Type; }
    virtual void setType(int type) { Type = type; }
    virtual int getLevel() const { return Level; }
    virtual void setLevel(int level) { Level = level; }

    virtual bool getIsHitting() const { return IsHitting; }
    virtual void setIsHitting(bool hitting) { IsHitting = hitting; }
    virtual int getCurrentBallIndex() const { return CurrentBallIndex; }
    virtual void setCurrentBallIndex(int index) { CurrentBallIndex = index; }
    virtual int getDemonBallsHit() const { return DemonBallsHit; }
    virtual void setDemonBallsHit(int count) { DemonBallsHit = count; }
    virtual int getMaxDemonBallsHit() const { return MaxDemonBallsHit; }
    virtual void setMaxDemonBallsHit(int count) { MaxDemonBallsHit = count; }
    virtual int getcurrentFakeBallIndex() const { return currentFakeBallIndex; }
    virtual void setcurrentFakeBallIndex(int index) { currentFakeBallIndex = index; }
    virtual int getFakeBallsHit() const { return FakeBallsHit; }
    virtual void setFakeBallsHit(int count) { FakeBallsHit = count; }
    virtual int getMaxFakeBallsHit() const { return MaxFakeBallsHit; }
    virtual void setMaxFakeBallsHit(int count) { MaxFakeBallsHit = count; }
    virtual int getRealBallOrder() const { return RealBallOrder; }
    virtual void setRealBallOrder(int order) { RealBallOrder = order; }
    virtual int getCurrentBallPosition() const { return CurrentBallPosition; }
    virtual void setCurrentBallPosition(int position) { CurrentBallPosition = position; }
    virtual float getSpeedFactor() const { return SpeedFactor; }
    virtual void setSpeedFactor(float factor) { SpeedFactor = factor; }

    // The three swing steps: backswing (frame 1), the swing, the follow-through that reports.
    virtual void beforeHit();
    virtual void hit();
    virtual void afterHit();

    // Not owned. A missing delegate is logged and the report skipped.
    void setDelegate(EnemyDelegateEndless* delegate) { _delegate = delegate; }
    [[nodiscard]] EnemyDelegateEndless* getDelegate() const { return _delegate; }

    // The opening stroke: reports when the serve animation ends.
    void serve();
    // A return swing.
    void runAnimationHit();
    // After a swing: the next swing of a running series, or the standing loop.
    void normal();

    void setIsInDemonMode(bool on, float speed);
    void setIsInFakeMode(bool on);
    void setIsFast(bool fast);
    [[nodiscard]] bool getIsInDemonMode() const { return IsInDemonMode; }
    [[nodiscard]] bool getIsInFakeMode() const { return IsInFakeMode; }

    void win();
    void clockUpdate() {}

    // The demon aura child (null when its frame was missing).
    [[nodiscard]] eng::Sprite* getAura() const { return _aura; }
    // Wait between the swing and the follow-through of the next swing outside demon mode.
    [[nodiscard]] float getSwingDelay() const { return _swingDelay; }

    static constexpr int kAuraZOrder = -10;

    ~EnemySpriteEndless() override;

protected:
    EnemySpriteEndless();

private:
    // Shows frame `number` (from 1) of the swing; a frame missing from the sheet keeps the picture.
    void showSwingFrame(int number);
    void reportHit();

    // Every member has its initial value here, so a new opponent starts from a known state
    // without clearing the object's memory.
    EnemyDelegateEndless* _delegate = nullptr;
    bool IsInDemonMode = false;
    bool IsInFakeMode = false;
    eng::Sprite* _aura = nullptr;
    float _swingDelay = 0.5f;
    eng::RefPtr<eng::Animate> _winAnimate;
    eng::RefPtr<eng::Animate> _standAnimate;
    eng::RefPtr<eng::Animate> _swingAnimate;
    eng::RefPtr<eng::Animate> _serveAnimate;
    // Built once and restarted (see Utils/KeptActions.h): the steps of every stroke.
    eng::RefPtr<eng::Action> _standLoop;
    eng::RefPtr<eng::Action> _serveStroke;
    TimedStep _toSwing{[this] { hit(); }};
    TimedStep _toFollowThrough{[this] { afterHit(); }};
    TimedStep _toNormal{[this] { normal(); }};
    TimedStep _seriesEnd{[this] { beforeHit(); }};
    int Type = 0;
    int Level = 0;
    bool IsHitting = false;
    int CurrentBallIndex = 0;
    int DemonBallsHit = 0;
    int MaxDemonBallsHit = 0;
    int currentFakeBallIndex = 0;
    int FakeBallsHit = 0;
    int MaxFakeBallsHit = 0;
    int RealBallOrder = 0;
    int CurrentBallPosition = -1;
    float SpeedFactor = 1.f;
};
