#pragma once
// The rally of the match layers that play the story ball (the story layer, the tap-timing, drag
// and ramp layers): the table and the actors, the ball pools, the serve, the opponent's walk, the
// launch state of a shot, the return and the smash of the final blow, the aura, the shadows and
// the per-frame step. Each layer holds one, by composition, and answers the step's questions as
// its Rules: where the layers' own rules differ (which shot, what a return or a miss does, the
// final blow's ending) the layer decides.
#include <functional>
#include <vector>

#include "Sprites/BallSprite.h"
#include "engine/base/Types.h"

class AuraSprite;
class BallDelegate;
class EnemyDelegate;
class EnemySprite;
class PlayerSprite;

namespace eng {
class FiniteTimeAction;
class Node;
}  // namespace eng

// The rotation that turns the final blow's aura along its path from `follower` to `ball` (the
// game's own pi, 22/7, in the conversion); `current` where the two share an x or a y.
[[nodiscard]] float auraRotation(const eng::Vec2& follower, const eng::Vec2& ball, float current);

class StoryRally {
public:
    static constexpr int kRealBallCount = 15;
    static constexpr int kFakeBallCount = 6;
    static constexpr float kWalkSpeed = 200.f;

    // Where a layer keeps the rally's children (tags, equal to z orders unless named z; -1 for
    // none) and how it lays the table out.
    struct Layout {
        const char* owner = "";  // leads the layer's log lines
        int background = -1;
        int opponent = -1;
        int table = -1;
        int zone1 = -1;
        int zone2 = -1;
        int zone3 = -1;
        int zShadow = 0;
        int aura = -1;
        int zBall = 0;
        int line = -1;
        int playerShadow = -1;
        int player = -1;
        int marker = -1;
        // The background hangs from the visible top (else it is centred).
        bool backgroundAtTop = false;
        // The table stands 1.5 banner heights lower on the 427-point screen.
        bool tableLowOnShortScreen = false;
        // Target zones 1 and 2 are hidden.
        bool zonesHidden = false;
        // The player stands this share of its height below the table's near line.
        double playerDrop = 0.0;
        // The miss line: this share of the table's height above its foot.
        double missLine = 0.0;
    };

    // What the per-frame step asks of its layer, in the order it asks.
    class Rules {
    public:
        // Every frame, actors or not: clocks.
        virtual void beforeStep(float /*dt*/) {}
        // With the actors there: what follows them (markers, cues, effects).
        virtual void followActors(EnemySprite& /*opponent*/, PlayerSprite& /*player*/) {}
        // The judgement before the flights move on.
        virtual void judgeBeforeFlights(EnemySprite& /*opponent*/, PlayerSprite& /*player*/,
                                        const eng::Rect& /*table*/, float /*dt*/) {}
        // While the match runs: the player's own walk, `step` points this frame.
        virtual void walkPlayer(PlayerSprite& /*player*/, float /*step*/) {}
        // A layer that judges the balls in flight (after they moved) answers true here and judges
        // each shown ball in judgeInFlight; true from there ends the frame.
        [[nodiscard]] virtual bool judgesInFlight() const { return false; }
        virtual bool judgeInFlight(BallSprite& /*ball*/, int /*index*/, EnemySprite& /*opponent*/,
                                   PlayerSprite& /*player*/, const eng::Rect& /*table*/) {
            return false;
        }
        [[nodiscard]] virtual bool isMatchOver() const = 0;
        // What judgeReach found: a ball past the miss line, or one in the player's reach.
        virtual void missBall(BallSprite& /*ball*/) {}
        virtual void returnBall(BallSprite& /*ball*/) {}

    protected:
        ~Rules() = default;
    };

    explicit StoryRally(const Layout& rallyLayout) : layout(rallyLayout) {}

    // Background, timing line, table, target zones, player (with marker and shadow), opponent and
    // both ball pools, as children of `layer`, for stage `stage` of group `group`.
    void build(eng::Node* layer, EnemyDelegate* enemyDelegate, BallDelegate* ballDelegate, int stage, int group);

    [[nodiscard]] EnemySprite* opponent() const;
    [[nodiscard]] PlayerSprite* player() const;
    [[nodiscard]] eng::Node* table() const;
    // A child's box, or an empty box at the origin when it is missing.
    [[nodiscard]] eng::Rect boxOf(int tag) const;
    // Real ball `index`, or nullptr (logged).
    [[nodiscard]] BallSprite* realBall(int index) const;
    [[nodiscard]] float missLineY(const eng::Rect& tableBox) const;

    // --- serve and shots ----------------------------------------------------------------------
    // The first idle real ball, put on the middle of the table's far edge, serves `delay` later;
    // `onServe` runs just before. False when there is no table (or no opponent, when required).
    bool serveFirstIdleBall(float delay, const std::function<void()>& onServe, bool needsOpponent);
    // The end of a serve: the opponent takes ball `ballId` and strikes. False without an opponent.
    bool takeServe(int ballId);
    // The ball about to fly a shot: its modes and speed, shown, not hit, the opponent's landing
    // index preset, at `at`.
    void prepareShot(BallSprite& ball, bool fakeMode, float speed, bool demonLook, const eng::Vec2& at) const;
    // After the shot's flight call: the opponent learns where the ball goes and whether it is fast.
    void afterShot(const BallSprite& ball) const;

    // --- returns and the final blow -------------------------------------------------------------
    // The ball stops where the player met it and counts as hit.
    static void holdForReturn(BallSprite& ball);
    // A random point across the middle of the table at the opponent's height; the ball flies back
    // there and the opponent walks to meet it.
    void returnToOpponent(BallSprite& ball);
    // The smash: the opponent, the background and the fakes freeze, the player winds up and an aura
    // waits on the ball; 1.35 s later the ball is smashed away from the player's half, the aura
    // follows it, the background and the fakes move again, then `after` runs in the same sequence.
    void beginFinalBlow(BallSprite& ball, std::vector<eng::FiniteTimeAction*> after = {});
    // The story and ramp layers' miss: both actors stop what they do, the player loses and the
    // opponent wins, "SE_Fall.mp3" (and "SE_Lose3.mp3" 1 s later); 2 s later the ball is put
    // away and `end` runs. The match scene hears at once that the match is decided.
    void loseToMiss(BallSprite& ball, const std::function<void()>& end);
    // The match scene, if the layer has one, hears that the match is decided.
    void decideMatch() const;
    // `then` runs `seconds` later, after the ball has been put away.
    void resetLater(float seconds, BallSprite* ball, const std::function<void()>& then) const;
    // The opponent and the player stop every action and scheduled callback.
    void freezeActors() const;

    // --- the opponent's walk --------------------------------------------------------------------
    // 0.4 s from now the opponent starts back to the middle of the table.
    void walkBackLater();
    void walkTo(const eng::Vec2& target);
    // One step of `kWalkSpeed` x dt toward the target; the walk ends on the step that passes it.
    void stepWalk(EnemySprite& opponent, float dt);
    // One x step of `walker` from `start` toward `target`; true once it has passed the target.
    static bool stepTowards(eng::Node& walker, const eng::Vec2& target, const eng::Vec2& start, float step);

    // --- every frame ----------------------------------------------------------------------------
    void step(float dt, Rules& rules);
    // The aura, once it follows the smashed ball, turns along the ball's path and stays on it.
    void followWithAura(const BallSprite& ball) const;
    // The opponent strikes a returned ball that has reached its end of the table.
    void strikeIfBack(BallSprite& ball, int index, EnemySprite& opponent, const eng::Rect& tableBox);
    // The judgement of the layers that judge balls in flight: none after a miss; the aura follows;
    // a ball below the miss line is missed (Rules::missBall, true), else, while the match runs,
    // struck back when it is back.
    bool judgeFlight(BallSprite& ball, int index, EnemySprite& opponent, const eng::Rect& tableBox, bool matchOver,
                     Rules& rules);
    // The judgement of the layers that judge reach before the flights: each shown ball, in pool
    // order, is missed below the miss line (Rules::missBall), returned when it is in the player's
    // reach and no return of this flight has been made (Rules::returnBall), else struck back by the
    // opponent when it is back.
    void judgeReach(EnemySprite& opponent, PlayerSprite& player, const eng::Rect& tableBox, bool returnedThisFlight,
                    Rules& rules);
    // The player dragged by dx, kept on screen by half its reach.
    static void dragPlayer(PlayerSprite& player, float dx);

    Layout layout;
    eng::Node* layer = nullptr;
    BallSprite::FakeBalls realBalls{kRealBallCount};
    BallSprite::FakeBalls fakeBalls{kFakeBallCount};
    // Where the opponent strikes the next ball.
    eng::Vec2 hitPoint;
    // A ball got past the player.
    bool missed = false;
    bool walking = false;
    eng::Vec2 walkTarget;
    eng::Vec2 walkStart;
    // The aura that follows the smashed ball, once it does.
    AuraSprite* aura = nullptr;

private:
    void resetFallenFakes(const eng::Vec2& opponentAt) const;
};
