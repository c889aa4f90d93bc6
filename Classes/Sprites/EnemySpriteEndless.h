#pragma once
// The endless opponent. It steps through the frames of one swing on timers scaled by its speed
// factor and reports to its layer when the ball leaves the racket, at the end of every serve and
// swing. It also runs the demon-ball and fake-ball series: chains of full swings, one per ball.
//
// Every timed step is an action on this node, so any pose or new swing cancels pending steps.
#include "Sprites/OpponentSeries.h"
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

    virtual int getType() const { return _type; }
    virtual void setType(int type) { _type = type; }
    virtual int getLevel() const { return _level; }
    virtual void setLevel(int level) { _level = level; }

    virtual bool getIsHitting() const { return _isHitting; }
    virtual void setIsHitting(bool hitting) { _isHitting = hitting; }
    virtual int getCurrentBallIndex() const { return _currentBallIndex; }
    virtual void setCurrentBallIndex(int index) { _currentBallIndex = index; }
    virtual int getDemonBallsHit() const { return _series.demonBallsHit; }
    virtual void setDemonBallsHit(int count) { _series.demonBallsHit = count; }
    virtual int getMaxDemonBallsHit() const { return _series.maxDemonBallsHit; }
    virtual void setMaxDemonBallsHit(int count) { _series.maxDemonBallsHit = count; }
    virtual int getcurrentFakeBallIndex() const { return _series.currentFakeBallIndex; }
    virtual void setcurrentFakeBallIndex(int index) { _series.currentFakeBallIndex = index; }
    virtual int getFakeBallsHit() const { return _series.fakeBallsHit; }
    virtual void setFakeBallsHit(int count) { _series.fakeBallsHit = count; }
    virtual int getMaxFakeBallsHit() const { return _series.maxFakeBallsHit; }
    virtual void setMaxFakeBallsHit(int count) { _series.maxFakeBallsHit = count; }
    virtual int getRealBallOrder() const { return _series.realBallOrder; }
    virtual void setRealBallOrder(int order) { _series.realBallOrder = order; }
    virtual int getCurrentBallPosition() const { return _currentBallPosition; }
    virtual void setCurrentBallPosition(int position) { _currentBallPosition = position; }
    virtual float getSpeedFactor() const { return _series.speedFactor; }
    virtual void setSpeedFactor(float factor) { _series.speedFactor = factor; }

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
    [[nodiscard]] bool getIsInDemonMode() const { return _series.inDemonMode; }
    [[nodiscard]] bool getIsInFakeMode() const { return _series.inFakeMode; }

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
    eng::Sprite* _aura = nullptr;
    OpponentSeries _series;
    bool _isHitting = false;
    int _currentBallIndex = 0;
    int _currentBallPosition = -1;
    int _type = 0;
    int _level = 0;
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
};
