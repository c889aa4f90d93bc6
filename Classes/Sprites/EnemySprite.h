#pragma once
// The story opponent at the far end of the table. It plays its own poses, serves and strokes,
// and runs the demon-ball and fake-ball series for its match layer. It reports to the layer at
// the very start of every serve and stroke, so the layer launches the ball as the stroke begins;
// it picks no flight itself.
//
// Every timed step is an action on this node, so any pose or stroke cancels whatever step of a
// stroke or series was pending.
#include "Utils/KeptActions.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Sprite.h"

namespace eng {
class Action;
class Animate;
}
class EnemyDelegate;

class EnemySprite : public eng::Sprite {
public:
    // Null (logged) when the first standing frame of that type and level is not in the cache.
    static EnemySprite* create(int type, int level);
    using eng::Sprite::init;
    virtual bool init(int type, int level);
    ~EnemySprite() override;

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

    // The stroke cycle: beforeHit clears the hitting flag, hit strokes, afterHit hands over to
    // normal() on the next action step.
    virtual void beforeHit();
    virtual void hit(bool left);
    virtual void afterHit();

    virtual int getType() const { return Type; }
    virtual void setType(int type) { Type = type; }
    virtual int getLevel() const { return Level; }
    virtual void setLevel(int level) { Level = level; }

    // Not owned. Without one the reports are skipped (logged).
    void setDelegate(EnemyDelegate* delegate) { _delegate = delegate; }
    [[nodiscard]] EnemyDelegate* getDelegate() const { return _delegate; }

    // The opening stroke of a rally: the left stroke, leaving the hitting flag alone.
    void serve();
    void shotLeft();
    void shotRight();
    // After a stroke: the next step of a running series, or the standing loop.
    void normal();

    void setIsInDemonMode(bool on, float speed);
    void setIsInFakeMode(bool on);
    void setIsFast(bool fast);
    [[nodiscard]] bool getIsInDemonMode() const { return IsInDemonMode; }
    [[nodiscard]] bool getIsInFakeMode() const { return IsInFakeMode; }

    void move();
    void win();
    void lose();
    void stay();
    void clockUpdate() {}

    // The demon aura child, behind the opponent (null when its frame was missing).
    [[nodiscard]] eng::Sprite* getAura() const { return _aura; }

    static constexpr int kAuraZOrder = -1;
    static constexpr int kLastDemonBallIndex = 14;
    static constexpr int kLastFakeBallIndex = 5;
    static constexpr int kFakeSeriesLength = 4;

protected:
    EnemySprite();

private:
    void shot(eng::Action* stroke);
    void reportHit();

    // Every field starts from a known value, the series maxima included: a layer may read them
    // before it has set them.
    EnemyDelegate* _delegate = nullptr;
    eng::Sprite* _aura = nullptr;
    bool IsInDemonMode = false;
    bool IsInFakeMode = false;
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
    int Type = 0;
    int Level = 0;
    eng::RefPtr<eng::Animate> _winAnimate;
    eng::RefPtr<eng::Animate> _loseAnimate;
    eng::RefPtr<eng::Animate> _moveAnimate;
    eng::RefPtr<eng::Animate> _shotLeftAnimate;
    eng::RefPtr<eng::Animate> _shotRightAnimate;
    eng::RefPtr<eng::Animate> _stayAnimate;
    // Built once and restarted (see KeptActions.h): the walk restarts its loop every frame.
    eng::RefPtr<eng::Action> _stayLoop;
    eng::RefPtr<eng::Action> _moveLoop;
    eng::RefPtr<eng::Action> _shotLeftStroke;
    eng::RefPtr<eng::Action> _shotRightStroke;
    eng::RefPtr<eng::Action> _toNormal;
    TimedStep _seriesEnd{[this] { beforeHit(); }};
    TimedStep _nextDemonBall{[this] { reportHit(); }};
};
