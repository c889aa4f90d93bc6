/*
 * Plays a story match in which the finger only walks the player; there is no swing, and the frame
 * loop decides whether a ball is reached. gameStart spends a chosen item and serves, and
 * enemyAfterHit then picks each shot by the scene's score. On each step judgeBeforeFlights has the
 * rally judge the reach, and returnBall scores and sends the ball back. A missed ball sets the
 * game-over flag, which fades the music, and leads to gameEnd, which opens the result panel once.
 * The flags started, touching and returned tie the touches, the serve and the flights together.
 */
#include "Match/Alternative/GameLayer04.h"

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Input/InputLayer.h"
#include "Match/DebugView.h"
#include "Match/GameScene.h"
#include "Match/MatchSheets.h"
#include "Match/Story/ResultPanel.h"
#include "Match/Story/StoryRally.h"
#include "Match/Endless/ScoreRamp.h"
#include "Match/StageFile.h"
#include "Bridge/NativeInterface.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/FlyType.h"
#include "Sprites/PlayerSprite.h"
#include "Sprites/PowerEffectSprite.h"
#include "Utils/DataHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/events/Event.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/System.h"
#include "engine/storage/UserDefault.h"

// Below the ramp's first band, and in a fake series, the story opponent plays the plain shot.
int drawRampShot(EndlessDecks& decks, EnemySprite& opponent, long long s) {
    // Returning here leaves the decks untouched: scores 0 to 4 and shots of a fake series use up
    // no draw, and a score of 5 outside a series makes the first one.
    if (opponent.getIsInFakeMode() || s < 5) return FlyTypeNormal;
    return drawStandardShot(decks, opponent, s);
}

RampStage readRampStage(int stageNumber) {
    char file[40];
    std::snprintf(file, sizeof file, "maps/stage_%d.plist", stageNumber);
    RampStage stage;
    const std::optional<eng::ValueMap> opened = openStageFile(file, "GameLayer04");
    // Without a file the stage keeps the defaults of RampStage, and both lists stay as that type
    // sets them.
    if (!opened) return stage;
    // Checked, and its faults logged, as every story stage is; the two lists are kept as found.
    stage.enemyHp = readStageFile(*opened, file, "GameLayer04").enemyHp;
    // Returns a copy of the list; a missing key or a value of another type gives an empty one. The
    // end test must come first, because the iterator is read right after it. enemyAfterHit draws
    // its shots from the decks and does not use these lists.
    const auto listOf = [&opened](const char* key) {
        const auto it = opened->find(key);
        return it != opened->end() && it->second.getType() == eng::Value::Type::VECTOR ? it->second.asValueVector()
                                                                                        : eng::ValueVector{};
    };
    stage.moves = listOf("move_list");
    stage.speeds = listOf("speed_list");
    return stage;
}

// --- set-up ------------------------------------------------------------------------------

const StoryRally::Layout& GameLayer04::rallyLayout() {
    // Only target zone 1; no aura, timing line or marker.
    static const StoryRally::Layout layout{.owner = "GameLayer04",
                                           .background = kTagBackground,
                                           .opponent = kTagOpponent,
                                           .table = kTagTable,
                                           .zone1 = kTagZone1,
                                           .zShadow = kZShadow,
                                           .zBall = kZBall,
                                           .playerShadow = kTagPlayerShadow,
                                           .player = kTagPlayer,
                                           .backgroundAtTop = true,
                                           .tableLowOnShortScreen = true,
                                           .zonesHidden = true,
                                           .playerDrop = 0.25,
                                           .missLine = 0.147};
    return layout;
}

GameLayer04* GameLayer04::create() {
    auto* layer = new (std::nothrow) GameLayer04();
    return eng::finishCreate(layer, layer && layer->init());
}

bool GameLayer04::init() {
    if (!eng::Node::init()) return false;
    setContentSize(eng::Director::getInstance()->getWinSize());
    InputLayer::addTo(this, kTagInputLayer, this);
    // The callbacks capture this, so they may run only while the layer lives. A video report has
    // to pass acceptVideoReport before anything is paid, and the input layer is given as a
    // function so that it is looked up when it is asked for.
    panel.attach({this, "GameLayer04", true, [this](eng::Ref* sender) { onMapTouch(sender); },
                  [this](eng::Ref* sender) { onShowVideo(sender); },
                  [this](eng::EventCustom* event) {
                      if (panel.acceptVideoReport(event)) onRewardVideoComplete();
                  },
                  [this] { return getInputLayer(); }});
    return true;
}

GameLayer04::~GameLayer04() {
    rally.realBalls.clear();
    rally.fakeBalls.clear();
    dropMatchSheets(OpponentSheets::Grouped, true);
}

void GameLayer04::onEnter() {
    eng::Node::onEnter();
    // A layer moved to another parent enters again; its actors are made once.
    if (built) return;
    built = true;
    initObjects();
}

void GameLayer04::onExit() {
    // Leaving while the end still counts would lose its reward.
    panel.leave();
    eng::Node::onExit();
}

void GameLayer04::initObjects() {
    powerEffect = nullptr;
    // The order counts from here: the number picks the file, the file gives the HP for the scene,
    // and the actors are built after that.
    stageNumber = playedStage("GameLayer04");
    touching = false;
    returned = false;
    started = false;
    setIsGameOver(false);
    fadeVolume = 1.f;

    stage = readRampStage(stageNumber);
    if (GameScene* scene = getGameScene()) scene->setEnemyHpFromStage(stage.enemyHp);
    initBackground(stageGroup(stageNumber));
    decks.reset();
}

void GameLayer04::initBackground(int group) { rally.build(this, this, this, stageNumber, group); }

EnemySprite* GameLayer04::opponent() const { return rally.opponent(); }
PlayerSprite* GameLayer04::player() const { return rally.player(); }
eng::Node* GameLayer04::table() const { return rally.table(); }
eng::Rect GameLayer04::boxOf(int tag) const { return rally.boxOf(tag); }

BallSprite* GameLayer04::fakeBall(int index) const {
    // The negative test comes before the cast, which would turn -1 into a huge index. On nullptr
    // enemyAfterHit gives up the shot.
    if (index < 0 || static_cast<std::size_t>(index) >= rally.fakeBalls.size()) {
        eng::log("GameLayer04: no fake ball %d", index);
        return nullptr;
    }
    return rally.fakeBalls.at(static_cast<std::size_t>(index));
}

// With no effect on the layer both this and powerDownActive are false, so one is not the opposite
// of the other.
bool GameLayer04::powerUpActive() const { return powerEffect && powerEffect->getIsPowerUp(); }
bool GameLayer04::powerDownActive() const { return powerEffect && !powerEffect->getIsPowerUp(); }

InputLayer* GameLayer04::getInputLayer() const { return getChildByTag<InputLayer*>(kTagInputLayer); }

// Gives nullptr for a parent of another type as well as for none. The match then plays on with a
// score of 0, which means plain shots, and awards no points.
GameScene* GameLayer04::getGameScene() const { return dynamic_cast<GameScene*>(getParent()); }

// --- serve and shots ---------------------------------------------------------------------

void GameLayer04::gameStart() {
    float extraDelay = 0.f;
    // 0 means no item, 1 the power-down, and another value the power-up. An item adds 2 s to the
    // wait, so the serve comes after 3 s instead of 1 s.
    int choice = PrivateUserDefault::getIsUsingSuperPower();
    if (choice != 0) {
        // A stale choice with no item left to spend plays as no item.
        const int count = choice == 1 ? PrivateUserDefault::getPowerDown() : PrivateUserDefault::getPowerUp();
        if (count <= 0) {
            eng::log("GameLayer04: item %d chosen with none left, playing without", choice);
            choice = 0;
        }
        // Cleared whether or not the item could be used, so the choice counts for this match
        // alone.
        PrivateUserDefault::setIsUsingSuperPower(0);
    }
    if (choice != 0) {
        extraDelay = 2.f;
        SoundManager::getInstance()->playSound("SE_ITEMef.mp3");
        const bool up = choice != 1;
        const eng::Node* anchor = up ? static_cast<eng::Node*>(player()) : static_cast<eng::Node*>(opponent());
        if (PowerEffectSprite* effect = PowerEffectSprite::create(up)) {
            if (anchor) effect->setPosition(anchor->getPosition());
            addChild(effect, up ? kTagPowerUp : kTagPowerDown, up ? kTagPowerUp : kTagPowerDown);
            powerEffect = effect;
        }
        if (up)
            PrivateUserDefault::addPowerUp(-1);
        else
            PrivateUserDefault::addPowerDown(-1);
    } else {
        // Without an item the player can be moved at once. With one, started waits for the serve's
        // callback below, and touches are ignored until then.
        started = true;
    }

    rally.serveFirstIdleBall(extraDelay + 1.f, [this] { started = true; }, true);
    scheduleUpdate();
}

void GameLayer04::ballAfterServe(int ballId) { rally.takeServe(ballId); }

void GameLayer04::ballAfterFly(const eng::Vec2& /*landing*/) {}

// Clears the mark that returnBall sets. Without this the next flight would reach judgeReach as
// already returned.
void GameLayer04::moveLineAfterFly(float /*duration*/, float /*startY*/, float /*endY*/) { returned = false; }

void GameLayer04::enemyAfterHit() {
    if (getIsGameOver()) return;
    rally.walkBackLater();
    EnemySprite* enemy = opponent();
    if (!enemy) return;

    const GameScene* scene = getGameScene();
    const long long s = scene ? scene->getScore() : 0;
    const int shot = enemy->getIsInFakeMode() ? static_cast<int>(FlyTypeNormal) : drawRampShot(decks, *enemy, s);
    // Switching the mode on here makes this very shot the first of the series, since the choice of
    // ball and prepareShot below both read it again.
    if (shot == FlyTypeFake && !enemy->getIsInFakeMode()) enemy->setIsInFakeMode(true);
    speedField = 1.3f;

    const int realIndex = enemy->getCurrentBallIndex();
    int index = realIndex;
    BallSprite* ball = nullptr;
    bool decoy = false;
    // Outside a series the real ball flies. Inside one it flies only when its place equals the
    // number of fakes hit so far; otherwise a decoy does. With a place of 2 and a count going 0,
    // 1, 2, two decoys come first and then the real ball.
    if (!enemy->getIsInFakeMode()) {
        ball = rally.realBall(realIndex);
    } else if (enemy->getRealBallOrder() == enemy->getFakeBallsHit()) {
        ball = rally.realBall(realIndex);
        eng::log("Real ball : %d", realIndex);
    } else {
        index = enemy->getcurrentFakeBallIndex();
        if (index == 0)
            if (BallSprite* real = rally.realBall(realIndex)) real->reset();
        ball = fakeBall(index);
        decoy = true;
    }
    if (!ball) return;
    // Under a power-down the value passed is 1.69 (1.3 * 1.3). speedField itself keeps 1.3, so the
    // factor does not pile up from shot to shot.
    rally.prepareShot(*ball, enemy->getIsInFakeMode(), powerDownActive() ? speedField * 1.3f : speedField,
                      enemy->getIsInDemonMode(), enemy->getPosition());
    eng::log("Position the last ball: %.2f, %.2f", static_cast<double>(rally.hitPoint.x),
             static_cast<double>(rally.hitPoint.y));
    eng::log("Position the enemy: %.2f, %.2f", static_cast<double>(enemy->getPositionX()),
             static_cast<double>(enemy->getPositionY()));
    startFlight(ball, shot, enemy);
    rally.afterShot(*ball);
    if (ball->getIsInFakeMode())
        eng::log("Fake ball %d fly", index);
    else
        eng::log("Ball %d fly", index);
    // A decoy brings no return, so nothing would strike again: the series goes on by itself.
    if (decoy) scheduleFakeSeriesStep(kFakeSeriesWait);
}

// Waits as an action on this layer and then strikes through enemyAfterHit, which books the next
// wait if it sends another decoy. The series is thus a chain of single waits, and it ends by
// itself at game over or once a real ball is visible.
void GameLayer04::scheduleFakeSeriesStep(float delay) {
    runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFunc::create([this] {
                                        if (getIsGameOver()) return;
                                        // A real ball in play or waiting to be struck drives the
                                        // rally itself; only a series left without one is stalled.
                                        for (const BallSprite* real : rally.realBalls)
                                            if (real->isVisible()) return;
                                        // The opponent's walk back ends its step of the series (it
                                        // counts the decoy); the next shot waits for that.
                                        if (rally.walking) {
                                            scheduleFakeSeriesStep(0.1f);
                                            return;
                                        }
                                        enemyAfterHit();
                                    })));
}

void GameLayer04::startFlight(BallSprite* ball, int shot, EnemySprite* enemy) {
    const eng::Vec2 opponentAt = enemy->getPosition();
    // The range test relies on the codes from FlyTypeDemon to FlyTypeDemonSlider being
    // consecutive, with no other shot between them. Demon shots keep the ball's position index;
    // the rest start from -1.
    if (shot >= FlyTypeDemon && shot <= FlyTypeDemonSlider)
        ball->setIsInDemonMode(true);
    else
        ball->setCurrentPositionIndex(-1);
    switch (shot) {
        case FlyTypeFast: ball->flyFast(1.f); break;
        case FlyTypeZigZag: ball->flyZigZagForEndless(); break;
        case FlyTypePause: {
            const PlayerSprite* p = player();
            ball->flyPauseForEndless(p ? p->getPosition() : ball->getPlayerPosition());
            break;
        }
        case FlyTypeNumber7: ball->flyNumber7(opponentAt); break;
        case FlyTypeSeperate: ball->flySeperate(rally.fakeBalls, (eng::sys::lrand48() & 1) ? 3 : 2); break;
        case FlyTypeCurve: ball->flyCurveForEndless(); break;
        case FlyTypeSlider: ball->flySliderForEndless(); break;
        case FlyTypeSpin: ball->flySpinForEndless(); break;
        case FlyTypeN: ball->flyNForEndless(opponentAt); break;
        case FlyTypeDemonFast: ball->flyFast(9.f / 7.f); break;
        case FlyTypeDemonBlink: ball->flyBlinkForEndless(); break;
        // The demon curve and slider use the same flights as the ordinary ones; the demon mode and
        // the kept position index set above are what tell them apart. The demon fast shot differs
        // in its factor too, 9/7 or about 1.29 against 1.
        case FlyTypeDemonCurve: ball->flyCurveForEndless(); break;
        case FlyTypeDemonSlider: ball->flySliderForEndless(); break;
        // Codes without a case land here, FlyTypeFake and FlyTypeDemon among them.
        default: ball->flyForEndless(); break;
    }
}

// --- end ---------------------------------------------------------------------------------

void GameLayer04::missBall(BallSprite& ball) {
    // Set before the losing scene starts, so that no further shot or touch counts and
    // judgeBeforeFlights begins to fade the music while gameEnd is still to come.
    setIsGameOver(true);
    rally.loseToMiss(ball, [this] { gameEnd(false); });
}

// --- result panel ------------------------------------------------------------------------

void GameLayer04::showInterstitialAd() {
    const int count = PrivateUserDefault::addPlayCount(1);
    // The report and the ad both get the count that was just raised, so they agree on the number
    // of the play.
    reportFlurryWithGameCount(count);
    showInterstitialAdWithCount(count);
}

eng::Menu* GameLayer04::getResultMenu() const { return panel.getMenu(); }
eng::MenuItem* GameLayer04::getCloseButton() const { return panel.getCloseButton(); }
eng::MenuItem* GameLayer04::getVideoButton() const { return panel.getVideoButton(); }

void GameLayer04::gameEnd(bool won) {
    // A second end would pay and count the play twice.
    if (panelShown) return;
    panelShown = true;
    showInterstitialAd();
    rally.freezeActors();
    panel.show(won);
}

void GameLayer04::removeGacha() { panel.giveBack(); }

void GameLayer04::onMapTouch(eng::Ref* /*sender*/) {
    SoundManager::getInstance()->playSound("SE_Enter.mp3");
    // The reward is stored before the scene hears of the end, because the scene may then take this
    // layer away.
    panel.storePendingReward();
    if (GameScene* scene = getGameScene()) scene->gameEnd(false);
}

bool GameLayer04::showVideoAd() { return ResultPanel::showVideoAd(); }

void GameLayer04::onShowVideo(eng::Ref* /*sender*/) { panel.takeOffer(); }

// Reached from the report handler given to the panel in init; the payment itself is made by the
// panel through onVideoComplete.
void GameLayer04::onRewardVideoComplete() { onVideoComplete(); }

void GameLayer04::onVideoComplete() { panel.payVideo(); }

// --- per-frame step ----------------------------------------------------------------------

void GameLayer04::returnBall(BallSprite& ball) {
    PlayerSprite* p = player();
    // The power-up doubles the point: 2 for a return instead of 1. Needs a player on the layer, as
    // the lines below use it.
    if (GameScene* scene = getGameScene()) scene->addScore(powerUpActive() ? 2 : 1);
    eng::log("Player hit ball %d", p->getCurrentBallIndex());
    // True when the player stands to the right of the ball, so the stroke goes to its left.
    p->hit(p->getPositionX() > ball.getPositionX());
    StoryRally::holdForReturn(ball);
    returned = true;
    rally.returnToOpponent(ball);
}

void GameLayer04::beforeStep(float dt) {
    // The total is kept in the shared DataHelper and not in the layer, so a new match adds to what
    // is already there.
    DataHelper* data = DataHelper::getInstance();
    data->setTotalTimer(data->getTotalTimer() + dt);
}

void GameLayer04::followActors(EnemySprite& enemy, PlayerSprite& /*player*/) {
    // Only the power-down effect is moved with the opponent on each step; a power-up effect
    // follows the player from touchMoved.
    if (powerDownActive()) powerEffect->setPosition(enemy.getPosition());
}

void GameLayer04::judgeBeforeFlights(EnemySprite& enemy, PlayerSprite& p, const eng::Rect& tableBox, float dt) {
    if (!getIsGameOver()) {
        rally.judgeReach(enemy, p, tableBox, returned, *this);
    } else if (fadeVolume >= 0.f) {
        // The volume falls by the elapsed seconds, so the fade from 1 takes about one second
        // whatever the frame rate. Once the value is under zero the test above ends it.
        fadeVolume -= dt;
        SoundManager::getInstance()->setBackgroundMusicVolume(fadeVolume);
    }
}

void GameLayer04::update(float dt) { rally.step(dt, *this); }

// --- touch control -----------------------------------------------------------------------

void GameLayer04::changeTouchStatus(InputLayer::TouchStatus /*status*/) {}

void GameLayer04::changeTouchMoved(const eng::Vec2& /*delta*/) {}

void GameLayer04::touchBegan(const eng::Vec2& point) {
    // A new touch while one is held is ignored, so it cannot shift lastTouch under the running
    // drag. A touch that begins before started is set stays without effect; the finger has to come
    // down again.
    if (getIsGameOver() || !started || touching) return;
    PlayerSprite* p = player();
    if (!p) return;
    touching = true;
    lastTouch = point;
    p->moveLeft();
}

void GameLayer04::touchMoved(const eng::Vec2& point) {
    if (getIsGameOver() || rally.missed || !started || !touching) return;
    PlayerSprite* p = player();
    if (!p) return;
    if (p->getCurrentDirection() == 0) p->moveLeft();
    // Passes the step since the last move, not since the touch began, so lastTouch must be updated
    // afterwards: x going 100, 112, 107 gives +12 and then -5.
    StoryRally::dragPlayer(*p, point.x - lastTouch.x);
    if (powerEffect) powerEffect->setPosition(p->getPosition());
    lastTouch = point;
}

void GameLayer04::touchEnded(const eng::Vec2& /*point*/) {
    // Cleared before the checks, so that a lift after the match is decided still frees the flag.
    // Below them it could stay set, and touchBegan would refuse the next touch.
    touching = false;
    if (getIsGameOver() || rally.missed || !started) return;
    if (PlayerSprite* p = player(); p && p->getCurrentDirection() != 4) p->stay();
}

// --- debug helpers -----------------------------------------------------------------------

void GameLayer04::nodeRemoveFromParentAndCleanup(eng::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

eng::LayerColor* GameLayer04::showDebugView(const eng::Rect& rect, const eng::Color4B& colour, int tag) {
    // The :: reaches the free function, which the member overloads of the same name hide here.
    return ::showDebugView(this, rect, colour, tag);
}

eng::LayerColor* GameLayer04::showDebugView(const eng::Rect& rect, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                            std::uint8_t a, int tag) {
    return ::showDebugView(this, rect, {r, g, b, a}, tag);
}
