/*
 * Runs a match in which one finger drags the player and swings on lifting, while StoryRally holds
 * the actors and the common rally steps. Entering the stage builds the match once; gameStart then
 * serves and starts the frame loop, in which the rally calls back through the Rules methods. The
 * opponent's strike launches the next stage entry, the flight report re-arms the touch and the red
 * cue, and lifting the finger judges the ball. These callbacks share touchTaken, swingUsed,
 * tintArmed and holdTimer, so where each one is set or cleared matters.
 */
#include "Match/Alternative/GameLayer01.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "Input/InputLayer.h"
#include "Match/DebugView.h"
#include "Match/GameScene.h"
#include "Match/MatchSheets.h"
#include "Match/Story/StoryRally.h"
#include "Sprites/AuraSprite.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/FlyType.h"
#include "Sprites/PlayerSprite.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/VisibleRect.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/System.h"

namespace {

constexpr eng::Color3B kCueColour{175, 0, 0};

}  // namespace

// The longest int takes 11 characters, so the name needs at most 24 bytes with its terminator and
// the buffer holds any stage number.
DragStage readDragStage(int stageNumber) {
    char file[32];
    std::snprintf(file, sizeof file, "stage_%d.plist", stageNumber);
    return readStageFile(file, "GameLayer01");
}

// Static because the rally member is constructed from it, before the layer's other fields have
// their values. The layout is built on the first call and shared by later layers.
const StoryRally::Layout& GameLayer01::rallyLayout() {
    static const StoryRally::Layout layout{.owner = "GameLayer01",
                                           .background = kTagBackground,
                                           .opponent = kTagOpponent,
                                           .table = kTagTable,
                                           .zone1 = kTagZone1,
                                           .zone2 = kTagZone2,
                                           .zone3 = kTagZone3,
                                           .zShadow = kZShadow,
                                           .aura = kTagAura,
                                           .zBall = kZBall,
                                           .line = kTagLine,
                                           .playerShadow = kTagPlayerShadow,
                                           .player = kTagPlayer,
                                           .marker = kTagPlayerMarker,
                                           .zonesHidden = true,
                                           .playerDrop = 0.15,
                                           .missLine = 0.1825};
    return layout;
}

GameLayer01* GameLayer01::create() {
    auto* layer = new (std::nothrow) GameLayer01();
    // The nothrow new can give a null pointer; the && then skips init, and finishCreate receives
    // false along with the null.
    return eng::finishCreate(layer, layer && layer->init());
}

bool GameLayer01::init() {
    if (!eng::Node::init()) return false;
    setContentSize(eng::Director::getInstance()->getWinSize());
    InputLayer::addTo(this, kTagInputLayer, this);
    return true;
}

GameLayer01::~GameLayer01() {
    rally.realBalls.clear();
    rally.fakeBalls.clear();
    dropMatchSheets(OpponentSheets::Grouped, false);
}

// Set-up waits for this call because initObjects asks for the parent scene, and a layer has no
// parent yet while create runs init. Entering again finds built set and keeps the match as it
// stands.
void GameLayer01::onEnter() {
    eng::Node::onEnter();
    if (built) return;
    built = true;
    initObjects();
}

void GameLayer01::onExit() { eng::Node::onExit(); }

int GameLayer01::flyTypeForName(const std::string& name) {
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    const int type = ::flyTypeForName(name);
    return type == FlyTypeSeperateNormal ? FlyTypeNormal : type;
}

void GameLayer01::initObjects() {
    moveIndex = 0;
    stageNumber = playedStage("GameLayer01");
    touchTaken = false;
    serveReported = false;
    setIsGameOver(false);
    tintArmed = false;
    swingUsed = false;

    stage = readDragStage(stageNumber);
    if (GameScene* scene = getGameScene()) scene->setEnemyHpFromStage(stage.enemyHp);
    initBackground(stageGroup(stageNumber));
}

void GameLayer01::initBackground(int group) {
    rally.build(this, this, this, stageNumber, group);
    // Seeds the colour to restore, so that a lift before the first cue puts back the ball's own
    // colour and not a default one.
    if (!rally.realBalls.empty()) savedBallColor = rally.realBalls.at(0)->getColor();
}

EnemySprite* GameLayer01::opponent() const { return rally.opponent(); }
PlayerSprite* GameLayer01::player() const { return rally.player(); }
eng::Node* GameLayer01::table() const { return rally.table(); }
eng::Rect GameLayer01::boxOf(int tag) const { return rally.boxOf(tag); }
BallSprite* GameLayer01::realBall(int index) const { return rally.realBall(index); }
eng::Node* GameLayer01::getAuraFollower() const { return rally.aura; }

InputLayer* GameLayer01::getInputLayer() const { return getChildByTag<InputLayer*>(kTagInputLayer); }

GameScene* GameLayer01::getGameScene() const { return dynamic_cast<GameScene*>(getParent()); }

// --- serve and shots ---------------------------------------------------------------------

void GameLayer01::gameStart() {
    rally.serveFirstIdleBall(1.f, {}, true);
    scheduleUpdate();
}

void GameLayer01::ballAfterServe(int ballId) {
    // Once set, serveReported stays set for the rest of the match. It keeps touchEnded from
    // judging a swing before the first serve is taken.
    if (rally.takeServe(ballId)) serveReported = true;
}

void GameLayer01::enemyAfterHit() {
    if (getIsGameOver()) return;
    rally.walkBackLater();
    EnemySprite* enemy = opponent();
    if (!enemy) return;

    long long i = moveIndex;
    // judge raises moveIndex by one for each ball it judges, without a limit, so the list is
    // played round: with 5 moves, 0 to 4 are used as they are and 5 goes back to 0. The same test
    // catches a negative index given to setScore.
    if (i < 0 || i > static_cast<long long>(stage.moves.size()) - 1) {
        i = 0;
        moveIndex = 0;
    }
    const auto at = static_cast<std::size_t>(i);
    // One index reads both lists, so speeds must be at least as long as moves.
    shotSpeed = stage.speeds[at];
    BallSprite* ball = realBall(enemy->getCurrentBallIndex());
    if (!ball) return;

    rally.prepareShot(*ball, enemy->getIsInFakeMode(), shotSpeed, enemy->getIsInDemonMode(), rally.hitPoint);
    launchShot(enemy, ball, flyTypeForName(stage.moves[at]));
    rally.afterShot(*ball);
    eng::log("Ball %d fly", enemy->getCurrentBallIndex());
}

// Starts the flight that belongs to a code. Most cases first set the ball's position index to -1
// through freshLanding; the zoom, spiral, pause-separate and back-spin cases leave the index as it
// is, so a new case has to choose. A code without a case plays the plain flight.
void GameLayer01::launchShot(EnemySprite* enemy, BallSprite* ball, int flyType) {
    const eng::Vec2 enemyAt = enemy->getPosition();
    const PlayerSprite* p = player();
    const eng::Vec2 playerAt = p ? p->getPosition() : ball->getPlayerPosition();
    auto freshLanding = [ball] { ball->setCurrentPositionIndex(-1); };
    switch (flyType) {
        case FlyTypeFast: freshLanding(); ball->flyFast(); break;
        case FlyTypeZigZag: freshLanding(); ball->flyZigZag(); break;
        case FlyTypePause: freshLanding(); ball->flyPause(playerAt); break;
        case FlyTypeNumber7: freshLanding(); ball->flyNumber7(enemyAt); break;
        case FlyTypeSeperate:
            freshLanding();
            // The lowest bit of the random number decides: an even draw passes 2, an odd one 3.
            ball->flySeperate(rally.fakeBalls, (eng::sys::lrand48() & 1) == 0 ? 2 : 3, rally.hitPoint);
            break;
        case FlyTypeCurve: freshLanding(); ball->flyCurve(); break;
        case FlyTypeSlider: freshLanding(); ball->flySlider(); break;
        case FlyTypeSpin: freshLanding(); ball->flySpin(); break;
        case FlyTypeN: freshLanding(); ball->flyN(enemyAt); break;
        case FlyTypeZoomIn: ball->flyZoomIn(); break;
        case FlyTypeSpiral: ball->flySpiral(); break;
        case FlyTypePauseSeperate: ball->flyPauseSeperate(rally.fakeBalls, 2); break;
        case FlyTypeBackSpin: ball->flyBackSpin(); break;
        case FlyTypeHalfSpiral: ball->flyHalfSpiral(); break;
        default: freshLanding(); ball->fly(); break;
    }
}

// --- flight reports and touches ------------------------------------------------------------

void GameLayer01::moveLineAfterFly(float /*duration*/, float /*startY*/, float /*endY*/) {
    // Arms one cue and one touch for the flight just reported. Between touchBegan and this point
    // touchTaken stays true, so a second touch in the same flight cannot restart holdTimer and
    // gain a fresh swing window.
    tintArmed = true;
    touchTaken = false;
}

void GameLayer01::ballAfterFly(const eng::Vec2& /*landing*/) {
    if (PlayerSprite* p = player()) p->normal();
}

void GameLayer01::changeTouchStatus(InputLayer::TouchStatus /*status*/) {}
void GameLayer01::changeTouchMoved(const eng::Vec2& /*delta*/) {}

void GameLayer01::touchBegan(const eng::Vec2& point) {
    if (getIsGameOver() || touchTaken) return;
    touchTaken = true;
    swingUsed = false;
    lastTouchPoint = point;
    holdTimer = 0.f;
}

void GameLayer01::touchMoved(const eng::Vec2& point) {
    // Up to 0.1 s the moves are dropped and lastTouchPoint stays at the start, so the first
    // accepted move carries the whole distance: a touch at x 100 that moves to 110 after 0.05 s
    // and to 115 after 0.12 s shifts the player by 15 at once.
    if (getIsGameOver() || holdTimer <= kDragAfter) return;
    if (PlayerSprite* p = player()) p->setPositionX(p->getPositionX() + point.x - lastTouchPoint.x);
    lastTouchPoint = point;
}

void GameLayer01::touchEnded(const eng::Vec2& /*point*/) {
    // Dragging and swinging can share one touch: a lift after 0.5 s swings from wherever the drag
    // has brought the player. At 1.0 s or later the lift does nothing.
    if (!touchTaken || getIsGameOver() || !serveReported || swingUsed || !(holdTimer < kSwingBefore)) return;
    PlayerSprite* p = player();
    if (!p) return;
    const eng::Rect zone1 = boxOf(kTagZone1);
    for (BallSprite* ball : rally.realBalls) {
        if (!ball->isVisible()) continue;
        // A cue still fading in would turn the ball red again after the colour is put back.
        ball->stopActionByTag(kTintActionTag);
        ball->setColor(savedBallColor);
        if (rally.missed) return;
        const eng::Rect box = ball->getBoundingBox();
        // The boxes must overlap and the ball's top edge must be under that of zone 1. With the
        // zone's top at 400, an overlapping ball with its top at 390 is judged; one at 410 is too
        // early and ends the match even though it touches the player.
        if (!(p->getBoundingBox().intersectsRect(box) && box.getMaxY() < zone1.getMaxY())) {
            p->hit(false);
            setIsGameOver(true);
            continue;
        }
        judge(ball, p);
        return;
    }
}

// The zones are tried from 3 down to 1, so where they overlap the higher score wins. The test
// takes the ball's position and not its box, so a ball accepted by touchEnded may still lie in no
// zone; it adds no points but goes on to the return.
void GameLayer01::judge(BallSprite* ball, PlayerSprite* p) {
    GameScene* scene = getGameScene();
    const eng::Vec2 at = ball->getPosition();
    if (boxOf(kTagZone3).containsPoint(at)) {
        if (scene) scene->addScore(3);
        if (eng::Sprite* banner = showBanner("main_logo_perfect.png"))
            banner->runAction(eng::Sequence::create(
                eng::Spawn::create(eng::MoveBy::create(0.5f, {0.f, banner->getBoundingBox().size.height}),
                                   eng::FadeOut::create(0.5f)),
                eng::RemoveSelf::create(true)));
    } else if (boxOf(kTagZone2).containsPoint(at)) {
        if (scene) scene->addScore(2);
    } else if (boxOf(kTagZone1).containsPoint(at)) {
        if (scene) scene->addScore(1);
    } else {
        p->hit(false);
    }
    eng::log("Player hit ball %d", p->getCurrentBallIndex());
    ++moveIndex;
    p->hit(at.x < p->getPositionX());
    StoryRally::holdForReturn(*ball);

    // The points went to the scene before its HP is read here, so this very hit can decide the
    // match.
    if (!opponent()) return;
    // Without a scene no damage is dealt, so the rally goes on.
    if (!scene || scene->getEnemyHp() > 0) {
        swingUsed = true;
        rally.returnToOpponent(*ball);
        return;
    }
    finalBlow(*ball);
}

eng::Sprite* GameLayer01::showBanner(const char* frame) {
    eng::Sprite* banner = eng::Sprite::createWithSpriteFrameName(frame);
    if (!banner) {
        eng::log("GameLayer01: no banner frame \"%s\"", frame);
        return nullptr;
    }
    banner->setPosition(VisibleRect::center());
    addChild(banner, kTagBanner, kTagBanner);
    return banner;
}

void GameLayer01::finalBlow(BallSprite& ball) {
    // Set first, so that touches and strikes arriving during the closing scene are ignored.
    // Counted from the blow, the opponent loses at 1.5 s, the win banner shows at 2 s and the
    // match ends at 3.5 s (1.5 + 2).
    setIsGameOver(true);
    rally.beginFinalBlow(ball);
    runAction(eng::Sequence::create(eng::DelayTime::create(2.f),
                                    eng::CallFunc::create([this] { showBanner("ending_logo_win.png"); })));
    runAction(eng::Sequence::create(eng::DelayTime::create(1.5f), eng::CallFunc::create([this] {
                                        if (EnemySprite* e = opponent()) e->lose();
                                    }),
                                    eng::DelayTime::create(2.f), eng::CallFunc::create([this] { gameEnd(); })));
}

// A ball got past: the match is lost, though not over for the swing until it ends 2 s later.
void GameLayer01::missBall(BallSprite& ball) {
    if (PlayerSprite* p = player()) p->lose();
    if (EnemySprite* e = opponent()) e->win();
    // This flag, and not isGameOver, is what stops touchEnded from here on: a lift in the next 2 s
    // may still clear the red cue, but the ball is no longer judged.
    rally.missed = true;
    showBanner("ending_logo_lose.png");
    rally.decideMatch();
    rally.resetLater(2.f, &ball, [this] { gameEnd(); });
}

void GameLayer01::gameEnd() {
    // Ends the loop that gameStart began, so no further frame is stepped after the scene has been
    // told.
    unscheduleUpdate();
    rally.freezeActors();
    if (GameScene* scene = getGameScene()) scene->gameEnd(false);
}

// --- per-frame step -------------------------------------------------------------------------

void GameLayer01::beforeStep(float dt) { holdTimer += dt; }

// The marker follows the player; the first ball down to zone 1 takes the swing cue (red), and one
// below the zone gets its colour back.
void GameLayer01::followActors(EnemySprite& /*enemy*/, PlayerSprite& p) {
    if (eng::Node* marker = getChildByTag(kTagPlayerMarker)) marker->setPosition(p.getPosition());
    const eng::Rect zone1 = boxOf(kTagZone1);
    for (BallSprite* ball : rally.realBalls) {
        if (!ball->isVisible()) continue;
        const eng::Rect box = ball->getBoundingBox();
        // tintArmed has to drop at once: the ball stays under this edge for many frames, and a
        // second pass would save the half-red colour as the one to restore.
        if (box.getMinY() <= zone1.getMaxY() && tintArmed) {
            tintArmed = false;
            savedBallColor = ball->getColor();
            eng::Action* tint = eng::TintTo::create(0.1f, kCueColour);
            tint->setTag(kTintActionTag);
            ball->runAction(tint);
        } else if (box.getMaxY() <= zone1.getMinY()) {
            ball->setColor(savedBallColor);
        }
    }
}

bool GameLayer01::judgeInFlight(BallSprite& ball, int index, EnemySprite& enemy, PlayerSprite& /*player*/,
                                const eng::Rect& tableBox) {
    return rally.judgeFlight(ball, index, enemy, tableBox, getIsGameOver(), *this);
}

void GameLayer01::update(float dt) { rally.step(dt, *this); }

// --- debug helpers -------------------------------------------------------------------------

void GameLayer01::nodeRemoveFromParentAndCleanup(eng::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

eng::LayerColor* GameLayer01::showDebugView(const eng::Rect& rect, const eng::Color4B& colour, int tag) {
    // The :: is needed because the member overloads hide the free function inside the class, and
    // none of them takes these four arguments.
    return ::showDebugView(this, rect, colour, tag);
}

eng::LayerColor* GameLayer01::showDebugView(const eng::Rect& rect, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                            std::uint8_t a, int tag) {
    return ::showDebugView(this, rect, {r, g, b, a}, tag);
}
