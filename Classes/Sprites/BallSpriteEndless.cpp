/*
 * Builds a ball's flights as action sequences that run side by side on one node: a path, a scale
 * change and often a separately timed bounce sound. A flight picks one of five landing lanes,
 * calls land() to raise the flying flag and store the destination, and closes its path with
 * exitLeg(). Split flights also borrow other balls through takeFakes() and hand out lanes, several
 * of them from _landingOrder, whose shuffles carry over to later flights. Flights do not stop
 * actions already running on the real ball; normal() and reset() do. flyBack() sends the ball away
 * again, and reset() hides it and clears its flags and preset lane.
 */
#include "Sprites/BallSpriteEndless.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#include "Sprites/BallDelegateEndless.h"
#include "Utils/RandomHelper.h"
#include "Utils/SoundManager.h"
#include "Utils/VisibleRect.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"

using eng::Vec2;

namespace {

constexpr const char* kBallFrame = "main_ball.png";
constexpr const char* kShadowFrame = "main_ball_shadow.png";
constexpr float kParkedScale = 0.4f;
// Used twice: init() shifts the rest position by it, and serve() moves the ball by the same amount
// from wherever it stands.
constexpr Vec2 kServeHop{-20.f, 15.f};

// Draws here count on getRandInt() including both bounds; if the upper one were left out, coin()
// could only ever return a.
int coin(int a, int b) { return RandomHelper::getRandInt(0, 1) == 0 ? a : b; }
int uniform(int low, int high) { return RandomHelper::getRandInt(low, high); }
int sign(int v) { return (v > 0) - (v < 0); }

// With two jumps the ball comes down once halfway through the duration, which is the moment
// soundAt() is set to. A height of 0 makes the move a straight line.
eng::FiniteTimeAction* jump(float duration, const Vec2& to, float height, int jumps) {
    return eng::JumpTo::create(duration, to, height, jumps);
}

// Flights that pass the starting position as c1 let c2 alone bend the path on its way to the end
// point.
eng::FiniteTimeAction* curve(float duration, const Vec2& c1, const Vec2& c2, const Vec2& end) {
    eng::BezierConfig config;
    config.controlPoint_1 = c1;
    config.controlPoint_2 = c2;
    config.endPosition = end;
    return eng::BezierTo::create(duration, config);
}

eng::FiniteTimeAction* scale(float duration, float to) { return eng::ScaleTo::create(duration, to); }
eng::FiniteTimeAction* delay(float duration) { return eng::DelayTime::create(duration); }

// Scale down while rising, hold, then grow back for the landing.
eng::FiniteTimeAction* hoverScale(float hold) {
    // Lasts hold + 1 seconds in all. With a hold of 0.5 that is 1.5 seconds, so in flyBackSpin()
    // the ball reaches full size just as its 1.0 and 0.5 second jumps bring it down.
    return eng::Sequence::create(scale(0.5f, 0.9f), delay(hold), scale(0.5f, 1.0f));
}

// The zigzag's offsets from its start; `mirrored` swaps every sideways step.
std::vector<Vec2> zigzag(float step, bool mirrored) {
    // The offsets are relative to the start, as CardinalSplineBy expects. A step of 40 gives
    // (0,0), (-40,0), (40,-20), (-40,-40), (40,-60), (-40,-80), so the ball ends 80 below where it
    // began.
    std::vector<Vec2> points{{0.f, 0.f}};
    for (int n = 0; n >= -80; n -= 20) {
        float x = (n % 40 == 0) ? -step : step;
        if (mirrored) x = -x;
        points.emplace_back(x, static_cast<float>(n));
    }
    return points;
}

}  // namespace

BallSpriteEndless* BallSpriteEndless::create(const Vec2& position, float hitLineY, const Vec2& playerPosition) {
    auto* ball = new (std::nothrow) BallSpriteEndless();
    // The nothrow new gives null when memory runs out, and the && then skips init() on it.
    return eng::finishCreate(ball, ball && ball->init(position, hitLineY, playerPosition));
}

bool BallSpriteEndless::init(const Vec2& position, float hitLineY, const Vec2& playerPosition) {
    if (!initWithSpriteFrameName(kBallFrame)) return false;

    eng::Sprite* shadow = eng::Sprite::createWithSpriteFrameName(kShadowFrame);
    if (!shadow) {
        // An empty sprite keeps the layer's add-and-place code working.
        eng::log("BallSpriteEndless: no shadow frame '%s', using an empty shadow", kShadowFrame);
        shadow = eng::Sprite::create();
    }
    // Must be set before the reset() at the end of init(), which hides and scales the shadow
    // through this pointer.
    _shadow.reset(shadow);

    setOriginalPosition(position + kServeHop);
    setPosition(_originalPosition);

    // Lanes run from left to right on the hit line, with index 2 exactly in the middle. With left
    // 0 and width 640 the x values are 40, 170, 320, 470 and 580. Much of the flight code mirrors
    // a lane with 4 - index, so the left-to-right order must hold.
    const eng::Rect visible = VisibleRect::getVisibleRect();
    const float left = VisibleRect::left().x;
    const float width = visible.size.width;
    _landingPoints[0] = {left + 40.f, hitLineY};
    for (int i = 1; i <= 3; ++i)
        _landingPoints[static_cast<std::size_t>(i)] = {left + static_cast<float>(i) * (width - 40.f) / 4.f + 20.f,
                                                       hitLineY};
    _landingPoints[4] = {left + width - 60.f, hitLineY};

    _landingOrder = {0, 2, 4};
    setPlayerPosition(playerPosition);
    // Gives a new ball the same state as a used one: hidden, parked at the rest position and with
    // no preset lane. serve() makes it visible.
    reset();
    return true;
}

BallSpriteEndless::~BallSpriteEndless() = default;

Vec2 BallSpriteEndless::getLandingPoint(int index) const {
    // Falls back to the middle lane so that a bad index can't read past the array.
    if (index < 0 || index >= kLandingPointCount) {
        eng::log("BallSpriteEndless: landing index %d out of range, using the middle point", index);
        index = 2;
    }
    return _landingPoints[static_cast<std::size_t>(index)];
}

// --- serve and picture ----------------------------------------------------------------------

void BallSpriteEndless::serve() {
    setVisible(true);
    // The delegate is told only once the hop has finished. Stopping the ball's actions before that
    // also cancels the message.
    runAction(eng::Sequence::create(eng::JumpBy::create(0.5f, kServeHop, 35.f, 1),
                                    eng::CallFunc::create([this] { afterServe(); })));
}

void BallSpriteEndless::afterServe() {
    if (!_delegate) {
        eng::log("BallSpriteEndless: ball %d served without a delegate, nobody told", _id);
        return;
    }
    _delegate->ballAfterServe(_id);
}

void BallSpriteEndless::normal() {
    // Cuts off any flight in progress, but leaves the flying flag and the position as they are;
    // reset() clears those.
    stopAllActions();
    setSpriteFrame(kBallFrame);
    setIsInDemonMode(false);
}

// The flag changes how flyBack() ends: the ball then resets itself. Both normal() and reset()
// clear it.
void BallSpriteEndless::demon() { setIsInDemonMode(true); }

// --- shared pieces of the flights -----------------------------------------------------------

int BallSpriteEndless::chooseIndex(int drawn, bool store) {
    // A preset lane wins over the caller's draw, even one outside the range that flight normally
    // draws from. -1 means no preset; any other bad value is logged and treated the same way.
    if (_currentPositionIndex >= 0 && _currentPositionIndex < kLandingPointCount) return _currentPositionIndex;
    if (_currentPositionIndex != -1)
        eng::log("BallSpriteEndless: preset landing index %d out of range, drawing one", _currentPositionIndex);
    // A stored draw acts as a preset for later calls, so the ball keeps the same lane until
    // reset() or the setter changes it.
    if (store) _currentPositionIndex = drawn;
    return drawn;
}

Vec2 BallSpriteEndless::land(int k) {
    // Called for the real ball only. Fakes keep whatever flying flag and destination they had.
    setIsFlying(true);
    const Vec2 point = getLandingPoint(k);
    setDestinationPoint(point);
    return point;
}

eng::FiniteTimeAction* BallSpriteEndless::exitLeg(int index, const Vec2& landing, float duration,
                                                  float height) const {
    // Drifts outwards from the middle: lanes 0 and 1 end 100 to the left, lane 2 drops straight
    // down, lanes 3 and 4 end 100 to the right. The height comes from the bounding box when the
    // flight is built, at the scale the ball has then. In split flights this is called on the real
    // ball, so the fakes' exits use its size too.
    const float bottom = VisibleRect::bottom().y;
    const float ballHeight = getBoundingBox().size.height;
    return jump(duration, {landing.x + 100.f * static_cast<float>(sign(index - 2)), bottom - ballHeight}, height, 1);
}

eng::FiniteTimeAction* BallSpriteEndless::bounce() {
    // The callback holds this ball, so a fake that should sound by itself needs fake->bounce().
    return eng::CallFunc::create([this] { playSoundBound(); });
}

// Runs as an action of its own beside the path, so the delay counts from the start of the flight
// and must be changed along with the leg durations.
void BallSpriteEndless::soundAt(float seconds) { runAction(eng::Sequence::create(delay(seconds), bounce())); }

std::size_t BallSpriteEndless::takeFakes(const FakeBalls& fakes, int wanted, std::size_t limit, bool place,
                                         const char* flight) {
    // A negative count becomes 0. The limit is 3 where callers index _landingOrder by fake number,
    // which keeps them inside that array.
    std::size_t n = std::min({static_cast<std::size_t>(std::max(wanted, 0)), limit, fakes.size()});
    if (n < static_cast<std::size_t>(std::max(wanted, 0)))
        eng::log("BallSpriteEndless: %s asked for %d fake balls, flying %zu", flight, wanted, n);
    for (std::size_t i = 0; i < n; ++i) {
        // The stopAllActions() below would cancel the real ball's own flight if it were in the
        // list. Cutting the list here, instead of skipping the entry, keeps the indexes 0 to n - 1
        // valid for callers.
        if (fakes.at(i) == this) {
            eng::log("BallSpriteEndless: %s got the real ball among its fakes, flying %zu", flight, i);
            n = i;
            break;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        BallSpriteEndless* fake = fakes.at(i);
        fake->setVisible(true);
        // Leftover actions from an earlier split would otherwise move the fake at the same time as
        // the new ones.
        fake->stopAllActions();
        if (place) fake->setPosition(getPosition());
    }
    return n;
}

void BallSpriteEndless::shuffleLandingOrder() {
    // Fisher-Yates shuffle: with three entries i takes the values 2 and 1, each time swapping with
    // a slot from 0 to i. The result stays in place, since reset() does not restore the order.
    for (std::size_t i = _landingOrder.size(); i-- > 1;)
        std::swap(_landingOrder[i], _landingOrder[static_cast<std::size_t>(uniform(0, static_cast<int>(i)))]);
}

// --- single-ball flights --------------------------------------------------------------------

void BallSpriteEndless::fly() {
    const int k = chooseIndex(uniform(0, 4), true);
    const Vec2 d = land(k);
    runAction(eng::Sequence::create(jump(1.0f, d, 50.f, 2), exitLeg(k, d)));
    // Halfway through the 1.0 second double jump, when the first hop comes down.
    soundAt(0.5f);
    runAction(scale(1.0f, 1.0f));
}

void BallSpriteEndless::flyFast(float factor) {
    // Stays set after the flight so that flyBack() can shorten the return.
    setIsFast(true);
    const int k = chooseIndex(1 + uniform(0, 2), true);
    const Vec2 d = land(k);
    // Only a factor of exactly 1 gets the high jump. A factor of 0.5 gives a 0.35 second double
    // jump of height 50, a bounce at 0.175 and an exit of 0.15, ending with the 0.5 second growth.
    const float height = factor == 1.0f ? 100.f : 50.f;
    runAction(eng::Sequence::create(jump(0.7f * factor, d, height, 2), exitLeg(k, d, 0.3f * factor, height)));
    soundAt(0.35f * factor);
    runAction(scale(factor, 1.0f));
}

void BallSpriteEndless::flyBlink() {
    fly();
    // Blinks once during the second hop of fly(), from 0.5 to 1.0 seconds.
    runAction(eng::Sequence::create(delay(0.5f), eng::Blink::create(0.5f, 1)));
}

void BallSpriteEndless::flyCurve() {
    setIsCurve(true);
    const int k = chooseIndex(coin(0, 2), true);
    const Vec2 from = getPosition();
    const Vec2 p0 = getLandingPoint(0);
    const Vec2 p1 = getLandingPoint(1);
    const Vec2 p2 = getLandingPoint(2);
    const Vec2 d = land(k);
    // The second control point lies above the start, by a third of the height between the start
    // and the curve's end. From y 900 with the hit line at 200, |320 - 900| / 3 is about 193, so
    // it sits near y 1093 above lane 0. The curve ends 120 over lane 1, where the bounce sounds.
    runAction(eng::Sequence::create(
        curve(0.5f, from, {p0.x, from.y + std::fabs(p2.y + 120.f - from.y) / 3.f}, {p1.x, p1.y + 120.f}), bounce(),
        jump(0.6f, d, 50.f, 1), exitLeg(k, d)));
    runAction(scale(1.6f, 1.0f));
}

void BallSpriteEndless::flySlider() {
    setIsCurve(true);
    // A drawn index is not stored: the layer hands -1 on to the opponent.
    const int k = chooseIndex(coin(2, 4), false);
    const Vec2 from = getPosition();
    const Vec2 p4 = getLandingPoint(4);
    const Vec2 p3 = getLandingPoint(3);
    const Vec2 p2 = getLandingPoint(2);
    const Vec2 d = land(k);
    // Mirror image of flyCurve(): bends over lane 4 and comes down above lane 3.
    runAction(eng::Sequence::create(
        curve(0.5f, from, {p4.x, from.y + std::fabs(p2.y + 120.f - from.y) / 3.f}, {p3.x, p3.y + 120.f}), bounce(),
        jump(0.6f, d, 50.f, 1), exitLeg(k, d)));
    runAction(scale(1.6f, 1.0f));
}

void BallSpriteEndless::flySpin() {
    const int a = coin(1, 3);
    // Rises over lane 1 and lands in lane 3, or the other way round. A preset lane is not read.
    const int k = 4 - a;
    const Vec2 pa = getLandingPoint(a);
    const Vec2 d = land(k);
    runAction(eng::Sequence::create(jump(0.5f, {pa.x, pa.y + 150.f}, 50.f, 1), bounce(), jump(0.5f, d, 50.f, 1),
                                    exitLeg(k, d)));
    runAction(scale(1.0f, 1.0f));
}

void BallSpriteEndless::flyZigZag() {
    const int k = coin(0, 4);
    const Vec2 d = land(k);
    runAction(eng::Sequence::create(eng::CardinalSplineBy::create(1.0f, zigzag(40.f, false), 0.f),
                                    jump(0.6f, d, 50.f, 2), exitLeg(k, d)));
    // 1.0 second of zigzag plus half of the 0.6 second double jump.
    soundAt(1.3f);
    runAction(scale(2.1f, 1.0f));
}

void BallSpriteEndless::flyNumber7(const Vec2& opponentPosition) {
    const int a = coin(1, 3);
    const int k = a == 1 ? 4 : 0;
    // The first leg stops level with the opponent, 50 lower, above lane 1 or 3. The ball then
    // crosses to the far outer lane.
    const Vec2 m{getLandingPoint(a).x, opponentPosition.y - 50.f};
    const Vec2 d = land(k);
    // Q is 100 above the landing point on the line from M; a flat line has no such point.
    const float slope = std::fabs(m.y - d.y) / std::fabs(m.x - d.x);
    // With M 820 above the landing point and 410 to its left, the slope is 2 and dx is 50, so Q
    // lies 50 to the left and 100 above. The 0.2 second leg to Q has no arc, which keeps it on
    // that line.
    float dx = 0.f;
    if (std::isfinite(slope) && slope > 0.f) dx = 100.f / slope;
    const Vec2 q{a == 1 ? d.x - dx : d.x + dx, d.y + 100.f};
    runAction(eng::Sequence::create(eng::EaseExponentialIn::create(eng::MoveTo::create(0.5f, m)),
                                    jump(0.2f, q, 0.f, 1), jump(0.5f, d, 50.f, 1), exitLeg(k, d)));
    soundAt(0.7f);
    runAction(scale(0.7f, 1.0f));
}

void BallSpriteEndless::flyPause(const Vec2&) {
    const int b = 1 + uniform(0, 2);
    int k = 0;
    // Keeps the landing within two lanes of the hover: over lane 1 it can reach 0 to 3, over lane
    // 2 any lane, over lane 3 lanes 1 to 4.
    switch (b) {
        case 1: k = uniform(0, 3); break;
        case 2: k = uniform(0, 4); break;
        default: k = 1 + uniform(0, 3); break;
    }
    const Vec2 pb = getLandingPoint(b);
    const Vec2 d = land(k);
    // The pause flag is raised at 0.5 seconds and lowered at 1.0 by steps of this same sequence.
    // If the actions are stopped in between, the flag stays raised until reset() or a setter
    // clears it.
    runAction(eng::Sequence::create(jump(0.5f, {pb.x, pb.y + 150.f}, 50.f, 1), bounce(),
                                    eng::CallFunc::create([this] { ballHitTable(); }), delay(0.5f),
                                    eng::CallFunc::create([this] { ballAfterHitTable(); }), jump(0.5f, d, 50.f, 1),
                                    exitLeg(k, d)));
    soundAt(0.5f);
    runAction(hoverScale(1.0f));
}

void BallSpriteEndless::flyN(const Vec2& opponentPosition) {
    const int a = coin(1, 3);
    const int k = 4 - a;
    const Vec2 pa = getLandingPoint(a);
    const Vec2 d = land(k);
    runAction(eng::Sequence::create(jump(0.5f, {pa.x, pa.y + 80.f}, 50.f, 1), bounce(),
                                    eng::MoveTo::create(0.3f, {d.x, opponentPosition.y - 50.f}),
                                    jump(0.3f, {d.x, d.y + 100.f}, 0.f, 1), jump(0.5f, d, 50.f, 1), bounce(),
                                    exitLeg(k, d)));
    soundAt(1.1f);
    // The three parts add up to 1.6 seconds, the same as the four legs before the exit, so the
    // ball is smallest at the opponent's height and full size on landing.
    runAction(eng::Sequence::create(scale(0.5f, 0.9f), scale(0.3f, 0.5f), scale(0.8f, 1.0f)));
}

void BallSpriteEndless::flyZoomIn() {
    const int k = uniform(0, 4);
    // Overwrites a preset lane instead of obeying it, unlike flights that go through
    // chooseIndex().
    setCurrentPositionIndex(k);
    const Vec2 from = getPosition();
    const Vec2 p2 = getLandingPoint(2);
    const Vec2 d = land(k);
    runAction(eng::Sequence::create(
        eng::MoveTo::create(0.5f, {p2.x, from.y - 30.f}),
        eng::EaseExponentialIn::create(eng::MoveTo::create(0.4f, {p2.x, p2.y + 100.f})), bounce(),
        jump(0.5f, d, 50.f, 1), exitLeg(k, d)));
    runAction(eng::Sequence::create(scale(0.5f, 4.0f), scale(0.4f, 0.8f), scale(1.0f, 1.0f)));
}

void BallSpriteEndless::flySpiral() {
    const int k = coin(0, 4);
    const Vec2 from = getPosition();
    const Vec2 centre = (from + _playerPosition) / 2.f;
    // The spiral starts straight above the midpoint between ball and player. With the ball at y
    // 900 and the player at 150, the centre is at 525, the radius 250 and the first point at 775.
    float radius = (from.y - _playerPosition.y) / 3.f;
    constexpr int kPoints = 144;
    std::vector<Vec2> points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        // Steps of 10 degrees over 144 points make almost four full turns. The radius loses 1/144
        // of itself at each step, so the last point lies at about 37 percent of the first radius.
        const double angle = static_cast<double>(i * 10) * std::numbers::pi / 180.0;
        points.emplace_back(centre.x + static_cast<float>(std::sin(angle)) * radius,
                            centre.y + static_cast<float>(std::cos(angle)) * radius);
        radius -= radius / static_cast<float>(kPoints);
    }
    const Vec2 d = land(k);
    runAction(eng::Sequence::create(eng::CardinalSplineTo::create(2.0f, points, 0.f), jump(1.0f, d, 50.f, 2),
                                    exitLeg(k, d)));
    // 2.0 seconds of spiral plus half of the 1.0 second double jump.
    soundAt(2.5f);
    runAction(scale(3.5f, 1.0f));
}

void BallSpriteEndless::flyBackSpin() {
    const int k = uniform(0, 4);
    const int b = coin(1, 3);
    const Vec2 pb = getLandingPoint(b);
    const Vec2 d = land(k);
    runAction(eng::Sequence::create(jump(1.0f, {pb.x, pb.y + 150.f}, 300.f, 1), bounce(), jump(0.5f, d, 50.f, 1),
                                    exitLeg(k, d)));
    runAction(hoverScale(0.5f));
}

void BallSpriteEndless::flyHalfSpiral() {
    // The side decides everything: 1 swings a quarter of the screen width to the right and lands
    // in lane 0, -1 swings left and lands in lane 4.
    const int s = coin(1, -1);
    const int k = s == -1 ? 4 : 0;
    const float side = static_cast<float>(s);
    const float c = VisibleRect::getVisibleRect().size.width / 4.f;
    const float x0 = getPositionX();
    const float y = _playerPosition.y + 100.f;
    const Vec2 d = land(k);
    runAction(eng::Sequence::create(
        curve(0.3f, {x0, y}, {x0 + side * c, y - c}, {x0 + side * c, y}),
        curve(0.3f, {x0 + side * c, y + c}, {x0, y}, {_playerPosition.x - 50.f * side, _playerPosition.y + 50.f}),
        bounce(), jump(0.5f, d, 50.f, 1), exitLeg(k, d)));
    runAction(scale(1.6f, 1.0f));
}

// --- split flights --------------------------------------------------------------------------

void BallSpriteEndless::flySeperate(const FakeBalls& fakes, int count) {
    eng::log("Fake balls : %d", count);
    int k = 0;
    if (count > 2) {
        // Only the fakes' two lanes trade places. The real ball takes slot 2, which is lane 4
        // until a full shuffle in another split changes it.
        if (coin(0, 1) == 1) std::swap(_landingOrder[0], _landingOrder[1]);
        k = _landingOrder[2];
    } else {
        k = coin(1, 3);
    }
    const Vec2 d = land(k);
    runAction(eng::Sequence::create(jump(1.0f, d, 50.f, 2), exitLeg(k, d)));
    soundAt(0.5f);
    runAction(scale(1.0f, 1.0f));

    // Always two fakes, flown from where they stand.
    const std::size_t n = takeFakes(fakes, 2, 2, false, "flySeperate");
    for (std::size_t i = 0; i < n; ++i) {
        BallSpriteEndless* fake = fakes.at(i);
        // With two fakes or fewer asked for, both go to the lane opposite the real ball; otherwise
        // fakes 0 and 1 take slots 0 and 1.
        const int q = count > 2 ? _landingOrder[i] : 4 - k;
        const Vec2 pq = getLandingPoint(q);
        // Fakes of this split reset themselves after leaving; the other splits add no such step.
        fake->runAction(eng::Sequence::create(jump(1.0f, pq, 50.f, 2), exitLeg(q, pq),
                                              eng::CallFunc::create([fake] { fake->reset(); })));
        fake->runAction(scale(1.0f, 1.0f));
    }
}

void BallSpriteEndless::flyPauseSeperate(const FakeBalls& fakes, int count) {
    // Must come before the lanes are read: slot 2 goes to the real ball and slot i to fake i, so a
    // third fake shares the real ball's lane.
    shuffleLandingOrder();
    const int k = _landingOrder[2];
    const Vec2 p2 = getLandingPoint(2);
    const Vec2 hover{p2.x, p2.y + 150.f};
    const Vec2 d = land(k);
    runAction(eng::Sequence::create(jump(0.5f, hover, 50.f, 1), bounce(),
                                    eng::CallFunc::create([this] { ballHitTable(); }), delay(0.5f),
                                    eng::CallFunc::create([this] { ballAfterHitTable(); }), jump(0.5f, d, 50.f, 1),
                                    exitLeg(k, d)));
    runAction(hoverScale(0.5f));

    const std::size_t n = takeFakes(fakes, count, 3, true, "flyPauseSeperate");
    for (std::size_t i = 0; i < n; ++i) {
        BallSpriteEndless* fake = fakes.at(i);
        const int q = _landingOrder[i];
        const Vec2 pq = getLandingPoint(q);
        fake->runAction(eng::Sequence::create(jump(0.5f, hover, 50.f, 1), delay(0.5f),
                                              eng::CallFunc::create([fake] { fake->ballAfterHitTable(); }),
                                              jump(0.5f, pq, 50.f, 1), exitLeg(q, pq)));
        fake->runAction(hoverScale(0.5f));
    }
}

void BallSpriteEndless::flyBackSpinSeperate(const FakeBalls& fakes, int count) {
    const bool realLeft = coin(0, 1) == 0;
    const int rise = realLeft ? 1 : 3;
    const int fakeRise = realLeft ? 3 : 1;
    // The real ball lands on the side it rises over and the fakes on the other, but both ranges
    // include lane 2, so they can meet in the middle.
    const int k = realLeft ? uniform(0, 2) : 2 + uniform(0, 2);
    const Vec2 pr = getLandingPoint(rise);
    const Vec2 d = land(k);
    runAction(eng::Sequence::create(jump(0.8f, {pr.x, pr.y + 150.f}, 300.f, 1), bounce(), jump(0.5f, d, 50.f, 1),
                                    exitLeg(k, d)));
    runAction(scale(1.8f, 1.0f));

    const Vec2 pf = getLandingPoint(fakeRise);
    const std::size_t n = takeFakes(fakes, count, fakes.size(), true, "flyBackSpinSeperate");
    for (std::size_t i = 0; i < n; ++i) {
        BallSpriteEndless* fake = fakes.at(i);
        const int q = realLeft ? 2 + uniform(0, 2) : uniform(0, 2);
        const Vec2 pq = getLandingPoint(q);
        fake->runAction(eng::Sequence::create(jump(0.8f, {pf.x, pf.y + 150.f}, 300.f, 1), jump(0.5f, pq, 50.f, 1),
                                              exitLeg(q, pq)));
        fake->runAction(scale(1.8f, 1.0f));
    }
}

void BallSpriteEndless::flyZigZagSeperate(const FakeBalls& fakes, int count) {
    const bool mirrored = coin(0, 1) == 0;
    const int k = coin(0, 4);
    const Vec2 d = land(k);
    runAction(eng::Sequence::create(eng::CardinalSplineBy::create(1.0f, zigzag(60.f, mirrored), 0.f),
                                    jump(0.6f, d, 50.f, 2), exitLeg(k, d)));
    soundAt(1.3f);
    runAction(scale(2.1f, 1.0f));

    // All fakes share one mirrored path and the opposite outer lane, so they fly on top of each
    // other.
    const int q = 4 - k;
    const Vec2 pq = getLandingPoint(q);
    const std::size_t n = takeFakes(fakes, count, fakes.size(), true, "flyZigZagSeperate");
    for (std::size_t i = 0; i < n; ++i) {
        BallSpriteEndless* fake = fakes.at(i);
        fake->runAction(eng::Sequence::create(eng::CardinalSplineBy::create(1.0f, zigzag(60.f, !mirrored), 0.f),
                                              jump(0.6f, pq, 50.f, 2), exitLeg(q, pq)));
        fake->soundAt(1.3f);
        fake->runAction(scale(2.1f, 1.0f));
    }
}

void BallSpriteEndless::flySeperateFake5(const FakeBalls& fakes, int count) {
    shuffleLandingOrder();
    const int k = _landingOrder[2];
    const Vec2 p2 = getLandingPoint(2);
    const float apex = p2.y + 200.f;
    // One fake above each of the other four lanes.
    const std::size_t n = takeFakes(fakes, count, 4, true, "flySeperateFake5");

    // Needs the number of fakes really taken, so takeFakes() runs first here. Fake i leaves its
    // waiting place 1.2 + 0.2 * i seconds into the flight and the real ball at 1.2 + 0.2 * n,
    // always 0.2 after the last fake. With four fakes they leave at 1.2, 1.4, 1.6 and 1.8, and the
    // real ball at 2.0.
    const float wait = static_cast<float>(n + 1) * 0.2f + 0.5f;
    const Vec2 d = land(k);
    runAction(eng::Sequence::create(jump(0.5f, {p2.x, apex}, 50.f, 1), delay(wait), jump(0.5f, d, 50.f, 1),
                                    bounce(), exitLeg(k, d)));
    runAction(hoverScale(wait));

    for (std::size_t i = 0; i < n; ++i) {
        BallSpriteEndless* fake = fakes.at(i);
        // Skips lane 2, where the real ball waits: fakes 0 to 3 hover over lanes 0, 1, 3 and 4.
        const int lane = i < 2 ? static_cast<int>(i) : static_cast<int>(i) + 1;
        // The order has three entries; the fourth fake lands in the lane it waited above.
        const int q = i < _landingOrder.size() ? _landingOrder[i] : lane;
        const Vec2 pq = getLandingPoint(q);
        const float own = 0.2f + 0.2f * static_cast<float>(i);
        fake->runAction(eng::Sequence::create(jump(0.5f, {p2.x, apex}, 50.f, 1),
                                              eng::MoveTo::create(0.5f, {getLandingPoint(lane).x, apex}),
                                              delay(own), jump(0.5f, pq, 50.f, 1), fake->bounce(),
                                              exitLeg(q, pq)));
        fake->runAction(hoverScale(own));
    }
}

void BallSpriteEndless::flySpinSeperate(const FakeBalls& fakes, int count) {
    const int a = coin(0, 4);
    const Vec2 pa = getLandingPoint(a);
    const Vec2 pb = getLandingPoint(4 - a);
    const Vec2 p2 = getLandingPoint(2);
    const Vec2 start{pa.x, pa.y + 70.f};
    const Vec2 end{pb.x, pb.y + 70.f};
    const Vec2 top{p2.x, p2.y + 230.f};
    const Vec2 gather{p2.x, p2.y + 150.f};
    shuffleLandingOrder();
    const int k = _landingOrder[2];
    const Vec2 d = land(k);
    // Builds a new action on each call, so each ball runs its own. The parts add up to 2.0
    // seconds, the time of landing.
    auto swingScale = [] { return eng::Sequence::create(scale(0.5f, 0.9f), scale(0.5f, 0.7f), scale(1.0f, 1.0f)); };
    // The real ball leaves towards the side it swung to, wherever it lands.
    runAction(eng::Sequence::create(eng::MoveTo::create(0.5f, start), curve(0.5f, start, top, end),
                                    jump(0.5f, gather, 50.f, 1), bounce(), jump(0.5f, d, 50.f, 1),
                                    exitLeg(4 - a, d)));
    runAction(swingScale());

    const std::size_t n = takeFakes(fakes, count, 3, true, "flySpinSeperate");
    for (std::size_t i = 0; i < n; ++i) {
        BallSpriteEndless* fake = fakes.at(i);
        const int q = _landingOrder[i];
        const Vec2 pq = getLandingPoint(q);
        fake->runAction(eng::Sequence::create(eng::MoveTo::create(0.5f, start), curve(0.5f, start, top, end),
                                              jump(0.5f, gather, 50.f, 1), jump(0.5f, pq, 50.f, 1),
                                              exitLeg(q, pq)));
        fake->runAction(swingScale());
    }
}

void BallSpriteEndless::flySeperateTwice(const FakeBalls& fakes, int count) {
    const int a = coin(1, 3);
    // The group parts over lanes 1 and 3, and each half covers two landing lanes: 0 and 2 from
    // lane 1, 2 and 4 from lane 3.
    const int k = a == 1 ? coin(0, 2) : coin(2, 4);
    const Vec2 p2 = getLandingPoint(2);
    const Vec2 rise{p2.x, p2.y + 200.f};
    const Vec2 pa = getLandingPoint(a);
    const Vec2 d = land(k);
    runAction(eng::Sequence::create(jump(0.5f, rise, 50.f, 1), jump(0.5f, {pa.x, pa.y + 150.f}, 50.f, 1),
                                    jump(0.5f, d, 50.f, 1), exitLeg(k, d)));
    soundAt(0.5f);
    runAction(scale(2.0f, 1.0f));

    const std::size_t n = takeFakes(fakes, count, fakes.size(), true, "flySeperateTwice");
    const int other = 4 - a;
    for (std::size_t i = 0; i < n; ++i) {
        BallSpriteEndless* fake = fakes.at(i);
        int split = other;
        int q = 0;
        if (i == 0) {
            split = a;
            // Fake 0 stays with the real ball and takes the lane it leaves free. With a = 1 and k
            // = 0, fake 0 lands in lane 2, while fakes 1 and 2 part over lane 3 and land in lanes
            // 2 and 4.
            q = a == 1 ? (k == 0 ? 2 : 0) : (k == 2 ? 4 : 2);
        } else if (i == 1) {
            q = other == 1 ? 0 : 2;
        } else {
            // Fake 2 and any further fake share the last pair's second point.
            q = other == 1 ? 2 : 4;
        }
        const Vec2 ps = getLandingPoint(split);
        const Vec2 pq = getLandingPoint(q);
        fake->runAction(eng::Sequence::create(jump(0.5f, rise, 50.f, 1), jump(0.5f, {ps.x, ps.y + 150.f}, 50.f, 1),
                                              jump(0.5f, pq, 50.f, 1), exitLeg(q, pq)));
        fake->runAction(scale(2.0f, 1.0f));
    }
}

void BallSpriteEndless::flyNumber7Seperate(const FakeBalls&, int) {}

void BallSpriteEndless::flySeperate5(const FakeBalls&, int) {}

// --- pause call-backs, return, shadow, reset ------------------------------------------------

void BallSpriteEndless::ballHitTable() {
    setIsPause(true);
    _shadow->setPosition({getPositionX(), getPositionY() + 100.f});
}

void BallSpriteEndless::ballAfterHitTable() { setIsPause(false); }

void BallSpriteEndless::flyBack(const Vec2& target) {
    const Vec2 from = getPosition();
    const float slope = (target.y - from.y) / std::fabs(target.x - from.x);
    // A flat or undefined slope would put the first leg at infinity: aim straight below the target.
    float dx = 0.f;
    // Finds the point 40 below the target on the line from the ball. From (100, 200) to (300, 600)
    // the slope is 2, dx is -20 and the first leg ends at (280, 560).
    if (std::isfinite(slope) && slope != 0.f) dx = target.x > from.x ? -40.f / slope : 40.f / slope;
    const Vec2 first{target.x + dx, target.y - 40.f};

    float d1 = 0.5f;
    float d2 = 0.3f;
    // Has to be read before the flags are cleared below. A fast ball returns in 0.3 and 0.18
    // seconds instead of 0.5 and 0.3.
    if (_isFast) {
        d1 *= 0.6f;
        d2 *= 0.6f;
    }
    setIsFlying(false);
    setIsStop(false);
    setIsFast(false);
    setIsCurve(false);

    eng::FiniteTimeAction* end = nullptr;
    // The mode flags are checked now, not when the ball arrives, so changing them during the
    // return has no effect. Other balls get no reset step and need a reset() from elsewhere.
    if (_isInDemonMode || _isInFakeMode) end = eng::CallFunc::create([this] { reset(); });
    runAction(eng::Sequence::create(jump(d1, first, 50.f, 1), bounce(), jump(d2, {target.x, target.y - 10.f}, 20.f, 1),
                                    end));
    runAction(scale(1.0f, kParkedScale));
}

void BallSpriteEndless::update(float farY, float nearY) {
    const float sy = _shadow->getPositionY();
    // At or beyond the far line the shadow keeps its last scale. Equal lines would divide by zero.
    if (!(farY > sy) || farY == nearY) return;
    // Grows from 0 at the far line to 1 at the near line, and is doubled in the far half. With
    // lines at 900 and 100, a shadow at 300 gets 0.75, and one at 700 gets 0.25 doubled to 0.5.
    float s = (farY - sy) / (farY - nearY);
    if (sy > (farY - nearY) / 2.f + nearY) s *= 2.f;
    _shadow->setScale(s);
}

void BallSpriteEndless::playSoundBound() {
    SoundManager::getInstance()->playSound("SE_Bound.mp3", false, 1.0f, 0.0f, 1.0f);
}

void BallSpriteEndless::reset() {
    setPosition(_originalPosition);
    // Also cancels pending sounds and callbacks, since those are actions on this node too.
    stopAllActions();
    unscheduleAllCallbacks();
    _shadow->setVisible(false);
    setIsFlying(false);
    setIsHit(false);
    setVisible(false);
    setScale(kParkedScale);
    // Back to no preset, so the next flight that calls chooseIndex() draws a new lane. The landing
    // order, destination, player position and sprite frame are not touched.
    setCurrentPositionIndex(-1);
    setIsFast(false);
    setIsInDemonMode(false);
    setIsInFakeMode(false);
    setIsStop(false);
    setIsCurve(false);
    setIsPause(false);
    _shadow->setScale(kParkedScale);
}
