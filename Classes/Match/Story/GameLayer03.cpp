/*
 * Runs one story match as a chain of callbacks around a StoryRally. Entering the scene reads the
 * stage and builds the rally, and gameStart serves and starts the per-frame updates. From then on
 * enemyAfterHit picks each shot, while update lets the rally step and call back into the Rules
 * overrides here. A reached ball ends in returnBall and a lost one in missBall. Two flags split
 * the ending: isGameOver stops judging at once, and endedWith is set later, when gameEnd hands
 * over to the result panel.
 */
#include "Match/Story/GameLayer03.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "Match/DebugView.h"
#include "Match/GameScene.h"
#include "Match/MatchSheets.h"
#include "Match/Story/ResultPanel.h"
#include "Match/Story/StoryRally.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/FlyType.h"
#include "Sprites/PlayerSprite.h"
#include "Sprites/PowerEffectSprite.h"
#include "Bridge/NativeInterface.h"
#include "Utils/DataHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/Event.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/System.h"
#include "engine/storage/UserDefault.h"

StoryStage readStoryStage(int stageNumber) {
    char file[40];
    // The longest int takes 11 characters, so the path needs at most 11 + 11 + 6 + 1 = 29 of the
    // 40 bytes.
    std::snprintf(file, sizeof file, "maps/stage_%d.plist", stageNumber);
    return readStageFile(file, "GameLayer03");
}

const StoryRally::Layout& GameLayer03::rallyLayout() {
    // A function-local static is built once, on the first call, so the returned reference stays
    // valid for every layer that starts its rally from it. Designated initialisers must keep the
    // order in which Layout declares its fields.
    static const StoryRally::Layout layout{.owner = "GameLayer03",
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
                                           .backgroundAtTop = true,
                                           .tableLowOnShortScreen = true,
                                           .zonesHidden = true,
                                           .playerDrop = 0.25,
                                           .missLine = 0.147};
    return layout;
}

GameLayer03* GameLayer03::create() {
    // The nothrow form yields null instead of throwing, which is why the next line tests layer
    // before calling init on it.
    auto* layer = new (std::nothrow) GameLayer03();
    return eng::finishCreate(layer, layer && layer->init());
}

bool GameLayer03::init() {
    if (!eng::Node::init()) return false;
    setContentSize(eng::Director::getInstance()->getWinSize());
    // The panel calls back through this layer, so its buttons and video reports arrive at the
    // handlers below. countsPlayTime is virtual and is read once here to decide whether the panel
    // offers a video; construction is complete by now, so a derived class's answer counts.
    panel.attach({this, "GameLayer03", countsPlayTime(), [this](eng::Ref* sender) { onMapTouch(sender); },
                  [this](eng::Ref* sender) { onShowVideo(sender); },
                  [this](eng::EventCustom* event) { onRewardVideoComplete(event); },
                  [this] { return getInputLayer(); }});
    return InputLayer::addTo(this, kTagInputLayer, this) != nullptr;
}

GameLayer03::~GameLayer03() {
    rally.realBalls.clear();
    rally.fakeBalls.clear();
    // The choice comes from a field because a virtual call made in this destructor would no longer
    // reach a derived class.
    dropMatchSheets(OpponentSheets::Grouped, !keepsTutorialSheet);
}

void GameLayer03::onEnter() {
    eng::Node::onEnter();
    // The node may be entered more than once. Running the set-up again would reset the move index
    // and build the rally a second time.
    if (built) return;
    built = true;
    initObjects();
}

void GameLayer03::onExit() {
    eng::Node::onExit();
    // Leaving in the middle of the count-up still stores the match reward, and the video listener
    // is taken out of the dispatcher.
    panel.leave();
}

void GameLayer03::initObjects() {
    powerEffect = nullptr;
    moveIndex = 0;
    // The order matters from here on: the stage number selects the file, and the file gives the
    // opponent's hit points. The scene is found through getParent, so the layer must already be
    // its child, which holds when this runs from onEnter.
    stageNumber = playedStage("GameLayer03");
    isTouching = false;
    setIsGameOver(false);
    isBallReturned = false;
    isStarted = false;
    musicVolume = 1.f;

    stage = readStoryStage(stageNumber);
    if (GameScene* scene = getGameScene()) scene->setEnemyHpFromStage(stage.enemyHp);
    initBackground(stageGroup(stageNumber));
}

void GameLayer03::initBackground(int group) { rally.build(this, this, this, stageNumber, group); }

EnemySprite* GameLayer03::opponent() const { return rally.opponent(); }
PlayerSprite* GameLayer03::player() const { return rally.player(); }
eng::Node* GameLayer03::table() const { return rally.table(); }
eng::Rect GameLayer03::boxOf(int tag) const { return rally.boxOf(tag); }
BallSprite* GameLayer03::realBall(int index) const { return rally.realBall(index); }

// False without an effect and also for the power-down item, so callers that test this act for the
// power-up alone.
bool GameLayer03::powerUpInUse() const { return powerEffect && powerEffect->getIsPowerUp(); }

InputLayer* GameLayer03::getInputLayer() const { return getChildByTag<InputLayer*>(kTagInputLayer); }

GameScene* GameLayer03::getGameScene() const { return dynamic_cast<GameScene*>(getParent()); }

// Gives back the touch input and menu that the panel's chanceCheck switched off, and refreshes the
// diamond count.
void GameLayer03::removeGacha() { panel.giveBack(); }

// --- start of play and shots ---------------------------------------------------------------

void GameLayer03::gameStart() {
    float delay = 1.f;
    // 0 means no item, 1 the power-down, and any other value is treated as the power-up.
    const int choice = PrivateUserDefault::getIsUsingSuperPower();
    const bool down = choice == 1;
    const int owned = choice == 0 ? 0 : down ? PrivateUserDefault::getPowerDown() : PrivateUserDefault::getPowerUp();
    // A stale choice of an item no longer owned must not drive its count below zero.
    if (choice != 0 && owned <= 0) {
        eng::log("GameLayer03: power item %d chosen but none owned, playing without", choice);
        PrivateUserDefault::setIsUsingSuperPower(0);
    }
    // Without an item the player may move during the one-second wait. With one, isStarted stays
    // false until the serve's callback sets it, so touches are ignored meanwhile.
    if (choice == 0 || owned <= 0) {
        isStarted = true;
    } else {
        delay = 3.f;
        SoundManager::getInstance()->playSound("SE_ITEMef.mp3");
        const EnemySprite* enemy = opponent();
        const PlayerSprite* p = player();
        powerEffect = PowerEffectSprite::create(!down);
        if (powerEffect) {
            // The effect starts on whoever it concerns: the opponent for the power-down, the
            // player for the power-up.
            const eng::Node* at = down ? static_cast<const eng::Node*>(enemy) : p;
            if (at) powerEffect->setPosition(at->getPosition());
            addChild(powerEffect, down ? kTagPowerDown : kTagPowerUp, down ? kTagPowerDown : kTagPowerUp);
        } else {
            eng::log("GameLayer03: no effect for power item %d", choice);
        }
        // Spent and no longer chosen in one transaction: a kill between would spend it again.
        PrivateUserDefault::OneFlush spend;
        if (down) PrivateUserDefault::addPowerDown(-1);
        else PrivateUserDefault::addPowerUp(-1);
        PrivateUserDefault::setIsUsingSuperPower(0);
    }

    // If no ball could be served the callback cannot be relied on, and with isStarted still false
    // every touch would be ignored, so it is set directly.
    if (!rally.serveFirstIdleBall(delay, [this] { isStarted = true; }, false)) isStarted = true;
    scheduleUpdate();
}

void GameLayer03::ballAfterServe(int ballId) { rally.takeServe(ballId); }

void GameLayer03::enemyAfterHit() {
    if (getIsGameOver()) return;
    rally.walkBackLater();
    EnemySprite* enemy = opponent();
    if (!enemy) return;

    // The index wraps round the move list. With 3 moves the valid indices are 0 to 2, so after the
    // third return the index is 3 and play resumes at move 0. The index advances in returnBall,
    // not here.
    long long i = getScore();
    if (i < 0 || i > static_cast<long long>(stage.moves.size()) - 1) {
        i = 0;
        setScore(0);
    }
    const auto at = static_cast<std::size_t>(i);
    // Speeds are read with the same index as moves, which relies on the stage reader filling up a
    // short speed list.
    currentSpeed = stage.speeds[at];
    BallSprite* ball = realBall(enemy->getCurrentBallIndex());
    if (!ball) return;

    // The power-down item slows the opponent's shots by 30 percent.
    const bool slowed = powerEffect && !powerEffect->getIsPowerUp();
    // Only the argument is scaled, for example 1.0 is passed as 1.3. currentSpeed keeps the
    // stage's own value for getCurrentSpeed.
    rally.prepareShot(*ball, enemy->getIsInFakeMode(),
                      slowed ? static_cast<float>(static_cast<double>(currentSpeed) * 1.3) : currentSpeed, false,
                      rally.hitPoint);
    launchShot(enemy, ball, flyTypeForName(stage.moves[at]));
    rally.afterShot(*ball);
    eng::log("Ball %d fly", enemy->getCurrentBallIndex());
}

void GameLayer03::launchShot(EnemySprite* enemy, BallSprite* ball, int flyType) {
    const eng::Vec2 enemyAt = enemy->getPosition();
    const PlayerSprite* p = player();
    // Without a player sprite the ball's own record of the player's position serves as the target.
    const eng::Vec2 playerAt = p ? p->getPosition() : ball->getPlayerPosition();
    auto freshLanding = [ball] { ball->setCurrentPositionIndex(-1); };
    // The lowest random bit decides: an odd number gives 3 balls, an even one 2.
    auto splitCount = [] { return (eng::sys::lrand48() & 1) == 1 ? 3 : 2; };
    switch (flyType) {
        case FlyTypeFast: freshLanding(); ball->flyFast(); break;
        case FlyTypeZigZag: freshLanding(); ball->flyZigZag(); break;
        case FlyTypePause: freshLanding(); ball->flyPause(playerAt); break;
        case FlyTypeNumber7: freshLanding(); ball->flyNumber7(enemyAt); break;
        case FlyTypeSeperate: freshLanding(); ball->flySeperate(rally.fakeBalls, splitCount(), rally.hitPoint); break;
        case FlyTypeSeperateNormal:
            freshLanding();
            ball->flySeperateNormal(rally.fakeBalls, splitCount(), rally.hitPoint);
            break;
        case FlyTypeCurve: freshLanding(); ball->flyCurve(); break;
        case FlyTypeSlider: freshLanding(); ball->flySlider(); break;
        case FlyTypeSpin: freshLanding(); ball->flySpin(); break;
        case FlyTypeN: freshLanding(); ball->flyN(enemyAt); break;
        // The five types from here to HalfSpiral leave the ball's current position index as it is;
        // all the others reset it to -1 first.
        case FlyTypeZoomIn: ball->flyZoomIn(); break;
        case FlyTypeSpiral: ball->flySpiral(); break;
        case FlyTypePauseSeperate: ball->flyPauseSeperate(rally.fakeBalls, 2); break;
        case FlyTypeBackSpin: ball->flyBackSpin(); break;
        case FlyTypeHalfSpiral: ball->flyHalfSpiral(); break;
        default: freshLanding(); ball->fly(); break;
    }
}

// --- flight reports and touches ------------------------------------------------------------

void GameLayer03::moveLineAfterFly(float /*duration*/, float /*startY*/, float /*endY*/) { isBallReturned = false; }

// Nothing happens on landing: hits and misses are judged frame by frame through
// judgeBeforeFlights.
void GameLayer03::ballAfterFly(const eng::Vec2& /*landing*/) {}

// Dragging works from the absolute points given to touchBegan and touchMoved, so these two reports
// are not needed.
void GameLayer03::changeTouchStatus(InputLayer::TouchStatus /*status*/) {}
void GameLayer03::changeTouchMoved(const eng::Vec2& /*delta*/) {}

void GameLayer03::touchBegan(const eng::Vec2& point) {
    // While one touch is held, a further one is ignored and cannot move lastTouch, which would
    // make the player jump.
    if (getIsGameOver() || !isStarted || isTouching) return;
    isTouching = true;
    lastTouch = point;
    if (PlayerSprite* p = player()) p->moveLeft();
}

void GameLayer03::touchMoved(const eng::Vec2& point) {
    if (getIsGameOver() || rally.missed || !isStarted || !isTouching) return;
    PlayerSprite* p = player();
    if (!p) return;
    if (p->getCurrentDirection() == 0) p->moveLeft();
    // Only the sideways distance since the last report counts: from x 100 to x 112 the player is
    // dragged by 12, then lastTouch becomes 112 so that the same distance is not applied twice.
    StoryRally::dragPlayer(*p, point.x - lastTouch.x);
    if (powerUpInUse()) powerEffect->setPosition(p->getPosition());
    lastTouch = point;
}

void GameLayer03::touchEnded(const eng::Vec2& /*point*/) {
    // Cleared before the checks, so a finger lifted after the match is decided does not leave the
    // flag set.
    isTouching = false;
    if (getIsGameOver() || rally.missed || !isStarted) return;
    if (PlayerSprite* p = player(); p && p->getCurrentDirection() != 4) p->stay();
}

// --- judgement -----------------------------------------------------------------------------

void GameLayer03::returnBall(BallSprite& ball) {
    GameScene* scene = getGameScene();
    PlayerSprite* p = player();
    // Scoring comes before the hit point check below, so the hit just made counts towards the
    // final blow.
    if (scene) scene->addScore(powerUpInUse() ? 2 : 1);
    eng::log("Player hit ball %d", p->getCurrentBallIndex());
    // This moves on to the next stage entry and is separate from the points given to the scene
    // above. It always advances by 1, also with the power-up.
    setScore(getScore() + 1);
    // The argument is true when the ball is to the left of the player.
    p->hit(ball.getPositionX() < p->getPositionX());
    StoryRally::holdForReturn(ball);
    // Without a scene no damage is dealt, so the rally goes on.
    if (scene && scene->getEnemyHp() < 1) {
        finalBlow(ball);
        return;
    }
    // Stays set until moveLineAfterFly clears it, and is handed to the rally's reach judgement in
    // between.
    isBallReturned = true;
    rally.returnToOpponent(ball);
}

void GameLayer03::missBall(BallSprite& ball) {
    // Set before the losing sequence runs, because updates go on: without it another ball could be
    // returned or missed before the callback reaches gameEnd.
    setIsGameOver(true);
    rally.loseToMiss(ball, [this] { gameEnd(false); });
}

void GameLayer03::finalBlow(BallSprite& ball) {
    setIsGameOver(true);
    rally.beginFinalBlow(ball);
    // The opponent falls after 1.5 s and the panel comes at 1.5 + 2.25 = 3.75 s. The opponent is
    // looked up when the step fires, not when the sequence is made.
    runAction(eng::Sequence::create(eng::DelayTime::create(1.5f), eng::CallFunc::create([this] {
                                        if (EnemySprite* e = opponent()) e->lose();
                                    }),
                                    eng::DelayTime::create(2.25f), eng::CallFunc::create([this] { gameEnd(true); })));
}

// --- result panel ------------------------------------------------------------------------

void GameLayer03::showInterstitialAd() {
    // The report and the ad request share the one returned count, so they agree on the number.
    const int count = PrivateUserDefault::addPlayCount(1);
    reportFlurryWithGameCount(count);
    showInterstitialAdWithCount(count);
}

eng::Menu* GameLayer03::getResultMenu() const { return panel.getMenu(); }

void GameLayer03::showCount(int diamonds) { panel.showCount(diamonds); }

void GameLayer03::chanceCheck() { panel.chanceCheck(); }

void GameLayer03::gameEnd(bool won) {
    // Only the first call passes, so a match is counted once and gets one panel and one reward.
    if (endedWith >= 0) return;
    endedWith = won ? 1 : 0;
    showInterstitialAd();
    rally.freezeActors();
    panel.show(won);
}

void GameLayer03::onMapTouch(eng::Ref* /*sender*/) {
    SoundManager::getInstance()->playSound("SE_Enter.mp3");
    // Must come before the scene ends the match, or a close during the count-up would depend on
    // onExit to store the reward.
    panel.storePendingReward();
    if (GameScene* scene = getGameScene()) scene->gameEnd(false);
}

bool GameLayer03::showVideoAd() { return ResultPanel::showVideoAd(); }

void GameLayer03::onShowVideo(eng::Ref* /*sender*/) { panel.takeOffer(); }

void GameLayer03::onRewardVideoComplete(eng::EventCustom* event) {
    // Accepting removes the listener before the payment, so a repeated report does not arrive here
    // again.
    if (panel.acceptVideoReport(event)) onVideoComplete();
}

void GameLayer03::onVideoComplete() { panel.payVideo(); }

// --- per-frame step -------------------------------------------------------------------------

void GameLayer03::beforeStep(float dt) {
    if (!countsPlayTime()) return;
    DataHelper* timer = DataHelper::getInstance();
    // The panel's video offer depends on this gathered play time.
    timer->setTotalTimer(timer->getTotalTimer() + dt);
}

void GameLayer03::followActors(EnemySprite& enemy, PlayerSprite& p) {
    if (eng::Node* marker = getChildByTag(kTagPlayerMarker)) marker->setPosition(p.getPosition());
    // The power-down effect follows the opponent every frame; the power-up effect is moved in
    // touchMoved, together with the player.
    if (powerEffect && !powerEffect->getIsPowerUp()) powerEffect->setPosition(enemy.getPosition());
}

void GameLayer03::judgeBeforeFlights(EnemySprite& enemy, PlayerSprite& p, const eng::Rect& tableBox, float dt) {
    if (getIsGameOver()) {
        // The music fades out over about one second and the volume is then left alone. Going on
        // would overwrite the full volume the panel sets when it opens the chance game.
        if (musicVolume >= 0.f) {
            musicVolume -= dt;
            SoundManager::getInstance()->setBackgroundMusicVolume(musicVolume);
        }
        return;
    }
    rally.judgeReach(enemy, p, tableBox, isBallReturned, *this);
}

void GameLayer03::update(float dt) { rally.step(dt, *this); }

// --- debug helpers -------------------------------------------------------------------------

void GameLayer03::nodeRemoveFromParentAndCleanup(eng::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

eng::LayerColor* GameLayer03::showDebugView(const eng::Rect& rect, const eng::Color4B& colour, int tag) {
    // The leading :: selects the free function, which this member of the same name would otherwise
    // hide.
    return ::showDebugView(this, rect, colour, tag);
}
