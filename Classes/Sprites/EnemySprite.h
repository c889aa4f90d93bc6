#pragma once
// The story opponent at the far end of the table. It plays its own poses, serves and strokes,
// and runs the demon-ball and fake-ball series for its match layer. It reports to the layer at
// the very start of every serve and stroke, so the layer launches the ball as the stroke begins;
// it picks no flight itself.
//
// Every timed step is an action on this node, so any pose or stroke cancels whatever step of a
// stroke or series was pending.
#include "Sprites/OpponentSeries.h"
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

    // The stroke cycle: beforeHit clears the hitting flag, hit strokes, afterHit hands over to
    // normal() on the next action step.
    virtual void beforeHit();
    virtual void hit(bool left);
    virtual void afterHit();

    virtual int getType() const { return _type; }
    virtual void setType(int type) { _type = type; }
    virtual int getLevel() const { return _level; }
    virtual void setLevel(int level) { _level = level; }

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
    [[nodiscard]] bool getIsInDemonMode() const { return _series.inDemonMode; }
    [[nodiscard]] bool getIsInFakeMode() const { return _series.inFakeMode; }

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
    static constexpr int kFakeSeriesLength = OpponentSeries::kFakeSeriesLength;

protected:
    EnemySprite();

private:
    void shot(eng::Action* stroke);
    void reportHit();

    // Every field starts from a known value, the series maxima included: a layer may read them
    // before it has set them.
    EnemyDelegate* _delegate = nullptr;
    eng::Sprite* _aura = nullptr;
    OpponentSeries _series;
    bool _isHitting = false;
    int _currentBallIndex = 0;
    int _currentBallPosition = -1;
    int _type = 0;
    int _level = 0;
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
