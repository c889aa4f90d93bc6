/*
 * Moves the ball, and any fake balls beside it, by handing the engine sequences of timed actions;
 * no position is computed per frame here. A flight picks one of five landing points on the hit
 * line, marks itself flying through beginFlight, starts the path, sound and scale actions side by
 * side, and then in many cases tells the delegate where and when the ball will land. The path ends
 * with a leg that carries the ball out below the screen. No flight stops actions already running
 * on this ball, so the owner calls reset or normal between flights. reset also clears the landing
 * index, which some flights read as a preset and write back, and the split flights share one
 * landing order that lasts from call to call.
 */
#include "Sprites/BallSprite.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Sprites/BallDelegate.h"
#include "Utils/RandomHelper.h"
#include "Utils/SoundManager.h"
#include "Utils/VisibleRect.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/platform/System.h"

namespace {

constexpr const char* kBallFrame = "main_ball.png";
constexpr const char* kShadowFrame = "main_ball_shadow.png";
constexpr const char* kBoundSound = "SE_Bound.mp3";
// Default arc height for a jump; passing 0 instead turns the jump into a straight glide, as the
// two number-seven flights do.
constexpr float kJumpHeight = 50.f;
constexpr float kExitSideStep = 100.f;

// The first argument is the result for an odd draw, the second for an even one, so coinArc(4, 0)
// picks one of the two outer landing points with even odds.
int coinArc(int one, int zero) { return (eng::sys::arc4random() & 1u) ? one : zero; }
int coinLrand(int one, int zero) { return (eng::sys::lrand48() & 1L) ? one : zero; }
// Gives 0 to modulo - 1; callers add an offset to leave out the left edge, so 1 + drawArc(3) gives
// 1, 2 or 3.
int drawArc(unsigned modulo) { return static_cast<int>(eng::sys::arc4random() % modulo); }
int drawLrand(long modulo) { return static_cast<int>(eng::sys::lrand48() % modulo); }

eng::FiniteTimeAction* jump(float d, const eng::Vec2& to, float height = kJumpHeight, int hops = 1) {
    return eng::JumpTo::create(d, to, height, hops);
}

eng::FiniteTimeAction* bezier(float d, const eng::Vec2& c1, const eng::Vec2& c2, const eng::Vec2& end) {
    eng::BezierConfig config;
    config.controlPoint_1 = c1;
    config.controlPoint_2 = c2;
    config.endPosition = end;
    return eng::BezierTo::create(d, config);
}

eng::Action* sequence(const std::vector<eng::FiniteTimeAction*>& steps) { return eng::Sequence::create(steps); }

// Scale to 0.9, hold, then up to full size: the look of a ball that stops on the table.
eng::Action* stopAndGrow(float down, float hold, float up) {
    return eng::Sequence::create(eng::ScaleTo::create(down, 0.9f), eng::DelayTime::create(hold),
                                 eng::ScaleTo::create(up, 1.f));
}

// Exit side of a landing point: left of the centre goes left, right goes right.
int sideOf(int index) { return (index > 2) - (index < 2); }

// The x at `rise` below `target` on the line from `from`, on `from`'s side; the target's own x
// when the line is flat or undefined, where the division has no meaning.
float xOnLineBelow(const eng::Vec2& from, const eng::Vec2& target, float rise, float slope) {
    // A target straight above or below the start makes the caller's slope infinite, or NaN when
    // both points coincide; the finite check catches both before the division.
    if (slope == 0.f || !std::isfinite(slope)) return target.x;
    // With from (200, 700), target (600, 200), slope 500 / 400 = 1.25 and rise 75, the shift is 60
    // and the result 540, which lies on that line at height 275. The slope must be taken over the
    // absolute x distance, because the side is chosen here and not by its sign.
    return target.x > from.x ? target.x - rise / slope : target.x + rise / slope;
}

}  // namespace

// Gives the true midpoint only for div 2: (100, 600) and (300, 200) then give (200, 400). Another
// divisor scales the summed coordinates instead of moving along the line.
eng::Vec2 midpoint(const eng::Vec2& a, const eng::Vec2& b, float div) {
    return {(a.x + b.x) / div, (a.y + b.y) / div};
}

BallSprite* BallSprite::create(const eng::Vec2& start, float hitLineY, const eng::Vec2& playerPos) {
    auto* ball = new (std::nothrow) BallSprite();
    // The && keeps init from running on a null ball when the allocation fails.
    return eng::finishCreate(ball, ball && ball->init(start, hitLineY, playerPos));
}

BallSprite::~BallSprite() = default;

bool BallSprite::init(const eng::Vec2& start, float hitLineY, const eng::Vec2& playerPos) {
    // Without the ball picture there is no ball, whereas a missing shadow picture below is only
    // logged.
    if (!eng::Sprite::initWithSpriteFrameName(kBallFrame)) return false;
    eng::Sprite* made = eng::Sprite::createWithSpriteFrameName(kShadowFrame);
    if (!made) {
        eng::log("BallSprite: no '%s', the shadow is an empty sprite", kShadowFrame);
        // The other methods use the shadow without a null check, so an empty sprite has to stand
        // in when the frame is missing.
        made = eng::Sprite::create();
    }
    shadow.reset(made);

    // The ball rests 20 left of and 15 above the given start. The serve hop adds (20, 15), so it
    // ends at the start's own x and 30 above it.
    setPosition(start + eng::Vec2(-20.f, 15.f));
    // Must precede the reset at the end of init, which puts the ball back at this stored position.
    setOriginalPosition(getPosition());

    const eng::Rect visible = VisibleRect::getVisibleRect();
    const float left = visible.origin.x;
    const float width = visible.size.width;
    // With a visible width of 640 and a left edge of 0, step is 150 and the five x values are 40,
    // 170, 320, 470 and 580. Index 2 falls on the middle of the visible width; the flights rely on
    // that, and on 4 - index being the point on the opposite side.
    const float step = (width - 40.f) / 4.f;
    landingPoints = {eng::Vec2(left + 40.f, hitLineY), eng::Vec2(left + 1.f * step + 20.f, hitLineY),
                     eng::Vec2(left + 2.f * step + 20.f, hitLineY), eng::Vec2(left + 3.f * step + 20.f, hitLineY),
                     eng::Vec2(left + width - 60.f, hitLineY)};
    // Holds three different landing indexes for the split flights. The shuffles only swap entries,
    // so it stays some ordering of 0, 2 and 4, and reset does not restore this first order.
    landingOrder = {0, 2, 4};
    setPlayerPosition(playerPos);
    // Comes last because it needs the shadow and the original position; it leaves ball and shadow
    // hidden and no landing preset.
    reset();
    return true;
}

eng::Vec2 BallSprite::getLandingPoint(int index) const { return point(index); }

const eng::Vec2& BallSprite::point(int index) const {
    // An index outside 0 to 4 is logged and falls back to the centre, so callers can use the
    // returned reference without a check.
    if (index < 0 || index >= kLandingPointCount) {
        eng::log("BallSprite: landing index %d out of range, using 2", index);
        index = 2;
    }
    return landingPoints[static_cast<std::size_t>(index)];
}

int BallSprite::presetOr(int drawn) const {
    // -1 means that no landing is preset. The caller has already made its draw when this runs, so
    // a random number is used up even when a preset wins. A flight that stores its index leaves it
    // here as the preset for the next one, until reset puts -1 back.
    if (CurrentPositionIndex == -1) return drawn;
    if (CurrentPositionIndex < 0 || CurrentPositionIndex >= kLandingPointCount) {
        eng::log("BallSprite: preset landing index %d out of range, drawing one", CurrentPositionIndex);
        return drawn;
    }
    return CurrentPositionIndex;
}

// --- poses, serve, shadow, sound, reset ---------------------------------------------------------

void BallSprite::normal() {
    setSpriteFrame(kBallFrame);
    // Stops any flight in progress along with its pending sounds and scaling, so the ball stays
    // where it is; unlike reset, this neither moves nor hides it.
    stopAllActions();
    setIsInDemonMode(false);
}

// Sets only the flag, with no change of picture; flyBack reads it to add a second bounce sound.
void BallSprite::demon() { setIsInDemonMode(true); }

void BallSprite::serve() {
    // reset leaves the ball hidden, so it has to be shown before the hop. The layer hears of the
    // serve 0.35 seconds later, from the step after the hop, and stopping the actions before then
    // cancels that call.
    setVisible(true);
    runAction(eng::Sequence::create(eng::JumpBy::create(0.35f, eng::Vec2(20.f, 15.f), 15.f, 1),
                                    eng::CallFunc::create([this] { afterServe(); })));
}

void BallSprite::afterServe() {
    // The delegate is optional: without one, the ball still moves and just reports nothing.
    if (delegate) delegate->ballAfterServe(ID);
}

void BallSprite::update(float farY, float nearY) {
    // Equal heights would make the division below run by zero.
    if (farY == nearY) return;  // no band to measure against
    const float mid = (farY - nearY) / 2.f + nearY;
    const float y = shadow->getPositionY();
    // At or above the far line the shadow keeps the scale it had.
    if (y >= farY) return;
    // k grows from 0 at the far line to 1 at the near line, and is doubled in the far half. With
    // far 800 and near 400, a shadow at 700 gives 0.25, doubled to 0.5, while one at 500 gives
    // 0.75 as it is.
    float k = (farY - y) / (farY - nearY);
    if (y > mid) k *= 2.f;
    shadow->setScale(k);
}

void BallSprite::ballHitTable() {
    setIsPause(true);
    // The ball's own coordinates are used for the shadow, which only lines up when both are placed
    // in the same parent space. It goes 100 above the ball.
    shadow->setPosition(getPositionX(), getPositionY() + 100.f);
}

void BallSprite::ballAfterHitTable() { setIsPause(false); }

void BallSprite::playSoundBound() { SoundManager::getInstance()->playSound(kBoundSound); }

void BallSprite::reset() {
    setPosition(originalPosition);
    // Pending sounds, hits and landing steps go with the actions, so nothing from the old flight
    // fires later. A fake's last flight step may call reset on itself, which is why that step
    // stands at the end of its sequence.
    stopAllActions();
    unscheduleAllCallbacks();
    shadow->setVisible(false);
    setIsFlying(false);
    setIsHit(false);
    setVisible(false);
    setScale(kRestScale);
    // Clears the preset, so an owner that wants a fixed landing must set it after reset and before
    // the flight.
    setCurrentPositionIndex(-1);
    IsFast = false;
    IsInDemonMode = false;
    IsInFakeMode = false;
    IsStop = false;
    IsCurve = false;
    // Stopping the actions may have cut off the step that ends a hold on the table, so the flag is
    // cleared by hand.
    IsPause = false;
    shadow->setScale(kRestScale);
}

void BallSprite::flyBack(const eng::Vec2& target, bool smash) {
    const eng::Vec2 b = getPosition();
    // Taken over the absolute x distance, as xOnLineBelow expects. From (100, 100) to (300, 500)
    // it is 400 / 200 = 2.
    const float slope = (target.y - b.y) / std::fabs(target.x - b.x);
    const float rise = smash ? 40.f : 80.f;
    // The bounce lies on the straight line to the target, a little short of it: with slope 2, a
    // rise of 80 puts it at (260, 420) for the target (300, 500), and a smash with 40 puts it at
    // (280, 460).
    const eng::Vec2 first(xOnLineBelow(b, target, rise, slope), target.y - rise);
    // The flag stands for a flight towards the player, so it goes off as soon as the ball is sent
    // back.
    IsFlying = false;
    IsStop = false;
    IsFast = false;
    IsCurve = false;

    std::vector<eng::FiniteTimeAction*> steps;
    if (smash) {
        // A smash reaches its bounce in 0.35 seconds instead of 0.5 and then runs on to 200 above
        // the target, where a plain return stops on the target itself. These durations do not
        // depend on speed().
        steps = {jump(0.35f, first), soundStep(), jump(0.4f, target + eng::Vec2(0.f, 200.f), 25.f)};
    } else {
        steps = {jump(0.5f, first), soundStep(), jump(0.3f, target, 25.f)};
    }
    if (IsInDemonMode || IsInFakeMode) steps.push_back(soundStep());
    runAction(sequence(steps));
    // Runs beside the path and lasts longer than it: the path takes 0.75 or 0.8 seconds, the
    // shrink to the resting size a full second.
    runAction(eng::ScaleTo::create(1.f, kRestScale));
}

// --- flight building blocks --------------------------------------------------------------------

const eng::Vec2& BallSprite::beginFlight(int index) {
    setIsFlying(true);
    const eng::Vec2& landing = point(index);
    setDestinationPoint(landing);
    return landing;
}

void BallSprite::report(float moveLineDuration, const eng::Vec2& landing, Report order) {
    // The delegate is called at once, at launch and not at landing, and may reset the ball from
    // inside the call. Code that runs after a report must therefore not assume that the ball is
    // still in flight.
    if (!delegate) return;
    // The layer gets the same two calls in either order; the flight chooses which comes first, so
    // keep the order when changing one. The start height is read at the moment of the call.
    if (order == Report::MoveLineFirst) {
        delegate->moveLineAfterFly(moveLineDuration, getPositionY(), landing.y);
        delegate->ballAfterFly(landing);
    } else {
        delegate->ballAfterFly(landing);
        delegate->moveLineAfterFly(moveLineDuration, getPositionY(), landing.y);
    }
}

// One ball height below the visible bottom, so that the ball is out of sight when the exit leg
// ends.
float BallSprite::exitY() const { return VisibleRect::bottom().y - getBoundingBox().size.height; }

eng::FiniteTimeAction* BallSprite::exitLeg(int index, float duration, float y, int side) const {
    const eng::Vec2& from = point(index);
    // Moves 100 sideways from the landing point. With the 640 wide example, point 0 at x 40 leaves
    // towards -60 and point 4 at 580 towards 680.
    return jump(duration, eng::Vec2(from.x + static_cast<float>(side) * kExitSideStep, y));
}

eng::FiniteTimeAction* BallSprite::exitLeg(int index, float duration, float y) const {
    return exitLeg(index, duration, y, sideOf(index));
}

eng::FiniteTimeAction* BallSprite::soundStep() {
    return eng::CallFunc::create([this] { playSoundBound(); });
}

// Runs beside the path instead of inside it, which lets a bounce sound in the middle of a single
// two-hop jump.
void BallSprite::soundAt(float delay) { runAction(eng::Sequence::create(eng::DelayTime::create(delay), soundStep())); }

// --- single-ball flights -----------------------------------------------------------------------

void BallSprite::fly() {
    // Every duration in the flight is multiplied by this, so a larger value makes a slower ball.
    const float s = speed();
    const int index = presetOr(drawArc(5));
    // Stored even when it was drawn, so a second flight without a reset lands on the same point.
    setCurrentPositionIndex(index);
    const eng::Vec2& landing = beginFlight(index);
    // The first hop comes down halfway to the landing point, 10 left and 10 below, and the second
    // on the point itself, s seconds after launch.
    const eng::Vec2 m = midpoint(getPosition(), landing, 2.f) - eng::Vec2(10.f, 10.f);
    runAction(sequence({jump(s / 2.f, m), jump(s / 2.f, landing), exitLeg(index, 0.5f * s, exitY())}));
    soundAt(0.5f * s);
    runAction(eng::ScaleTo::create(s, 1.f));
    // The sweep is given three quarters of the time to landing: with s = 1 the ball lands after 1
    // second and the sweep lasts 0.75.
    report((0.5f + 0.5f) * s * 0.75f, landing, Report::MoveLineFirst);
}

void BallSprite::flyFast() {
    const float s = speed();
    setIsFast(true);
    // Only a speed factor of exactly 1 gets the high arc; any other value uses the default height.
    const float h = s == 1.f ? 100.f : kJumpHeight;
    // Draws from 1 to 3, so without a preset a fast ball keeps off the two outer points.
    const int index = presetOr(1 + drawArc(3));
    setCurrentPositionIndex(index);
    const eng::Vec2& landing = beginFlight(index);
    const eng::Vec2 m = midpoint(getPosition(), landing, 2.f) - eng::Vec2(10.f, 10.f);
    const eng::Vec2& from = point(index);
    const eng::Vec2 out(from.x + static_cast<float>(sideOf(index)) * kExitSideStep, exitY());
    runAction(sequence({jump(s / 2.f, m, h), jump(0.35f * s, landing, h), jump(0.3f * s, out, h)}));
    soundAt(0.35f * s);
    runAction(eng::ScaleTo::create(1.15f * s, 1.f));
    report((0.5f + 0.35f) * s * 0.75f, landing, Report::BallAfterFlyFirst);
}

void BallSprite::flyFast(float t) {
    // Works like the version without a parameter, but t takes the place of speed() and one two-hop
    // jump replaces the two separate hops. Its middle bounce falls at 0.35t, which is when the
    // sound plays.
    setIsFast(true);
    const float h = t == 1.f ? 100.f : kJumpHeight;
    const int index = presetOr(1 + drawArc(3));
    setCurrentPositionIndex(index);
    const eng::Vec2& landing = beginFlight(index);
    const eng::Vec2 out(landing.x + static_cast<float>(sideOf(index)) * kExitSideStep, exitY());
    runAction(sequence({jump(0.7f * t, landing, h, 2), jump(0.3f * t, out, h)}));
    soundAt(0.35f * t);
    runAction(eng::ScaleTo::create(t, 1.f));
    report((0.7f * t + 0.7f * t) * 0.75f, landing, Report::BallAfterFlyFirst);
}

void BallSprite::flyCurve() {
    const float s = speed();
    setIsCurve(true);
    const int index = presetOr(coinArc(2, 0));
    setCurrentPositionIndex(index);
    const eng::Vec2& landing = beginFlight(index);
    const eng::Vec2 pos = getPosition();
    // The first control point is the ball itself, so the curve sets off straight towards this
    // second one, level with the leftmost landing point. With the ball at 800 and the hit line at
    // 200, the height is 800 + |320 - 800| / 3 = 960, above the ball.
    const eng::Vec2 c2(point(0).x, pos.y + std::fabs(point(2).y + 120.f - pos.y) / 3.f);
    // Bounces 50 above point 1 and then lands on its neighbour 0 or 2, so the bounce alone does
    // not settle the landing.
    const eng::Vec2 end(point(1).x, point(1).y + 50.f);
    runAction(sequence({bezier(0.6f * s, pos, c2, end), soundStep(), jump(0.6f * s, landing),
                        exitLeg(index, 0.5f * s, exitY())}));
    runAction(eng::ScaleTo::create(1.7f * s, 1.f));
    report((0.6f + 0.6f) * s * 0.75f, landing, Report::MoveLineFirst);
}

void BallSprite::flySlider() {
    const float s = speed();
    setIsCurve(true);
    // The mirror image of flyCurve: it swings out to point 4, bounces over 3 and lands on 2 or 4.
    // The drawn index is not stored, so the next flight draws afresh unless a preset was there
    // before.
    const int index = presetOr(coinArc(4, 2));
    const eng::Vec2& landing = beginFlight(index);
    const eng::Vec2 pos = getPosition();
    const eng::Vec2 c2(point(4).x, pos.y + std::fabs(point(2).y + 120.f - pos.y) / 3.f);
    const eng::Vec2 end(point(3).x, point(3).y + 50.f);
    runAction(sequence({bezier(0.55f * s, pos, c2, end), soundStep(), jump(0.6f * s, landing),
                        exitLeg(index, 0.5f * s, exitY())}));
    runAction(eng::ScaleTo::create(1.65f * s, 1.f));
    report((0.6f + 0.55f) * s * 0.75f, landing, Report::MoveLineFirst);
}

void BallSprite::flySpin() {
    const float s = speed();
    const int k = coinArc(3, 1);
    // The landing mirrors the bounce: over 1 it lands on 3, over 3 on 1. A preset index is not
    // consulted.
    const int index = 4 - k;
    const eng::Vec2& landing = beginFlight(index);
    runAction(sequence({jump(s / 2.f, point(k) + eng::Vec2(0.f, 75.f)), soundStep(), jump(s / 2.f, landing),
                        exitLeg(index, 0.5f * s, exitY())}));
    runAction(eng::ScaleTo::create(s, 1.f));
    report((0.5f + 0.5f) * s * 0.75f, landing, Report::MoveLineFirst);
}

void BallSprite::flyZigZag() {
    const float s = speed();
    const int index = coinArc(4, 0);
    const eng::Vec2& landing = beginFlight(index);
    std::vector<eng::Vec2> points{eng::Vec2(0.f, 0.f)};
    // Offsets from the ball's position. The loop gives (-40, 0), (40, -20), (-40, -40), (40, -60)
    // and (-40, -80), and the line after it adds (40, -100), so the ball swings from side to side
    // while it drops.
    for (int n = 0; n >= -80; n -= 20) points.emplace_back(n % 40 == 0 ? -40.f : 40.f, static_cast<float>(n));
    points.emplace_back(-points.back().x, points.back().y - 20.f);
    runAction(sequence({eng::CardinalSplineBy::create(s, points, 0.f), jump(0.6f * s, landing, kJumpHeight, 2),
                        exitLeg(index, 0.5f * s, exitY())}));
    // The spline takes s and the two-hop jump 0.6s, so its middle bounce comes at s + 0.3s.
    soundAt(1.3f * s);
    runAction(eng::ScaleTo::create(2.1f * s, 1.f));
    report((s + 0.6f * s) * 0.75f, landing, Report::MoveLineFirst);
}

void BallSprite::flyNumber7(const eng::Vec2& enemyPos) {
    const float s = speed();
    const int k = coinArc(3, 1);
    // A drop on the left lane ends at the right corner and the other way round, so the glide
    // crosses the court.
    const int index = k == 1 ? 4 : 0;
    const eng::Vec2& landing = beginFlight(index);
    const eng::Vec2 top(point(k).x, enemyPos.y - 50.f);
    // top and landing have different x values, since lane 1 is paired with corner 4 and lane 3
    // with corner 0. The division is therefore by a real distance.
    const float slope = std::fabs(top.y - landing.y) / std::fabs(top.x - landing.x);
    // The glide follows the line from the top to the landing point and stops on it 75 above the
    // hit line; the last hop covers the rest.
    const eng::Vec2 glide(xOnLineBelow(top, landing, 75.f, slope), landing.y + 75.f);
    runAction(sequence({eng::EaseExponentialIn::create(eng::MoveTo::create(0.45f * s, top)),
                        jump(0.3f * s, glide, 0.f), jump(0.4f * s, landing), exitLeg(index, 0.5f * s, exitY())}));
    soundAt(0.7f * s);
    runAction(eng::ScaleTo::create(0.75f * s, 1.f));
    report((0.45f + 0.3f + 0.4f) * s * 0.75f, landing, Report::MoveLineFirst);
}

void BallSprite::flyPause(const eng::Vec2&) {
    const float s = speed();
    const int bounce = 1 + drawArc(3);
    int index = 2;
    // The ranges keep the landing within two places of the bounce: over 1 it is 0 to 3, over 2 any
    // point, over 3 it is 1 to 4.
    if (bounce == 1) {
        index = static_cast<int>(eng::sys::arc4random() & 3u);
    } else if (bounce == 2) {
        index = drawArc(5);
    } else {
        index = 1 + static_cast<int>(eng::sys::arc4random() & 3u);
    }
    const eng::Vec2& landing = beginFlight(index);
    // The pause flag is on exactly between the two callbacks around the delay, so the three steps
    // belong together. Including the hold, the ball lands after 1.5s.
    runAction(sequence({jump(0.5f * s, point(bounce) + eng::Vec2(0.f, 75.f)), soundStep(),
                        eng::CallFunc::create([this] { ballHitTable(); }), eng::DelayTime::create(0.5f * s),
                        eng::CallFunc::create([this] { ballAfterHitTable(); }), jump(0.5f * s, landing),
                        exitLeg(index, 0.5f * s, exitY())}));
    soundAt(0.5f * s);
    runAction(stopAndGrow(0.5f * s, s, 0.5f * s));
    report((0.5f + 0.5f + 0.5f) * s * 0.75f, landing, Report::MoveLineFirst);
}

void BallSprite::flyN(const eng::Vec2& enemyPos) {
    const float s = speed();
    const int k = coinArc(3, 1);
    // Bounces over one inner lane, climbs back to just under the opponent's height over the
    // opposite lane, and then drops down that lane to its point.
    const int c = 4 - k;
    const eng::Vec2& landing = beginFlight(c);
    runAction(sequence({jump(s / 2.f, point(k) + eng::Vec2(0.f, 80.f)), soundStep(),
                        eng::MoveTo::create(0.3f * s, eng::Vec2(point(c).x, enemyPos.y - 50.f)),
                        jump(0.3f * s, point(c) + eng::Vec2(0.f, 75.f), 0.f), jump(0.5f * s, landing), soundStep(),
                        exitLeg(c, 0.5f * s, exitY())}));
    // The end of the straight drop: 0.5s + 0.3s + 0.3s.
    soundAt(1.1f * s);
    // Follows the path: the ball is smallest when it is back up at 0.8s and at full size on
    // landing at 1.6s.
    runAction(eng::Sequence::create(eng::ScaleTo::create(0.5f * s, 0.9f), eng::ScaleTo::create(0.3f * s, 0.5f),
                                    eng::ScaleTo::create(0.8f * s, 1.f)));
    report((0.3f + 0.5f + 0.3f + 0.5f) * s * 0.75f, landing, Report::MoveLineFirst);
}

void BallSprite::flyZoomIn() {
    const float s = speed();
    const int index = drawArc(5);
    // The landing is drawn without looking at a preset, but it is stored and so becomes the preset
    // of the next flight that reads one.
    setCurrentPositionIndex(index);
    const eng::Vec2& landing = beginFlight(index);
    const eng::Vec2 centre = point(2);
    runAction(sequence({eng::MoveTo::create(0.5f * s, eng::Vec2(centre.x, getPositionY() - 30.f)),
                        eng::EaseExponentialIn::create(eng::MoveTo::create(0.5f * s, centre + eng::Vec2(0.f, 75.f))),
                        soundStep(), jump(0.5f * s, landing), exitLeg(index, 0.5f * s, exitY())}));
    // The ball swells to four times its size while it moves over the centre, shrinks to 0.8 as it
    // dives to the table, and regains full size during the last two legs.
    runAction(eng::Sequence::create(eng::ScaleTo::create(0.5f * s, 4.f), eng::ScaleTo::create(0.5f * s, 0.8f),
                                    eng::ScaleTo::create(s, 1.f)));
    report((0.5f + 0.5f + 0.5f) * s * 0.5f, landing, Report::MoveLineFirst);
}

void BallSprite::flySpiral() {
    const float s = speed();
    const int index = coinLrand(4, 0);
    const eng::Vec2& landing = beginFlight(index);
    const eng::Vec2 pos = getPosition();
    // The spiral turns around the point halfway between ball and player, so the player's position
    // must be up to date before launch.
    const eng::Vec2 centre = midpoint(pos, PlayerPosition, 2.f);
    float r = (pos.y - PlayerPosition.y) * 0.4f;
    constexpr float kDegToRad = 3.14159265358979f / 180.f;
    std::vector<eng::Vec2> points;
    points.reserve(130);
    // 130 points 10 degrees apart make about 3.6 turns. Sine drives x and cosine y, so the first
    // point is straight above the centre and the turn is clockwise. With the ball 500 above the
    // player, the radius starts at 200.
    for (int i = 0; i < 130; ++i) {
        const float a = static_cast<float>(i * 10) * kDegToRad;
        points.emplace_back(centre.x + std::sin(a) * r, centre.y + std::cos(a) * r);
        // Takes off 1/144 of the current radius at each step, so it shrinks to about 0.41 of its
        // first value and does not reach zero.
        r -= r / 144.f;
    }
    // Brings the ball to the first spiral point before the spline starts there; this move takes a
    // fixed quarter second whatever the speed.
    runAction(sequence({eng::MoveTo::create(0.25f, points.front()), eng::CardinalSplineTo::create(2.f * s, points, 0.f),
                        jump(s, landing, kJumpHeight, 2), exitLeg(index, 0.5f * s, exitY())}));
    soundAt(2.5f * s);
    runAction(eng::ScaleTo::create(2.f * s, 1.f));
    report(2.f * s * 0.5f, landing, Report::MoveLineFirst);
}

void BallSprite::flyBackSpin() {
    const float s = speed();
    const int k = coinLrand(3, 1);
    const int index = drawLrand(5);
    const eng::Vec2& landing = beginFlight(index);
    // A high lob of 300 onto an inner lane, then a short hop to any of the five points, with no
    // tie between lane and landing.
    runAction(sequence({jump(s, point(k) + eng::Vec2(0.f, 75.f), 300.f), soundStep(), jump(0.5f * s, landing),
                        exitLeg(index, 0.5f * s, exitY())}));
    runAction(stopAndGrow(0.5f * s, 0.5f, 0.5f * s));
    report((s + 0.5f * s) * 0.6f, landing, Report::MoveLineFirst);
}

void BallSprite::flyHalfSpiral() {
    const float s = speed();
    // d is the side of the swing: 1 goes right and ends on the left point 0, -1 goes left and ends
    // on the right point 4.
    const float d = static_cast<float>(coinLrand(1, -1));
    const int index = d > 0.f ? 0 : 4;
    const eng::Vec2& landing = beginFlight(index);
    const float c = VisibleRect::getVisibleRect().size.width / 4.f;
    const float x = getPositionX();
    const eng::Vec2 q = PlayerPosition;
    // The first curve dips and comes back up a quarter of the width to the side. The second starts
    // with a control point straight above that end, in the direction the ball is already moving,
    // so the two join without a kink; keep c the same in both.
    runAction(sequence({bezier(0.5f * s, eng::Vec2(x, q.y + 100.f), eng::Vec2(x + d * c, q.y + 100.f - c),
                               eng::Vec2(x + d * c, q.y + 100.f)),
                        bezier(0.5f * s, eng::Vec2(x + d * c, q.y + 100.f + c), eng::Vec2(x, q.y + 100.f),
                               eng::Vec2(q.x - 50.f * d, q.y + 50.f)),
                        soundStep(), jump(0.5f * s, landing), exitLeg(index, 0.5f * s, exitY())}));
    runAction(eng::ScaleTo::create(2.f * s, 1.f));
    report((0.5f + 0.5f) * s * 0.75f, landing, Report::MoveLineFirst);
}

void BallSprite::flyBlink() {
    fly();
    blinkIfStillFlying();
}

// A layer that reset the ball from a flight report must not see it blink back into view.
void BallSprite::blinkIfStillFlying() {
    // The report inside the flight runs before this, and reset clears the flag, so a ball put away
    // there is left alone.
    if (!IsFlying) return;
    runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::Blink::create(0.5f, 1)));
}

// --- fixed-duration flights --------------------------------------------------------------------

void BallSprite::flyForEndless() {
    const int index = presetOr(drawArc(5));
    setCurrentPositionIndex(index);
    const eng::Vec2& landing = beginFlight(index);
    runAction(sequence({jump(1.f, landing, kJumpHeight, 2), exitLeg(index, 0.5f, exitY())}));
    soundAt(0.5f);
    runAction(eng::ScaleTo::create(1.f, 1.f));
    // Gives the sweep a full second, which is the landing time itself, unlike the three quarters
    // used in fly.
    report((1.f + 1.f) * 0.5f, landing, Report::MoveLineFirst);
}

void BallSprite::flyBlinkForEndless() {
    flyForEndless();
    blinkIfStillFlying();
}

// One path for both bending balls: farPoint is the outer side the curve swings to, nearPoint the
// lane it bounces over, 120 above the hit line. Curve passes 0 and 1, slider 4 and 3, and index
// should be a neighbour of nearPoint.
void BallSprite::curveFixed(int index, int farPoint, int nearPoint) {
    setIsCurve(true);
    const eng::Vec2& landing = beginFlight(index);
    const eng::Vec2 pos = getPosition();
    const eng::Vec2 c2(point(farPoint).x, pos.y + std::fabs(point(2).y + 120.f - pos.y) / 3.f);
    const eng::Vec2 end(point(nearPoint).x, point(nearPoint).y + 120.f);
    runAction(sequence({bezier(0.5f, pos, c2, end), soundStep(), jump(0.6f, landing), exitLeg(index, 0.5f, exitY())}));
    runAction(eng::ScaleTo::create(1.6f, 1.f));
    report((0.5f + 0.6f) * 0.75f, landing, Report::MoveLineFirst);
}

void BallSprite::flyCurveForEndless() {
    const int index = presetOr(coinArc(2, 0));
    setCurrentPositionIndex(index);
    curveFixed(index, 0, 1);
}

// Unlike the curve above, this does not store the drawn index.
void BallSprite::flySliderForEndless() { curveFixed(presetOr(coinArc(4, 2)), 4, 3); }

void BallSprite::flySpinForEndless() {
    const int a = coinArc(3, 1);
    const int index = 4 - a;
    const eng::Vec2& landing = beginFlight(index);
    // The bounce lies 150 above the hit line, twice as high as in flySpin.
    runAction(sequence({jump(0.5f, point(a) + eng::Vec2(0.f, 150.f)), soundStep(), jump(0.5f, landing),
                        exitLeg(index, 0.5f, exitY())}));
    runAction(eng::ScaleTo::create(1.f, 1.f));
    report((0.5f + 0.5f) * 0.75f, landing, Report::MoveLineFirst);
}

void BallSprite::flyZigZagForEndless() {
    const int index = coinArc(4, 0);
    const eng::Vec2& landing = beginFlight(index);
    // The same side-to-side swing as flyZigZag, written out, but without its last point, so the
    // spline ends 40 left of and 80 below the start.
    const std::vector<eng::Vec2> points{{0.f, 0.f},    {-40.f, 0.f},   {40.f, -20.f},
                                        {-40.f, -40.f}, {40.f, -60.f}, {-40.f, -80.f}};
    runAction(sequence({eng::CardinalSplineBy::create(1.f, points, 0.f), jump(0.6f, landing, kJumpHeight, 2),
                        exitLeg(index, 0.5f, exitY())}));
    soundAt(1.3f);
    runAction(eng::ScaleTo::create(2.1f, 1.f));
    report((1.f + 0.6f) * 0.75f, landing, Report::MoveLineFirst);
}

void BallSprite::flyNumber7ForEndless(const eng::Vec2& enemyPos) {
    const int a = coinArc(3, 1);
    const int index = a == 1 ? 4 : 0;
    const eng::Vec2& landing = beginFlight(index);
    const eng::Vec2 top(point(a).x, enemyPos.y - 50.f);
    const float slope = std::fabs(top.y - landing.y) / std::fabs(top.x - landing.x);
    // Stops 100 above the hit line: from (200, 700) to (600, 200) the slope is 1.25, the shift 80
    // and the glide point (520, 300).
    const eng::Vec2 glide(xOnLineBelow(top, landing, 100.f, slope), landing.y + 100.f);
    runAction(sequence({eng::EaseExponentialIn::create(eng::MoveTo::create(0.5f, top)), jump(0.2f, glide, 0.f),
                        jump(0.5f, landing), exitLeg(index, 0.5f, exitY())}));
    soundAt(0.7f);
    runAction(eng::ScaleTo::create(0.7f, 1.f));
    report((0.5f + 0.2f + 0.5f) * 0.75f, landing, Report::MoveLineFirst);
}

void BallSprite::flyPauseForEndless(const eng::Vec2&) {
    // The same bounce and landing ranges as flyPause, so the landing stays within two places of
    // the bounce.
    const int bounce = 1 + drawArc(3);
    int index = 2;
    if (bounce == 1) {
        index = static_cast<int>(eng::sys::arc4random() & 3u);
    } else if (bounce == 2) {
        index = drawArc(5);
    } else {
        index = 1 + static_cast<int>(eng::sys::arc4random() & 3u);
    }
    const eng::Vec2& landing = beginFlight(index);
    runAction(sequence({jump(0.5f, point(bounce) + eng::Vec2(0.f, 150.f)), soundStep(),
                        eng::CallFunc::create([this] { ballHitTable(); }), eng::DelayTime::create(0.5f),
                        eng::CallFunc::create([this] { ballAfterHitTable(); }), jump(0.5f, landing),
                        exitLeg(index, 0.5f, exitY())}));
    soundAt(0.5f);
    runAction(stopAndGrow(0.5f, 1.f, 0.5f));
    report((0.5f + 0.5f + 0.5f) * 0.75f, landing, Report::MoveLineFirst);
}

void BallSprite::flyNForEndless(const eng::Vec2& enemyPos) {
    const int a = coinArc(3, 1);
    const int index = 4 - a;
    const eng::Vec2& landing = beginFlight(index);
    runAction(sequence({jump(0.5f, point(a) + eng::Vec2(0.f, 80.f)), soundStep(),
                        eng::MoveTo::create(0.3f, eng::Vec2(landing.x, enemyPos.y - 50.f)),
                        jump(0.3f, landing + eng::Vec2(0.f, 100.f), 0.f), jump(0.5f, landing), soundStep(),
                        exitLeg(index, 0.5f, exitY())}));
    // The drop ends after 0.5 + 0.3 + 0.3 seconds; the second sound, on the landing, is a step of
    // the sequence itself.
    soundAt(1.1f);
    runAction(eng::Sequence::create(eng::ScaleTo::create(0.5f, 0.9f), eng::ScaleTo::create(0.3f, 0.5f),
                                    eng::ScaleTo::create(0.8f, 1.f)));
    report((0.3f + 0.5f + 0.3f + 0.5f) * 0.75f, landing, Report::MoveLineFirst);
}

void BallSprite::flyZoomInForEndless() {
    const int index = drawArc(5);
    setCurrentPositionIndex(index);
    const eng::Vec2& landing = beginFlight(index);
    const eng::Vec2 centre = point(2);
    runAction(sequence({eng::MoveTo::create(0.5f, eng::Vec2(centre.x, getPositionY() - 30.f)),
                        eng::EaseExponentialIn::create(eng::MoveTo::create(0.4f, centre + eng::Vec2(0.f, 100.f))),
                        soundStep(), jump(0.5f, landing), exitLeg(index, 0.5f, exitY())}));
    runAction(eng::Sequence::create(eng::ScaleTo::create(0.5f, 4.f), eng::ScaleTo::create(0.4f, 0.8f),
                                    eng::ScaleTo::create(1.f, 1.f)));
    report((0.5f + 0.4f + 0.5f) * 0.5f, landing, Report::MoveLineFirst);
}

void BallSprite::flySpiralForEndless() {
    const int index = coinLrand(4, 0);
    const eng::Vec2& landing = beginFlight(index);
    const eng::Vec2 pos = getPosition();
    const eng::Vec2 centre = midpoint(pos, PlayerPosition, 2.f);
    float r = (pos.y - PlayerPosition.y) / 3.f;
    constexpr float kDegToRad = 3.14159265358979f / 180.f;
    std::vector<eng::Vec2> points;
    points.reserve(144);
    // 144 points 10 degrees apart make just under four turns, while the radius shrinks to about
    // 0.37 of its first value.
    for (int i = 0; i < 144; ++i) {
        const float a = static_cast<float>(i * 10) * kDegToRad;
        points.emplace_back(centre.x + std::sin(a) * r, centre.y + std::cos(a) * r);
        r -= r / 144.f;
    }
    runAction(sequence({eng::CardinalSplineTo::create(2.f, points, 0.f), jump(1.f, landing, kJumpHeight, 2),
                        exitLeg(index, 0.5f, exitY())}));
    // The two-second spline is followed by a one-second jump of two hops, whose middle bounce
    // comes half a second in.
    soundAt(2.5f);
    runAction(eng::ScaleTo::create(3.5f, 1.f));
    report(2.f * 0.5f, landing, Report::MoveLineFirst);
}

void BallSprite::flyBackSpinForEndless() {
    const int lob = coinLrand(3, 1);
    const int index = drawLrand(5);
    const eng::Vec2& landing = beginFlight(index);
    runAction(sequence({jump(1.f, point(lob) + eng::Vec2(0.f, 150.f), 300.f), soundStep(), jump(0.5f, landing),
                        exitLeg(index, 0.5f, exitY())}));
    runAction(stopAndGrow(0.5f, 0.5f, 0.5f));
    report((1.f + 0.5f) * 0.6f, landing, Report::MoveLineFirst);
}

void BallSprite::flyHalfSpiralForEndless() {
    const float d = static_cast<float>(coinLrand(1, -1));
    const int index = d > 0.f ? 0 : 4;
    const eng::Vec2& landing = beginFlight(index);
    const float c = VisibleRect::getVisibleRect().size.width / 4.f;
    const float x = getPositionX();
    const eng::Vec2 q = PlayerPosition;
    // The height at which both curves meet, 100 above the player.
    const float top = q.y + 100.f;
    runAction(sequence({bezier(0.3f, eng::Vec2(x, top), eng::Vec2(x + d * c, top - c), eng::Vec2(x + d * c, top)),
                        bezier(0.3f, eng::Vec2(x + d * c, top + c), eng::Vec2(x, top),
                               eng::Vec2(q.x - 50.f * d, q.y + 50.f)),
                        soundStep(), jump(0.5f, landing), exitLeg(index, 0.5f, exitY())}));
    runAction(eng::ScaleTo::create(1.6f, 1.f));
    report((0.3f + 0.3f) * 0.75f, landing, Report::MoveLineFirst);
}

// --- splits ------------------------------------------------------------------------------------

int BallSprite::usableFakes(const FakeBalls& fakes, int wanted, const char* split) {
    const int have = static_cast<int>(fakes.size());
    if (wanted > have) {
        eng::log("BallSprite::%s: %d fake balls asked for, %d given", split, wanted, have);
        return have;
    }
    return wanted < 0 ? 0 : wanted;
}

BallSprite* BallSprite::takeFake(const FakeBalls& fakes, int i, const char* split) {
    if (i < 0 || static_cast<std::size_t>(i) >= fakes.size()) {
        eng::log("BallSprite::%s: no fake ball %d", split, i);
        return nullptr;
    }
    BallSprite* fake = fakes.at(static_cast<std::size_t>(i));
    // Shows the fake and stops what it was doing, but does not reset it: position, scale and flags
    // stay as they were, and each split places the fake itself where it needs to.
    fake->setVisible(true);
    fake->stopAllActions();
    return fake;
}

int BallSprite::fakeLanding(int i) const {
    // The order names three points; a fourth fake comes down on point 4, later ones likewise.
    if (i >= 0 && i < static_cast<int>(landingOrder.size())) return landingOrder[static_cast<std::size_t>(i)];
    return 4;
}

void BallSprite::shuffleFirstTwo() {
    // Leaves the third entry alone, so the real ball's point in a three-way split is whatever the
    // last shuffleAll left there, or 4 if none has run.
    if (eng::sys::arc4random() & 1u) std::swap(landingOrder[0], landingOrder[1]);
}

void BallSprite::shuffleAll() {
    // Swaps each entry with one at or before it, so every order can come up. The list must not be
    // empty, as size() - 1 would wrap around; init fills it with three.
    for (std::size_t i = landingOrder.size() - 1; i > 0; --i) {
        const std::size_t j = eng::sys::arc4random() % (i + 1);
        std::swap(landingOrder[i], landingOrder[j]);
    }
}

void BallSprite::splitThreeWay(const FakeBalls& fakes, int n, const eng::Vec2* start, bool ownFactors,
                               bool fixedTiming) {
    eng::log("Fake balls : %d", n);
    int index = 0;
    // With n above 2 the balls spread over points 0, 2 and 4. Otherwise the real ball takes 1 or 3
    // and the fakes the mirrored point, 4 - index.
    if (n > 2) {
        shuffleFirstTwo();
        index = landingOrder[2];
    } else {
        index = coinArc(3, 1);
    }
    const float s = speed();
    // Stretches or shortens the real ball's flight by up to a quarter: with s = 1 and r = 1.2 it
    // lands after 1.2 seconds.
    const float r = fixedTiming ? 1.f : RandomHelper::getRandomFloat(0.75f, 1.25f);
    const eng::Vec2& landing = beginFlight(index);
    const float y = exitY();
    if (fixedTiming) {
        runAction(sequence({jump(1.f, landing, kJumpHeight, 2), exitLeg(index, 0.5f, y)}));
        soundAt(0.5f);
        runAction(eng::ScaleTo::create(1.f, 1.f));
        report((1.f + 1.f) * 0.75f, landing, Report::BallAfterFlyFirst);
    } else {
        const eng::Vec2 m = midpoint(getPosition(), landing, 2.f) - eng::Vec2(10.f, 10.f);
        runAction(sequence({jump(s * r / 2.f, m), jump(s * r / 2.f, landing), exitLeg(index, 0.5f * s, y)}));
        soundAt(0.5f * s);
        runAction(eng::ScaleTo::create(s * r, 1.f));
        report((s * r / 2.f + s * r / 2.f) * 0.75f, landing, Report::BallAfterFlyFirst);
    }

    const char* name = ownFactors ? "flySeperate" : "flySeperateNormal";
    for (int i = 0; i < 2; ++i) {
        BallSprite* fake = takeFake(fakes, i, name);
        // Having fewer than two fakes is allowed here, so the missing one ends the loop; n chooses
        // the points, not how many fakes fly.
        if (!fake) break;
        // Without a start position the fakes take off from wherever they stand.
        if (start) fake->setPosition(*start);
        const int fi = n > 2 ? landingOrder[static_cast<std::size_t>(i)] : 4 - index;
        // With ownFactors each fake gets its own random pace, so the balls arrive apart; otherwise
        // the fakes share the real ball's factor. Fixed timing ignores both.
        const float first = fixedTiming ? 1.f : s * (ownFactors ? RandomHelper::getRandomFloat(0.75f, 1.25f) : r);
        const float out = fixedTiming ? 0.5f : 0.5f * s;
        // The fake puts itself away once it has left the screen. The callback holds its own copy
        // of the pointer because the loop variable is gone by then. The other splits have no such
        // step, so there the owner has to reset the fakes.
        fake->runAction(sequence({jump(first, point(fi), kJumpHeight, 2), exitLeg(fi, out, y),
                                  eng::CallFunc::create([fake] { fake->reset(); })}));
        fake->runAction(eng::ScaleTo::create(fixedTiming ? 1.f : s, 1.f));
    }
}

void BallSprite::flySeperate(const FakeBalls& fakes, int n, const eng::Vec2& start) {
    splitThreeWay(fakes, n, &start, true, false);
}

// Keeps the fakes where they stand and uses fixed durations; with those, the ownFactors argument
// only decides the name in the log.
void BallSprite::flySeperate(const FakeBalls& fakes, int n) { splitThreeWay(fakes, n, nullptr, true, true); }

void BallSprite::flySeperateNormal(const FakeBalls& fakes, int n, const eng::Vec2& start) {
    splitThreeWay(fakes, n, &start, false, false);
}

void BallSprite::flyPauseSeperate(const FakeBalls& fakes, int count) {
    const float s = speed();
    shuffleAll();
    const int index = landingOrder[2];
    const eng::Vec2& landing = beginFlight(index);
    // Real ball and fakes all come down over this same spot and part only after the hold.
    const eng::Vec2 over = point(2) + eng::Vec2(0.f, 50.f);
    const float r = RandomHelper::getRandomFloat(0.5f, 0.75f);
    const float y = exitY();
    runAction(sequence({jump(s * r, over), soundStep(), eng::CallFunc::create([this] { ballHitTable(); }),
                        eng::DelayTime::create(0.5f * s), soundStep(), jump(s * r, landing),
                        exitLeg(index, s * r, y)}));
    runAction(stopAndGrow(s * r, 0.5f * s, s * r));
    // The two reports are split here: the sweep is announced before the fakes start, the landing
    // only after all of them have been launched.
    if (delegate) delegate->moveLineAfterFly((s * r + s * r) * 0.75f, getPositionY(), landing.y);

    const int used = usableFakes(fakes, count, "flyPauseSeperate");
    for (int i = 0; i < used; ++i) {
        BallSprite* fake = takeFake(fakes, i, "flyPauseSeperate");
        // Read after the first report, so if the delegate moves the ball in that call, the fakes
        // start from the new place.
        fake->setPosition(getPosition());
        const int fi = fakeLanding(i);
        const float ri = RandomHelper::getRandomFloat(0.5f, 0.75f);
        fake->runAction(sequence({jump(s * ri, over), eng::DelayTime::create(0.5f * s),
                                  eng::CallFunc::create([fake] { fake->ballAfterHitTable(); }),
                                  jump(s * ri, point(fi)), exitLeg(fi, s * ri, y)}));
        fake->runAction(stopAndGrow(s * ri, 0.5f * s, s * ri));
    }
    if (delegate) delegate->ballAfterFly(landing);
}

void BallSprite::flyZigZagSeperate(const FakeBalls& fakes, int count) {
    const long a = eng::sys::lrand48();
    const int corner = coinArc(4, 0);
    // The delegate gets no report from this split, so the destination stored here is what tells
    // where the real ball lands.
    beginFlight(corner);
    const float mirror = (a % 2 == 0) ? -1.f : 1.f;
    auto spline = [](float sign) {
        std::vector<eng::Vec2> points{eng::Vec2(0.f, 0.f)};
        // Each point is 60 to the side, and the sign flips the whole path, so real ball and fakes
        // weave in opposite directions.
        for (int n = 0; n >= -80; n -= 20) points.emplace_back(sign * (n % 40 == 0 ? -60.f : 60.f), static_cast<float>(n));
        return eng::CardinalSplineBy::create(1.f, points, 0.f);
    };
    const float y = exitY();
    auto launch = [&](BallSprite* ball, float sign, int landingIndex) {
        ball->runAction(sequence({spline(sign), jump(0.6f, point(landingIndex), kJumpHeight, 2),
                                  exitLeg(landingIndex, 0.5f, y)}));
        ball->soundAt(1.3f);
        ball->runAction(eng::ScaleTo::create(2.1f, 1.f));
    };
    launch(this, mirror, corner);
    const int used = usableFakes(fakes, count, "flyZigZagSeperate");
    for (int i = 0; i < used; ++i) {
        BallSprite* fake = takeFake(fakes, i, "flyZigZagSeperate");
        fake->setPosition(getPosition());
        // Every fake takes the same mirrored path to the opposite corner, so several fakes fly on
        // top of each other.
        launch(fake, -mirror, 4 - corner);
    }
}

void BallSprite::flyBackSpinSeperate(const FakeBalls& fakes, int count) {
    const bool odd = (eng::sys::lrand48() % 2) != 0;
    // Each side is a lob over an inner point and a landing on that half of the row.
    auto lob = [](bool right) { return right ? 3 : 1; };
    // The right side lands on 2 to 4 and the left on 0 to 2, so the centre point can come up on
    // both.
    auto landOn = [](bool right) { return right ? 2 + drawLrand(3) : drawLrand(3); };
    const int index = landOn(odd);
    beginFlight(index);
    const float y = exitY();
    auto legs = [&](int lobOver, int landingIndex, bool sound) {
        std::vector<eng::FiniteTimeAction*> steps{jump(0.8f, point(lobOver) + eng::Vec2(0.f, 150.f), 300.f)};
        if (sound) steps.push_back(soundStep());
        steps.push_back(jump(0.5f, point(landingIndex)));
        steps.push_back(exitLeg(landingIndex, 0.5f, y));
        return sequence(steps);
    };
    runAction(legs(lob(odd), index, true));
    runAction(eng::ScaleTo::create(1.8f, 1.f));
    const int used = usableFakes(fakes, count, "flyBackSpinSeperate");
    for (int i = 0; i < used; ++i) {
        BallSprite* fake = takeFake(fakes, i, "flyBackSpinSeperate");
        fake->setPosition(getPosition());
        // Fakes take the other side's lane, each with its own landing draw, and make no sound.
        fake->runAction(legs(lob(!odd), landOn(!odd), false));
        fake->runAction(eng::ScaleTo::create(1.8f, 1.f));
    }
}

void BallSprite::flySeperateFake5(const FakeBalls& fakes, int count) {
    shuffleAll();
    const int index = landingOrder[2];
    const eng::Vec2& landing = beginFlight(index);
    const eng::Vec2 above = point(2) + eng::Vec2(0.f, 200.f);
    const float y = exitY();
    // Long enough for the real ball to drop last. With four fakes it waits 1.5 seconds and falls
    // at 2.0, while the fakes fall at 1.2, 1.4, 1.6 and 1.8. It goes by the count asked for, not
    // by the fakes found.
    const float wait = static_cast<float>(count + 1) * 0.2f + 0.5f;
    runAction(sequence({jump(0.5f, above), eng::DelayTime::create(wait), jump(0.5f, landing), soundStep(),
                        exitLeg(index, 0.5f, y)}));
    runAction(stopAndGrow(0.5f, wait, 0.5f));
    const int used = usableFakes(fakes, count, "flySeperateFake5");
    for (int i = 0; i < used; ++i) {
        BallSprite* fake = takeFake(fakes, i, "flySeperateFake5");
        fake->setPosition(getPosition());
        // Gives the lanes 0, 1, 3 and 4 in turn, leaving out lane 2 where the real ball hangs;
        // later fakes share lane 4.
        const int lane = i < 2 ? i : std::min(i + 1, kLandingPointCount - 1);
        const int fi = fakeLanding(i);
        const float own = static_cast<float>(i) * 0.2f + 0.2f;
        fake->runAction(sequence({jump(0.5f, above), eng::MoveTo::create(0.5f, eng::Vec2(point(lane).x, above.y)),
                                  eng::DelayTime::create(own), jump(0.5f, point(fi)), fake->soundStep(),
                                  exitLeg(fi, 0.5f, y)}));
        fake->runAction(stopAndGrow(0.5f, own, 0.5f));
    }
}

void BallSprite::flySpinSeperate(const FakeBalls& fakes, int count) {
    const int corner = coinArc(4, 0);
    const int across = 4 - corner;
    const eng::Vec2 e = point(corner) + eng::Vec2(0.f, 70.f);
    const eng::Vec2 b = point(across) + eng::Vec2(0.f, 70.f);
    const eng::Vec2 f = point(2) + eng::Vec2(0.f, 150.f);
    shuffleAll();
    const int index = landingOrder[2];
    beginFlight(index);
    const float y = exitY();
    // All balls run the same path from one corner over the centre to the other and back to the
    // middle, and part only at the last jump. They land after 2 seconds, when the scaling also
    // reaches full size.
    auto legs = [&](BallSprite* ball, int landingIndex, int side, bool sound) {
        std::vector<eng::FiniteTimeAction*> steps{eng::MoveTo::create(0.5f, e),
                                                  bezier(0.5f, e, point(2) + eng::Vec2(0.f, 230.f), b), jump(0.5f, f)};
        if (sound) steps.push_back(ball->soundStep());
        steps.push_back(jump(0.5f, point(landingIndex)));
        steps.push_back(exitLeg(landingIndex, 0.5f, y, side));
        ball->runAction(sequence(steps));
        ball->runAction(eng::Sequence::create(eng::ScaleTo::create(0.5f, 0.9f), eng::ScaleTo::create(0.5f, 0.7f),
                                              eng::ScaleTo::create(1.f, 1.f)));
    };
    // The real ball leaves on the side the spin was heading for, whatever its landing point; a
    // fake leaves by its own landing side.
    legs(this, index, across == 4 ? 1 : -1, true);
    const int used = usableFakes(fakes, count, "flySpinSeperate");
    for (int i = 0; i < used; ++i) {
        BallSprite* fake = takeFake(fakes, i, "flySpinSeperate");
        fake->setPosition(getPosition());
        const int fi = fakeLanding(i);
        legs(fake, fi, sideOf(fi), false);
    }
}

void BallSprite::flySeperateTwice(const FakeBalls& fakes, int count) {
    const int lane = coinLrand(3, 1);
    // Each inner lane leads to the two points beside it: lane 1 to 0 or 2, lane 3 to 2 or 4.
    const int index = lane == 1 ? coinLrand(2, 0) : coinLrand(4, 2);
    beginFlight(index);
    const float y = exitY();
    auto legs = [&](BallSprite* ball, int via, int landingIndex) {
        ball->runAction(sequence({jump(0.5f, point(2) + eng::Vec2(0.f, 200.f)), jump(0.5f, point(via) + eng::Vec2(0.f, 150.f)),
                                  jump(0.5f, point(landingIndex)), exitLeg(landingIndex, 0.5f, y)}));
        ball->runAction(eng::ScaleTo::create(2.f, 1.f));
    };
    legs(this, lane, index);
    soundAt(0.5f);

    const int pairLow = lane == 1 ? 0 : 2;
    const int fakeLanes[3] = {lane, 4 - lane, 4 - lane};
    // The first fake shares the real ball's lane and takes that lane's other point; the next two
    // cover both points of the opposite lane. With lane 3 and index 4, the fakes go over 3 to 2,
    // over 1 to 0 and over 1 to 2.
    const int fakePoints[3] = {index == pairLow ? pairLow + 2 : pairLow, lane == 1 ? 2 : 0, lane == 1 ? 4 : 2};
    const int used = usableFakes(fakes, count, "flySeperateTwice");
    for (int i = 0; i < used; ++i) {
        BallSprite* fake = takeFake(fakes, i, "flySeperateTwice");
        fake->setPosition(getPosition());
        // Past the third, a fake takes the lane and point of the one before it.
        const int row = std::min(i, 2);
        legs(fake, fakeLanes[row], fakePoints[row]);
    }
}

void BallSprite::flyNumber7Seperate(const FakeBalls&, int) {}

void BallSprite::flySeperate5(const FakeBalls&, int) {}
