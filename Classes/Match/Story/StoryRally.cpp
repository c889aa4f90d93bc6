/*
 * Lays out the table, actors and ball pools for one match layer, then runs the rally frame by
 * frame. Build comes first, since later calls find the actors by tag among the layer's children.
 * Each step alternates between shared movement and questions to the layer's Rules, which judge
 * either before the balls update or during it. A returned ball is marked as hit, flies back and is
 * struck once it reaches the far edge, while the opponent walks to meet it. Timed endings such as
 * a miss or the final blow run as action sequences on the layer, so stopping the actors does not
 * cancel them.
 */
#include "Match/Story/StoryRally.h"

#include <cmath>
#include <utility>

#include "Match/BallPools.h"
#include "Match/GameScene.h"
#include "Sprites/AuraSprite.h"
#include "Sprites/BackgroundSprite.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/PlayerSprite.h"
#include "Utils/GameViewHelper.h"
#include "Utils/RandomHelper.h"
#include "Utils/SoundManager.h"
#include "Utils/VisibleRect.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

namespace {

// x of the table's middle, moved by `side` x 0.22 of its width.
float tableSide(const eng::Rect& table, double side) {
    // For a table 300 wide with its middle at x 160, side -1 gives 94 and side 1 gives 226.
    return static_cast<float>(table.getMidX() + side * 0.22 * table.size.width);
}

// The share of the table's height at which a ball's shadow drops from 60 to 20 below it.
constexpr double kShadowLine = 0.1827;

// The shadow under its ball: shown with it, 20 below it once the shadow is past the line, else 60.
inline void placeShadow(const BallSprite& ball, float shadowLine) {
    eng::Sprite* shadow = ball.getShadow();
    if (!shadow) return;
    shadow->setVisible(ball.isVisible());
    // The box is still last frame's, read before the shadow moves. That gives the switch a
    // 40-point band: a shadow 60 below must clear the line to jump up to 20, and falls back to 60
    // only when the raised shadow sinks to the line again, so it does not flicker there.
    const float drop = shadow->getBoundingBox().getMinY() > shadowLine ? 20.f : 60.f;
    shadow->setPosition({ball.getPositionX(), ball.getPositionY() - drop});
}

}  // namespace

// The arctangent covers only half a turn, so the signs of dx and dy choose the quadrant. With the
// follower 10 right of and 10 above the ball, a is about 44.98, the angle 45.02 and the result
// 225.02. The result is not wrapped: 10 left and 10 below gives about 405.02.
float auraRotation(const eng::Vec2& follower, const eng::Vec2& ball, float current) {
    const double dx = follower.x - ball.x;
    const double dy = follower.y - ball.y;
    // Also keeps dx from being a zero divisor below. A follower straight above, below or beside
    // the ball therefore keeps its rotation.
    if (dx == 0.0 || dy == 0.0) return current;
    const double a = std::atan(dy / dx) * 180.0 * 7.0 / 22.0;
    const double angle = dx > 0.0 ? 90.0 - a : dy > 0.0 ? -90.0 - a : 270.0 - a;
    return static_cast<float>(angle + 180.0);
}

// --- set-up ----------------------------------------------------------------------------------

void StoryRally::build(eng::Node* owner, EnemyDelegate* enemyDelegate, BallDelegate* ballDelegate, int stage,
                       int group) {
    // State left by an earlier match goes first: a stale miss would stop judgeFlight, and a stale
    // aura pointer would still be followed.
    layer = owner;
    missed = false;
    walking = false;
    aura = nullptr;
    realBalls.clear();
    fakeBalls.clear();

    const eng::Vec2 centre = VisibleRect::center();
    if (BackgroundSprite* background = BackgroundSprite::create(group)) {
        const float width = background->getBoundingBox().size.width;
        // A background 640 wide with the visible right edge at 320 gets scale 0.5. This has to
        // come before the placement, because hanging from the top uses half the scaled height.
        if (width > 0.f) background->setScale(VisibleRect::right().x / width);
        background->setPosition(layout.backgroundAtTop
                                    ? eng::Vec2{centre.x, VisibleRect::top().y - background->getBoundingBox().size.height / 2.f}
                                    : centre);
        layer->addChild(background, layout.background, layout.background);
    } else {
        eng::log("%s: no background for group %d", layout.owner, group);
    }
    // Returns nullptr both for a child the layout does without (negative tag, silent) and for a
    // missing frame (logged), so callers test the result before using it.
    auto addSprite = [this](const char* frame, int tag) -> eng::Sprite* {
        if (tag < 0) return nullptr;
        eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName(frame);
        if (!sprite) {
            eng::log("%s: no frame \"%s\" for child %d", layout.owner, frame, tag);
            return nullptr;
        }
        layer->addChild(sprite, tag, tag);
        return sprite;
    };
    if (eng::Sprite* line = addSprite("main_table_line.png", layout.line)) {
        line->setOpacity(0);
        line->setPosition(centre);
    }
    if (eng::Sprite* tableSprite = addSprite("main_table.png", layout.table)) {
        const float ad = GameViewHelper::getAdHeight();
        // With a banner height of 50 the table sits 75 below the centre on the short screen and 5
        // below it otherwise. With no banner the second case puts it 20 above the centre.
        const bool low = layout.tableLowOnShortScreen && VisibleRect::top().y == 427.f;
        tableSprite->setPosition({centre.x, centre.y - (low ? 1.5f * ad : ad / 2.f - 20.f)});
    }
    const eng::Node* tableNode = table();
    // Without a table, an empty box at the centre stands in, so the positions derived below still
    // land on the screen's middle.
    const eng::Rect tableBox = tableNode ? tableNode->getBoundingBox() : eng::Rect(centre, eng::Size());

    eng::Vec2 zoneAt{centre.x, tableBox.getMinY()};
    const std::pair<int, const char*> zones[] = {{layout.zone1, "main_table_target_1.png"},
                                                 {layout.zone2, "main_table_target_2.png"},
                                                 {layout.zone3, "main_table_target_3.png"}};
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* zone = addSprite(zones[i].second, zones[i].first);
        if (!zone) continue;
        // Hidden zones still get their scale and position, because the landing height and the
        // reach test read zone 1's box.
        if (layout.zonesHidden && i < 2) zone->setVisible(false);
        zone->setScaleY(0.7f);
        // Zone 1 fixes the height that zones 2 and 3 then share; without it they stay at the
        // table's foot. For a foot at 100, a table 300 high and a scaled zone 40 high, y is 100 +
        // 59.19 + 20 = 179.19.
        if (i == 0)
            zoneAt.y = static_cast<float>(tableBox.getMinY() + 0.1973 * tableBox.size.height +
                                          zone->getBoundingBox().size.height / 2.0);
        zone->setPosition(zoneAt);
        zone->setOpacity(0);
    }
    // Falls to 0 when zone 1 is missing, since boxOf then returns an empty box at the origin.
    const float landingY = boxOf(layout.zone1).getMidY();

    eng::Vec2 playerAt{centre.x, tableBox.getMinY() + tableBox.size.height * 303.f / 960.f};
    if (PlayerSprite* p = PlayerSprite::create()) {
        p->setScale(0.5f);
        // The scale is set first because the drop is a share of the scaled height. With the foot
        // at 100, a table 320 high, a player 80 high and a drop of 0.25, y is 100 + 101 - 20 =
        // 181.
        playerAt.y = static_cast<float>(tableBox.getMinY() + tableBox.size.height * 303.0 / 960.0 -
                                        p->getBoundingBox().size.height * layout.playerDrop);
        p->setPosition(playerAt);
        layer->addChild(p, layout.player, layout.player);
        if (eng::Sprite* marker = addSprite("main_select_stage_normal.png", layout.marker)) {
            marker->setPosition(playerAt);
            marker->setVisible(false);
        }
        if (eng::Sprite* shadow = addSprite("main_player_shadow.png", layout.playerShadow)) {
            shadow->setScale(0.5f);
            // Taken after the player is placed, so the shadow lies at the feet. The frame step
            // later moves the shadow in x alone; this y stays.
            const eng::Rect box = p->getBoundingBox();
            shadow->setPosition({box.getMidX(), box.getMinY()});
        }
    } else {
        eng::log("%s: no player", layout.owner);
    }

    eng::Vec2 opponentAt{centre.x, tableBox.getMaxY()};
    // Turns the running stage number into one within its group, at five stages a group: stage 7 of
    // group 2 becomes 2.
    if (EnemySprite* enemy = EnemySprite::create(group, stage - 5 * (group - 1))) {
        enemy->setDelegate(enemyDelegate);
        enemy->setScale(0.5f);
        opponentAt.y += enemy->getBoundingBox().size.height / 6.f;
        enemy->setPosition(opponentAt);
        layer->addChild(enemy, layout.opponent, layout.opponent);
    } else {
        eng::log("%s: no opponent for group %d", layout.owner, group);
    }

    // Comes last because the pools need the final places of the opponent, the landing zone and the
    // player. If an actor could not be created, its default spot at the table's edge or near line
    // is used instead.
    makeBallPools(layer, ballDelegate, layout.owner,
                  {opponentAt, landingY, playerAt, kRealBallCount, kFakeBallCount, layout.zBall, layout.zShadow},
                  realBalls, fakeBalls);
}

// The actors are looked up by tag on each call instead of being kept as pointers. The result is
// null before build or when creation failed, so callers check it.
EnemySprite* StoryRally::opponent() const { return layer ? layer->getChildByTag<EnemySprite*>(layout.opponent) : nullptr; }
PlayerSprite* StoryRally::player() const { return layer ? layer->getChildByTag<PlayerSprite*>(layout.player) : nullptr; }
eng::Node* StoryRally::table() const { return layer ? layer->getChildByTag(layout.table) : nullptr; }

eng::Rect StoryRally::boxOf(int tag) const {
    const eng::Node* node = layer && tag >= 0 ? layer->getChildByTag(tag) : nullptr;
    return node ? node->getBoundingBox() : eng::Rect();
}

BallSprite* StoryRally::realBall(int index) const {
    // The negative test comes before the cast, which would otherwise turn -1 into a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= realBalls.size()) {
        eng::log("%s: no real ball %d", layout.owner, index);
        return nullptr;
    }
    return realBalls.at(static_cast<std::size_t>(index));
}

// With the foot at 100, a table 300 high and a miss line share of 0.1, the line is at 130.
float StoryRally::missLineY(const eng::Rect& tableBox) const {
    return static_cast<float>(tableBox.getMinY() + layout.missLine * static_cast<double>(tableBox.size.height));
}

// --- serve and shots -------------------------------------------------------------------------

bool StoryRally::serveFirstIdleBall(float delay, const std::function<void()>& onServe, bool needsOpponent) {
    const eng::Node* tableNode = table();
    if (!tableNode || (needsOpponent && !opponent())) return false;
    for (BallSprite* ball : realBalls) {
        // Idle means hidden, not flying and not hit; a ball failing any of the three is still in
        // play.
        if (ball->isVisible() || ball->getIsFlying() || ball->getIsHit()) continue;
        const eng::Rect box = tableNode->getBoundingBox();
        ball->setPosition({box.getMidX(), box.getMaxY()});
        // The callback is copied into the action because the caller's function object may be gone
        // when the delay ends. The sequence runs on the ball itself, so stopping that ball's
        // actions cancels the serve.
        ball->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFunc::create([ball, onServe] {
                                                  if (onServe) onServe();
                                                  ball->serve();
                                              })));
        break;
    }
    // True says that the table and any required opponent were there. With no idle ball nothing is
    // scheduled and onServe does not run.
    return true;
}

bool StoryRally::takeServe(int ballId) {
    EnemySprite* enemy = opponent();
    if (!enemy) return false;
    // Reads the ball the opponent held before this call, so it must precede the index change
    // below. If that index names no ball, hitPoint keeps its old value.
    if (const BallSprite* current = realBall(enemy->getCurrentBallIndex())) hitPoint = current->getPosition();
    enemy->setCurrentBallIndex(ballId);
    enemy->serve();
    return true;
}

// The landing index travels through the opponent because successive shots may use different balls:
// it is copied onto the ball here, and afterShot stores the new one for the next shot.
void StoryRally::prepareShot(BallSprite& ball, bool fakeMode, float speed, bool demonLook, const eng::Vec2& at) const {
    ball.setIsInFakeMode(fakeMode);
    ball.setSpeedFactor(speed);
    if (demonLook)
        ball.demon();
    else
        ball.normal();
    ball.setVisible(true);
    ball.setIsHit(false);
    if (const EnemySprite* enemy = opponent()) ball.setCurrentPositionIndex(enemy->getCurrentBallPosition());
    ball.setPosition(at);
}

void StoryRally::afterShot(const BallSprite& ball) const {
    EnemySprite* enemy = opponent();
    if (!enemy) return;
    enemy->setIsFast(ball.getIsFast());
    enemy->setCurrentBallPosition(ball.getCurrentPositionIndex());
}

// --- returns, misses and the final blow ------------------------------------------------------

void StoryRally::holdForReturn(BallSprite& ball) {
    ball.stopAllActions();
    ball.setIsStop(true);
    // This flag is what lets strikeIfBack send the ball back later; prepareShot clears it for the
    // next shot.
    ball.setIsHit(true);
}

void StoryRally::returnToOpponent(BallSprite& ball) {
    const EnemySprite* enemy = opponent();
    if (!enemy) return;
    const eng::Rect tableBox = boxOf(layout.table);
    // With the table's middle at 160 and a width of 300, x falls between 94 and 226. Ball and
    // opponent get the same target, so they meet there.
    const eng::Vec2 target{RandomHelper::getRandomFloat(tableSide(tableBox, -1.0), tableSide(tableBox, 1.0)),
                           enemy->getBoundingBox().getMidY()};
    ball.flyBack(target, false);
    walkTo(target);
}

void StoryRally::beginFinalBlow(BallSprite& ball, std::vector<eng::FiniteTimeAction*> after) {
    EnemySprite* enemy = opponent();
    PlayerSprite* p = player();
    // Without both actors nothing starts, and the actions in `after` are not run either.
    if (!enemy || !p) return;
    enemy->pause();
    if (eng::Node* background = layer->getChildByTag(layout.background)) background->pause();
    for (BallSprite* fake : fakeBalls) fake->pause();
    p->animationLastHit();
    decideMatch();

    const eng::Rect tableBox = boxOf(layout.table);
    // Aims at the side away from the player: with the table's middle at 160, a width of 300 and
    // the player right of the screen's centre, x is 94.
    const eng::Vec2 smashAt{tableSide(tableBox, p->getPositionX() > VisibleRect::center().x ? -1.0 : 1.0),
                            enemy->getPositionY()};
    AuraSprite* glow = AuraSprite::create();
    if (glow) {
        glow->setPosition(ball.getPosition());
        glow->setOpacity(0);
        layer->addChild(glow, layout.aura, layout.aura);
        // This fade-out runs beside the layer's sequence. The glow starts fading in at 1.35 s, is
        // full at about 1.4 s, starts to fade at 1.6 s and is gone at 1.7 s.
        glow->runAction(eng::Sequence::create(eng::DelayTime::create(1.6f), eng::FadeOut::create(0.1f)));
    } else {
        eng::log("%s: no aura for the final blow", layout.owner);
    }
    p->setIsHitting(false);

    // The delayed callback holds plain pointers, so the ball, the glow and this rally have to live
    // until it fires.
    BallSprite* smashed = &ball;
    std::vector<eng::FiniteTimeAction*> actions{
        eng::DelayTime::create(1.35f), eng::CallFunc::create([this, glow, smashed, smashAt] {
            if (glow) {
                // Set only now, so followWithAura leaves the glow where the ball was held until
                // the smash begins.
                aura = glow;
                glow->runAction(eng::FadeIn::create(0.05f));
            }
            smashed->flyBack(smashAt, true);
            if (eng::Node* background = layer->getChildByTag(layout.background)) background->resume();
            for (BallSprite* fake : fakeBalls) fake->resume();
        })};
    // Appended to the same sequence, so these start after the smash has been launched, not after
    // the ball has landed.
    actions.insert(actions.end(), after.begin(), after.end());
    layer->runAction(eng::Sequence::create(actions));
}

void StoryRally::loseToMiss(BallSprite& ball, const std::function<void()>& end) {
    // From here judgeFlight returns at once, so the same ball is not judged as missed again on
    // later frames.
    missed = true;
    PlayerSprite* p = player();
    EnemySprite* enemy = opponent();
    // Both actors are stopped before lose and win are called; stopping them afterwards would cut
    // off any actions those calls start.
    if (p) p->stopAllActions();
    if (enemy) enemy->stopAllActions();
    if (p) p->lose();
    if (enemy) enemy->win();
    SoundManager::getInstance()->playSound("SE_Fall.mp3");
    decideMatch();
    layer->runAction(eng::Sequence::create(eng::DelayTime::create(1.f), eng::CallFunc::create([] {
                                               SoundManager::getInstance()->playSound("SE_Lose3.mp3");
                                           })));
    resetLater(2.f, &ball, end);
}

void StoryRally::decideMatch() const {
    // The cast yields null for a missing parent or one of another class, so a layer outside a
    // match scene passes through quietly.
    if (auto* scene = dynamic_cast<GameScene*>(layer ? layer->getParent() : nullptr)) scene->setMatchDecided();
}

void StoryRally::resetLater(float seconds, BallSprite* ball, const std::function<void()>& then) const {
    // The ball is used without a check and must not be null. It is reset before `then`, so the
    // follow-up finds it already put away.
    layer->runAction(eng::Sequence::create(eng::DelayTime::create(seconds), eng::CallFunc::create([ball, then] {
                                               ball->reset();
                                               if (then) then();
                                           })));
}

void StoryRally::freezeActors() const {
    // The casts give both list entries one type. Actions and scheduled callbacks are stopped
    // separately, and anything started after this call runs as usual.
    for (eng::Node* actor : {static_cast<eng::Node*>(player()), static_cast<eng::Node*>(opponent())}) {
        if (!actor) continue;
        actor->stopAllActions();
        actor->unscheduleAllCallbacks();
    }
}

// --- the opponent's walk ---------------------------------------------------------------------

void StoryRally::walkBackLater() {
    // The target is worked out when the delay ends, so it uses the opponent's height at that
    // moment. An opponent gone by then is skipped.
    layer->runAction(eng::Sequence::create(eng::DelayTime::create(0.4f), eng::CallFunc::create([this] {
                                               if (const EnemySprite* enemy = opponent())
                                                   walkTo({VisibleRect::center().x, enemy->getPositionY()});
                                           })));
}

void StoryRally::walkTo(const eng::Vec2& target) {
    const EnemySprite* enemy = opponent();
    if (!enemy) return;
    walkTarget = target;
    // The start is kept because the walk's direction is judged from it, not from the current
    // place. A new call replaces any walk still under way.
    walkStart = enemy->getPosition();
    walking = true;
}

// The walker stops past the target, not on it: from 100 to 110 in steps of 4 it goes 104, 108, 112
// and then reports true. An equal target and start takes the leftward branch and ends after one
// positive step. Only x changes.
bool StoryRally::stepTowards(eng::Node& walker, const eng::Vec2& target, const eng::Vec2& start, float step) {
    if (target.x > start.x) {
        walker.setPositionX(walker.getPositionX() + step);
        return walker.getPositionX() > target.x;
    }
    walker.setPositionX(walker.getPositionX() - step);
    return walker.getPositionX() < target.x;
}

void StoryRally::stepWalk(EnemySprite& enemy, float dt) {
    if (!walking) return;
    enemy.move();
    // At 60 frames a second a step is about 3.33 points.
    if (stepTowards(enemy, walkTarget, walkStart, kWalkSpeed * dt)) {
        enemy.normal();
        walking = false;
    }
}

// --- every frame -----------------------------------------------------------------------------

void StoryRally::resetFallenFakes(const eng::Vec2& opponentAt) const {
    // The banner's height is added because it covers the bottom of the screen, so a fake counts as
    // gone once its top is below that edge. A fake exactly at the opponent's position is left
    // alone.
    const float outY = VisibleRect::bottom().y + GameViewHelper::getAdHeight();
    for (BallSprite* fake : fakeBalls)
        if (fake->getPosition() != opponentAt && fake->getBoundingBox().getMaxY() < outY) fake->reset();
}

void StoryRally::followWithAura(const BallSprite& ball) const {
    if (!aura) return;
    const eng::Vec2 ballAt = ball.getPosition();
    const eng::Vec2 at = aura->getPosition();
    // Turned before it is moved, since the path runs from the aura's old place to the ball. If the
    // ball has not moved there is no path, and the rotation stays.
    if (at != ballAt) aura->setRotation(auraRotation(at, ballAt, aura->getRotation()));
    aura->setPosition(ballAt);
}

void StoryRally::strikeIfBack(BallSprite& ball, int index, EnemySprite& enemy, const eng::Rect& tableBox) {
    // A ball counts as back when its lower edge reaches the table's far edge. The last test keeps
    // a strike in progress from being started again on the following frames.
    if (!ball.getIsHit() || ball.getBoundingBox().getMinY() < tableBox.getMaxY() || enemy.getIsHitting()) return;
    enemy.setCurrentBallIndex(index);
    hitPoint = ball.getPosition();
    enemy.hit(true);
}

bool StoryRally::judgeFlight(BallSprite& ball, int index, EnemySprite& enemy, const eng::Rect& tableBox,
                             bool matchOver, Rules& rules) {
    if (missed) return true;
    followWithAura(ball);
    if (ball.getBoundingBox().getMaxY() < missLineY(tableBox)) {
        rules.missBall(ball);
        return true;
    }
    // The aura and the miss test above still work after the match is over; only the opponent's
    // strike is held back.
    if (!matchOver) strikeIfBack(ball, index, enemy, tableBox);
    return false;
}

void StoryRally::judgeReach(EnemySprite& enemy, PlayerSprite& p, const eng::Rect& tableBox, bool returnedThisFlight,
                            Rules& rules) {
    const float missLine = missLineY(tableBox);
    // Zone 1's top is looked up only for a ball that meets the player.
    float zoneTop = 0.f;
    bool zoneKnown = false;
    for (std::size_t i = 0; i < realBalls.size(); ++i) {
        BallSprite* ball = realBalls.at(i);
        if (!ball->isVisible()) continue;
        const eng::Rect box = ball->getBoundingBox();
        if (box.getMaxY() < missLine) {
            // A miss or a return ends the scan, so at most one of them is reported per frame and
            // later balls wait for the next one.
            rules.missBall(*ball);
            return;
        }
        const eng::Rect playerBox = p.getBoundingBox();
        bool inReach = false;
        if (playerBox.intersectsRect(box)) {
            if (!zoneKnown) {
                zoneTop = boxOf(layout.zone1).getMaxY();
                zoneKnown = true;
            }
            const float x = ball->getPositionX();
            // Overlapping boxes are not enough: the whole ball must be at or below zone 1's top
            // and its centre within the player's width. For a player box from 100 to 160, a ball
            // at x 165 that still overlaps is out of reach.
            inReach = box.getMaxY() <= zoneTop && x >= playerBox.getMinX() && x <= playerBox.getMaxX();
        }
        if (!returnedThisFlight && inReach) {
            rules.returnBall(*ball);
            return;
        }
        strikeIfBack(*ball, static_cast<int>(i), enemy, tableBox);
    }
}

void StoryRally::dragPlayer(PlayerSprite& p, float dx) {
    const eng::Rect box = p.getBoundingBox();
    // The reach is narrower than the box, which may hang over the screen's edge. A box 100 wide
    // and 160 high gives 50 - 30 = 20, so with the right edge at 320 the player stays between x 20
    // and 300.
    const float half = box.size.width / 2.f - 0.1875f * box.size.height;
    const float x = p.getPositionX() + dx;
    const float right = VisibleRect::right().x;
    if (x + half > right)
        p.setPositionX(right - half);
    else if (x - half < 0.f)
        p.setPositionX(half);
    else
        p.setPositionX(x);
}

void StoryRally::step(float dt, Rules& rules) {
    rules.beforeStep(dt);
    EnemySprite* enemy = opponent();
    PlayerSprite* p = player();
    const eng::Node* tableNode = table();
    // The layer's clocks have already run by now; everything below needs both actors and the
    // table.
    if (!enemy || !p || !tableNode) return;

    rules.followActors(*enemy, *p);
    const eng::Rect tableBox = tableNode->getBoundingBox();
    const eng::Vec2 opponentAt = enemy->getPosition();
    rules.judgeBeforeFlights(*enemy, *p, tableBox, dt);
    resetFallenFakes(opponentAt);
    if (eng::Node* shadow = layer->getChildByTag(layout.playerShadow)) shadow->setPositionX(p->getPositionX());
    // Asked after judgeBeforeFlights, so a match decided there stops both walks in the same frame.
    if (!rules.isMatchOver()) {
        rules.walkPlayer(*p, kWalkSpeed * dt);
        stepWalk(*enemy, dt);
    }

    const bool inFlight = rules.judgesInFlight();
    // A ball the opponent holds is neither shadowed nor judged.
    const eng::Vec2 skipAt = enemy->getPosition();
    const auto shadowLine =
        static_cast<float>(tableBox.getMinY() + kShadowLine * static_cast<double>(tableBox.size.height));
    const float farY = tableBox.getMaxY() - tableBox.size.height * 330.f / 960.f;
    const float nearY = tableBox.getMinY() + tableBox.size.height * 303.f / 960.f;
    for (std::size_t j = 0; j < realBalls.size(); ++j) {
        BallSprite* ball = realBalls.at(j);
        // Compared with the opponent's place after its walk this frame, so a ball has to share
        // that exact position to be skipped.
        if (ball->getPosition() == skipAt) continue;
        // Done before the visibility test, so that a ball put away takes its shadow with it.
        placeShadow(*ball, shadowLine);
        ball->update(farY, nearY);
        if (!ball->isVisible()) continue;
        // Layers that judged before the flights need just the aura here; for the others
        // judgeFlight moves it.
        if (!inFlight) {
            followWithAura(*ball);
            continue;
        }
        // Ending the frame here leaves the remaining balls without a shadow move or update until
        // the next one.
        if (rules.judgeInFlight(*ball, static_cast<int>(j), *enemy, *p, tableBox)) return;
    }
}
