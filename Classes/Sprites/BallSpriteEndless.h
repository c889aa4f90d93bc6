#pragma once
// The ball of endless mode. The endless layers keep a fixed pool of these (real balls with a
// delegate and an ID, fake balls drawn half transparent without either) and drive them: the serve,
// one flight after every opponent stroke, the return after a player hit, the shadow every frame and
// a reset when a ball is missed or gone. Every flight has fixed durations and ends with the same
// exit leg past the player; the only report is the end of the serve.
//
// Every timed step is an action on the ball, so stopping its actions (reset, normal) cancels the
// pending bounce sounds, pause call-backs and the serve's report.
#include <array>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/nodes/Sprite.h"

namespace eng {
class FiniteTimeAction;
}
class BallDelegateEndless;

class BallSpriteEndless : public eng::Sprite {
public:
    // The layer's array of fake balls handed to the split flights.
    using FakeBalls = eng::Vector<BallSpriteEndless>;

    static constexpr int kLandingPointCount = 5;

    // Null when the frame "main_ball.png" is not in the sprite-frame cache.
    static BallSpriteEndless* create(const eng::Vec2& position, float hitLineY, const eng::Vec2& playerPosition);
    using eng::Sprite::init;
    bool init(const eng::Vec2& position, float hitLineY, const eng::Vec2& playerPosition);
    ~BallSpriteEndless() override;

    virtual int getID() const { return _id; }
    virtual void setID(int id) { _id = id; }
    virtual bool getIsFlying() const { return _isFlying; }
    virtual void setIsFlying(bool on) { _isFlying = on; }
    virtual bool getIsHit() const { return _isHit; }
    virtual void setIsHit(bool on) { _isHit = on; }
    virtual bool getIsStop() const { return _isStop; }
    virtual void setIsStop(bool on) { _isStop = on; }
    virtual bool getIsFast() const { return _isFast; }
    virtual void setIsFast(bool on) { _isFast = on; }
    virtual bool getIsCurve() const { return _isCurve; }
    virtual void setIsCurve(bool on) { _isCurve = on; }
    virtual bool getIsInDemonMode() const { return _isInDemonMode; }
    virtual void setIsInDemonMode(bool on) { _isInDemonMode = on; }
    virtual bool getIsInFakeMode() const { return _isInFakeMode; }
    virtual void setIsInFakeMode(bool on) { _isInFakeMode = on; }
    virtual eng::Vec2 getDestinationPoint() const { return _destinationPoint; }
    virtual void setDestinationPoint(eng::Vec2 point) { _destinationPoint = point; }
    virtual eng::Vec2 getPlayerPosition() const { return _playerPosition; }
    virtual void setPlayerPosition(eng::Vec2 point) { _playerPosition = point; }
    virtual bool getIsPause() const { return _isPause; }
    virtual void setIsPause(bool on) { _isPause = on; }
    virtual int getCurrentPositionIndex() const { return _currentPositionIndex; }
    virtual void setCurrentPositionIndex(int index) { _currentPositionIndex = index; }

    // Never added to a parent by the ball: the layer adds and places it. The ball keeps it alive.
    [[nodiscard]] eng::Sprite* getShadow() const { return _shadow.get(); }
    void setDelegate(BallDelegateEndless* delegate) { _delegate = delegate; }
    [[nodiscard]] BallDelegateEndless* getDelegate() const { return _delegate; }
    void setOriginalPosition(const eng::Vec2& position) { _originalPosition = position; }
    [[nodiscard]] const eng::Vec2& getOriginalPosition() const { return _originalPosition; }
    // Index 0 (left) to 4 (right) on the hit line; out-of-range indexes give the middle point.
    [[nodiscard]] eng::Vec2 getLandingPoint(int index) const;
    [[nodiscard]] const std::array<int, 3>& getLandingOrder() const { return _landingOrder; }

    void serve();
    void afterServe();
    void normal();
    void demon();

    void fly();
    void flyFast(float factor);
    void flyBlink();
    void flyCurve();
    void flySlider();
    void flySpin();
    void flyZigZag();
    void flyNumber7(const eng::Vec2& opponentPosition);
    void flyPause(const eng::Vec2& playerPosition);
    void flyN(const eng::Vec2& opponentPosition);
    void flyZoomIn();
    void flySpiral();
    void flyBackSpin();
    void flyHalfSpiral();

    // Split flights: the real ball flies with `count` balls of `fakes`.
    void flySeperate(const FakeBalls& fakes, int count);
    void flyPauseSeperate(const FakeBalls& fakes, int count);
    void flyBackSpinSeperate(const FakeBalls& fakes, int count);
    void flyZigZagSeperate(const FakeBalls& fakes, int count);
    void flySeperateFake5(const FakeBalls& fakes, int count);
    void flySpinSeperate(const FakeBalls& fakes, int count);
    void flySeperateTwice(const FakeBalls& fakes, int count);
    void flyNumber7Seperate(const FakeBalls& fakes, int count);
    void flySeperate5(const FakeBalls& fakes, int count);

    void ballHitTable();
    void ballAfterHitTable();

    // The return after a player hit, towards the opponent at `target`.
    void flyBack(const eng::Vec2& target);

    using eng::Sprite::update;
    // Shadow scale from its height between the far and near lines of the table.
    void update(float farY, float nearY);
    void playSoundBound();
    void reset();

protected:
    BallSpriteEndless() = default;

private:
    // Landing index: the preset one when valid, else `drawn`, stored when `store` is set.
    int chooseIndex(int drawn, bool store);
    // Lands on point k: stores it as the destination and marks the ball flying.
    eng::Vec2 land(int k);
    // The leg past the player from point `landing`, sideways by the sign of (index - 2).
    eng::FiniteTimeAction* exitLeg(int index, const eng::Vec2& landing, float duration = 0.5f,
                                   float height = 50.f) const;
    eng::FiniteTimeAction* bounce();
    void soundAt(float delay);
    // The first `wanted` fakes that exist, shown and stopped (and placed on the ball when `place`).
    std::size_t takeFakes(const FakeBalls& fakes, int wanted, std::size_t limit, bool place, const char* flight);
    void shuffleLandingOrder();

    BallDelegateEndless* _delegate = nullptr;
    eng::RefPtr<eng::Sprite> _shadow;
    eng::Vec2 _originalPosition;
    std::array<eng::Vec2, kLandingPointCount> _landingPoints{};
    std::array<int, 3> _landingOrder{0, 2, 4};
    int _id = 0;
    bool _isFlying = false;
    bool _isHit = false;
    bool _isStop = false;
    bool _isFast = false;
    bool _isCurve = false;
    bool _isInDemonMode = false;
    bool _isInFakeMode = false;
    eng::Vec2 _destinationPoint;
    eng::Vec2 _playerPosition;
    bool _isPause = false;
    int _currentPositionIndex = -1;
};
