#pragma once
// The story match's ball. One call starts a whole flight as actions on the ball's node (motion,
// scale and sound sequences side by side), so stopping the node's actions cancels every pending
// step of it. The ball lands on one of five fixed points on the player's hit line and then leaves
// past the bottom of the screen; the match layer judges hits and misses and resets the ball.
//
// The shadow is made here but placed and added by the layer; the ball keeps a reference to it
// so that a shadow the layer never adds (or removes early) is not left dangling.
#include <array>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/nodes/Sprite.h"

class BallDelegate;

namespace eng {
class FiniteTimeAction;
}

// ((a.x + b.x) / div, (a.y + b.y) / div)
[[nodiscard]] eng::Vec2 midpoint(const eng::Vec2& a, const eng::Vec2& b, float div);

class BallSprite : public eng::Sprite {
public:
    using FakeBalls = eng::Vector<BallSprite>;
    static constexpr int kLandingPointCount = 5;
    static constexpr float kRestScale = 0.4f;

    static BallSprite* create(const eng::Vec2& start, float hitLineY, const eng::Vec2& playerPos);
    using eng::Sprite::init;
    bool init(const eng::Vec2& start, float hitLineY, const eng::Vec2& playerPos);
    ~BallSprite() override;

    [[nodiscard]] virtual int getID() const { return ID; }
    virtual void setID(int id) { ID = id; }
    [[nodiscard]] virtual bool getIsFlying() const { return IsFlying; }
    virtual void setIsFlying(bool on) { IsFlying = on; }
    [[nodiscard]] virtual bool getIsHit() const { return IsHit; }
    virtual void setIsHit(bool on) { IsHit = on; }
    [[nodiscard]] virtual bool getIsStop() const { return IsStop; }
    virtual void setIsStop(bool on) { IsStop = on; }
    [[nodiscard]] virtual bool getIsFast() const { return IsFast; }
    virtual void setIsFast(bool on) { IsFast = on; }
    [[nodiscard]] virtual bool getIsCurve() const { return IsCurve; }
    virtual void setIsCurve(bool on) { IsCurve = on; }
    [[nodiscard]] virtual bool getIsInDemonMode() const { return IsInDemonMode; }
    virtual void setIsInDemonMode(bool on) { IsInDemonMode = on; }
    [[nodiscard]] virtual bool getIsInFakeMode() const { return IsInFakeMode; }
    virtual void setIsInFakeMode(bool on) { IsInFakeMode = on; }
    [[nodiscard]] virtual eng::Vec2 getDestinationPoint() const { return DestinationPoint; }
    virtual void setDestinationPoint(const eng::Vec2& p) { DestinationPoint = p; }
    [[nodiscard]] virtual eng::Vec2 getPlayerPosition() const { return PlayerPosition; }
    virtual void setPlayerPosition(const eng::Vec2& p) { PlayerPosition = p; }
    [[nodiscard]] virtual bool getIsPause() const { return IsPause; }
    virtual void setIsPause(bool on) { IsPause = on; }
    [[nodiscard]] virtual int getCurrentPositionIndex() const { return CurrentPositionIndex; }
    virtual void setCurrentPositionIndex(int index) { CurrentPositionIndex = index; }
    [[nodiscard]] virtual float getSpeedFactor() const { return SpeedFactor; }
    virtual void setSpeedFactor(float factor) { SpeedFactor = factor; }

    [[nodiscard]] eng::Sprite* getShadow() const { return shadow.get(); }
    // Not owned.
    void setDelegate(BallDelegate* d) { delegate = d; }
    [[nodiscard]] BallDelegate* getDelegate() const { return delegate; }
    void setOriginalPosition(const eng::Vec2& p) { originalPosition = p; }
    [[nodiscard]] eng::Vec2 getOriginalPosition() const { return originalPosition; }
    [[nodiscard]] eng::Vec2 getLandingPoint(int index) const;
    [[nodiscard]] const std::array<int, 3>& getLandingOrder() const { return landingOrder; }

    void normal();
    void demon();
    void serve();
    void afterServe();
    // Scales the shadow by its height between the far and near lines (called by the layer; the
    // node's own per-frame update is not scheduled).
    using eng::Sprite::update;
    void update(float farY, float nearY);
    void ballHitTable();
    void ballAfterHitTable();
    // The player's return toward `target`.
    void flyBack(const eng::Vec2& target, bool smash);
    void playSoundBound();
    void reset();

    // Single-ball flights; durations are scaled by the speed factor.
    void fly();
    void flyFast();
    void flyFast(float duration);
    void flyCurve();
    void flySlider();
    void flySpin();
    void flyZigZag();
    void flyNumber7(const eng::Vec2& enemyPos);
    void flyPause(const eng::Vec2& unused);
    void flyN(const eng::Vec2& enemyPos);
    void flyZoomIn();
    void flySpiral();
    void flyBackSpin();
    void flyHalfSpiral();
    void flyBlink();

    // The same shapes with the endless ball's fixed durations; the speed factor is not read.
    void flyForEndless();
    void flyCurveForEndless();
    void flySliderForEndless();
    void flySpinForEndless();
    void flyZigZagForEndless();
    void flyNumber7ForEndless(const eng::Vec2& enemyPos);
    void flyPauseForEndless(const eng::Vec2& unused);
    void flyNForEndless(const eng::Vec2& enemyPos);
    void flyZoomInForEndless();
    void flySpiralForEndless();
    void flyBackSpinForEndless();
    void flyHalfSpiralForEndless();
    void flyBlinkForEndless();

    // Splits into fake balls taken from `fakes` (entry i is fake i).
    void flySeperate(const FakeBalls& fakes, int n, const eng::Vec2& start);
    void flySeperate(const FakeBalls& fakes, int n);
    void flySeperateNormal(const FakeBalls& fakes, int n, const eng::Vec2& start);
    void flyPauseSeperate(const FakeBalls& fakes, int count);
    void flyZigZagSeperate(const FakeBalls& fakes, int count);
    void flyBackSpinSeperate(const FakeBalls& fakes, int count);
    void flySeperateFake5(const FakeBalls& fakes, int count);
    void flySpinSeperate(const FakeBalls& fakes, int count);
    void flySeperateTwice(const FakeBalls& fakes, int count);
    void flyNumber7Seperate(const FakeBalls& fakes, int count);
    void flySeperate5(const FakeBalls& fakes, int count);

protected:
    BallSprite() = default;

private:
    enum class Report { MoveLineFirst, BallAfterFlyFirst };

    [[nodiscard]] float speed() const { return SpeedFactor; }
    [[nodiscard]] const eng::Vec2& point(int index) const;
    // The preset landing index when it names a point, else `drawn`.
    [[nodiscard]] int presetOr(int drawn) const;
    // Sets IsFlying and the destination; returns the landing point.
    const eng::Vec2& beginFlight(int index);
    void report(float moveLineDuration, const eng::Vec2& landing, Report order);
    // The y an exit leg ends on, from this ball's size now.
    [[nodiscard]] float exitY() const;
    // Jump off the bottom of the screen from landing point `index`, sideways by `side` x 100.
    [[nodiscard]] eng::FiniteTimeAction* exitLeg(int index, float duration, float y, int side) const;
    [[nodiscard]] eng::FiniteTimeAction* exitLeg(int index, float duration, float y) const;
    [[nodiscard]] eng::FiniteTimeAction* soundStep();
    void soundAt(float delay);
    // Fake i of the split, made visible with its actions stopped; null past the array's end.
    [[nodiscard]] static BallSprite* takeFake(const FakeBalls& fakes, int i, const char* split);
    [[nodiscard]] static int usableFakes(const FakeBalls& fakes, int wanted, const char* split);
    // The landing point of fake i in the splits that hand out the landing order.
    [[nodiscard]] int fakeLanding(int i) const;
    void shuffleFirstTwo();
    void shuffleAll();
    void blinkIfStillFlying();
    void curveFixed(int index, int farPoint, int nearPoint);
    void splitThreeWay(const FakeBalls& fakes, int n, const eng::Vec2* start, bool ownFactors, bool fixedTiming);

    int ID = 0;
    bool IsFlying = false;
    bool IsHit = false;
    bool IsStop = false;
    bool IsFast = false;
    bool IsCurve = false;
    bool IsInDemonMode = false;
    bool IsInFakeMode = false;
    eng::Vec2 DestinationPoint;
    eng::Vec2 PlayerPosition;
    bool IsPause = false;
    int CurrentPositionIndex = -1;
    float SpeedFactor = 1.f;
    BallDelegate* delegate = nullptr;
    eng::RefPtr<eng::Sprite> shadow;
    eng::Vec2 originalPosition;
    std::array<eng::Vec2, kLandingPointCount> landingPoints{};
    std::array<int, 3> landingOrder{0, 2, 4};
};
