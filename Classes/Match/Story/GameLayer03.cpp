#include "Match/Story/GameLayer03.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "Match/GameScene.h"
#include "Match/Story/StoryRally.h"
#include "Sprites/AuraSprite.h"
#include "Sprites/BackgroundSprite.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/FlyType.h"
#include "Sprites/PlayerSprite.h"
#include "Sprites/PowerEffectSprite.h"
#include "Bridge/NativeInterface.h"
#include "Utils/AnimateCreator.h"
#include "Utils/StageResources.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "Utils/DataHelper.h"
#include "Utils/GameViewHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/RandomHelper.h"
#include "Utils/SoundManager.h"
#include "Utils/VisibleRect.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/System.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/storage/UserDefault.h"

namespace {

constexpr int kDiamondFont = 3;
constexpr int kPlusFont = 4;
constexpr unsigned kCountUpTag = 0x53433031;
const eng::Color3B kGrey{166, 166, 166};

}  // namespace

StoryStage readStoryStage(int stageNumber) {
    char file[40];
    std::snprintf(file, sizeof file, "maps/stage_%d.plist", stageNumber);
    return readStageFile(file, "GameLayer03");
}

const StoryRally::Layout& GameLayer03::rallyLayout() {
    static const StoryRally::Layout layout{"GameLayer03", kTagBackground, kTagOpponent, kTagTable, kTagZone1,
                                           kTagZone2, kTagZone3, kZShadow, kTagAura, kZBall, kTagLine,
                                           kTagPlayerShadow, kTagPlayer, kTagPlayerMarker, true, true, true, 0.25,
                                           0.147};
    return layout;
}

GameLayer03* GameLayer03::create() {
    auto* layer = new (std::nothrow) GameLayer03();
    return eng::finishCreate(layer, layer && layer->init());
}

bool GameLayer03::init() {
    if (!eng::Node::init()) return false;
    setContentSize(eng::Director::getInstance()->getWinSize());
    return InputLayer::addTo(this, kTagInputLayer, this) != nullptr;
}

GameLayer03::~GameLayer03() {
    rally.realBalls.clear();
    rally.fakeBalls.clear();
    std::vector<std::string> sheets = {"main_cut_in", "main_cut_in_2", "main_back",   "main_back_2", "main_back_3",
                                       "main_back_4", "main_back_5",   "main_enemy"};
    for (int n = 2; n <= 12; ++n) sheets.push_back("main_enemy_" + std::to_string(n));
    if (!keepsTutorialSheet) sheets.emplace_back("main_tutorial");
    auto* frames = eng::SpriteFrameCache::getInstance();
    for (const std::string& sheet : sheets) frames->removeSpriteFramesFromFile(sheet + ".plist");
    auto* textures = eng::TextureCache::getInstance();
    for (const std::string& sheet : sheets) textures->removeTextureForKey(sheet + ".png");
}

void GameLayer03::onEnter() {
    eng::Node::onEnter();
    if (built) return;
    built = true;
    initObjects();
}

void GameLayer03::onExit() {
    eng::Node::onExit();
    storePendingReward();
    if (videoListener) {
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(videoListener);
        videoListener = nullptr;
    }
}

void GameLayer03::initObjects() {
    powerEffect = nullptr;
    moveIndex = 0;
    stageNumber = PrivateUserDefault::getSelectionMode() == 5 ? PrivateUserDefault::getCurrentEndlessStage()
                                                               : PrivateUserDefault::getCurrentStage();
    if (stageNumber < 1 || stageNumber > 50) {
        eng::log("GameLayer03: stage %d out of range, playing stage 1", stageNumber);
        stageNumber = 1;
    }
    isTouching = false;
    setIsGameOver(false);
    isBallReturned = false;
    isStarted = false;
    musicVolume = 1.f;

    stage = readStoryStage(stageNumber);
    if (GameScene* scene = getGameScene()) {
        scene->setEnemyHp(static_cast<int>(stage.enemyHp));
        scene->setEnemyHpBase(static_cast<int>(stage.enemyHp));
    }
    initBackground(stageGroup(stageNumber));
}

void GameLayer03::initBackground(int group) { rally.build(this, this, this, stageNumber, group); }

EnemySprite* GameLayer03::opponent() const { return rally.opponent(); }
PlayerSprite* GameLayer03::player() const { return rally.player(); }
eng::Node* GameLayer03::table() const { return rally.table(); }
eng::Rect GameLayer03::boxOf(int tag) const { return rally.boxOf(tag); }
BallSprite* GameLayer03::realBall(int index) const { return rally.realBall(index); }

bool GameLayer03::powerUpInUse() const { return powerEffect && powerEffect->getIsPowerUp(); }

InputLayer* GameLayer03::getInputLayer() const { return getChildByTag<InputLayer*>(kTagInputLayer); }

GameScene* GameLayer03::getGameScene() const { return dynamic_cast<GameScene*>(getParent()); }

void GameLayer03::removeGacha() {
    if (auto* input = getInputLayer()) input->setTouchEnabled(true);
    if (eng::Menu* menu = getResultMenu()) menu->setEnabled(true);
    showCount(PrivateUserDefault::getDiamond());
}

// --- start of play and shots ---------------------------------------------------------------

void GameLayer03::gameStart() {
    float delay = 1.f;
    const int choice = PrivateUserDefault::getIsUsingSuperPower();
    const bool down = choice == 1;
    const int owned = choice == 0 ? 0 : down ? PrivateUserDefault::getPowerDown() : PrivateUserDefault::getPowerUp();
    // A stale choice of an item no longer owned must not drive its count below zero.
    if (choice != 0 && owned <= 0) {
        eng::log("GameLayer03: power item %d chosen but none owned, playing without", choice);
        PrivateUserDefault::setIsUsingSuperPower(0);
    }
    if (choice == 0 || owned <= 0) {
        isStarted = true;
    } else {
        delay = 3.f;
        SoundManager::getInstance()->playSound("SE_ITEMef.mp3");
        const EnemySprite* enemy = opponent();
        const PlayerSprite* p = player();
        powerEffect = PowerEffectSprite::create(!down);
        if (powerEffect) {
            const eng::Node* at = down ? static_cast<const eng::Node*>(enemy) : p;
            if (at) powerEffect->setPosition(at->getPosition());
            addChild(powerEffect, down ? kTagPowerDown : kTagPowerUp, down ? kTagPowerDown : kTagPowerUp);
        } else {
            eng::log("GameLayer03: no effect for power item %d", choice);
        }
        if (down) PrivateUserDefault::setPowerDown(owned - 1);
        else PrivateUserDefault::setPowerUp(owned - 1);
        PrivateUserDefault::setIsUsingSuperPower(0);
    }

    if (!rally.serveFirstIdleBall(delay, [this] { isStarted = true; }, false)) isStarted = true;
    scheduleUpdate();
}

void GameLayer03::ballAfterServe(int ballId) { rally.takeServe(ballId); }

void GameLayer03::enemyAfterHit() {
    if (getIsGameOver()) return;
    rally.walkBackLater();
    EnemySprite* enemy = opponent();
    if (!enemy) return;

    long long i = getScore();
    if (i < 0 || i > static_cast<long long>(stage.moves.size()) - 1) {
        i = 0;
        setScore(0);
    }
    const auto at = static_cast<std::size_t>(i);
    currentSpeed = stage.speeds[at];
    BallSprite* ball = realBall(enemy->getCurrentBallIndex());
    if (!ball) return;

    // The power-down item slows the opponent's shots by 30 percent.
    const bool slowed = powerEffect && !powerEffect->getIsPowerUp();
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
    const eng::Vec2 playerAt = p ? p->getPosition() : ball->getPlayerPosition();
    auto freshLanding = [ball] { ball->setCurrentPositionIndex(-1); };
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

void GameLayer03::ballAfterFly(const eng::Vec2& /*landing*/) {}

void GameLayer03::changeTouchStatus(InputLayer::TouchStatus /*status*/) {}
void GameLayer03::changeTouchMoved(const eng::Vec2& /*delta*/) {}

void GameLayer03::touchBegan(const eng::Vec2& point) {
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
    StoryRally::dragPlayer(*p, point.x - lastTouch.x);
    if (powerUpInUse()) powerEffect->setPosition(p->getPosition());
    lastTouch = point;
}

void GameLayer03::touchEnded(const eng::Vec2& /*point*/) {
    isTouching = false;
    if (getIsGameOver() || rally.missed || !isStarted) return;
    if (PlayerSprite* p = player(); p && p->getCurrentDirection() != 4) p->stay();
}

// --- judgement -----------------------------------------------------------------------------

void GameLayer03::returnBall(BallSprite& ball) {
    GameScene* scene = getGameScene();
    PlayerSprite* p = player();
    if (scene) scene->addScore(powerUpInUse() ? 2 : 1);
    eng::log("Player hit ball %d", p->getCurrentBallIndex());
    setScore(getScore() + 1);
    p->hit(ball.getPositionX() < p->getPositionX());
    StoryRally::holdForReturn(ball);
    // Without a scene no damage is dealt, so the rally goes on.
    if (scene && scene->getEnemyHp() < 1) {
        finalBlow(ball);
        return;
    }
    isBallReturned = true;
    rally.returnToOpponent(ball);
}

void GameLayer03::missBall(BallSprite& ball) {
    setIsGameOver(true);
    rally.loseToMiss(ball, [this] { gameEnd(false); });
}

void GameLayer03::finalBlow(BallSprite& ball) {
    setIsGameOver(true);
    rally.beginFinalBlow(ball);
    runAction(eng::Sequence::create(eng::DelayTime::create(1.5f), eng::CallFunc::create([this] {
                                        if (EnemySprite* e = opponent()) e->lose();
                                    }),
                                    eng::DelayTime::create(2.25f), eng::CallFunc::create([this] { gameEnd(true); })));
}

// --- result panel ------------------------------------------------------------------------

void GameLayer03::showInterstitialAd() {
    const int count = PrivateUserDefault::getPlayCount() + 1;
    PrivateUserDefault::setPlayCount(count);
    reportFlurryWithGameCount(count);
    showInterstitialAdWithCount(count);
}

eng::Menu* GameLayer03::getResultMenu() const { return getChildByTag<eng::Menu*>(kTagResultMenu); }

eng::Sprite* GameLayer03::addResultPicture(const char* frame) {
    eng::Sprite* picture = eng::Sprite::createWithSpriteFrameName(frame);
    if (!picture) {
        eng::log("GameLayer03: no result picture \"%s\"", frame);
        return nullptr;
    }
    const eng::Vec2 centre = VisibleRect::center();
    picture->setPosition({centre.x + VisibleRect::right().x, centre.y + 0.3f * picture->getBoundingBox().size.height});
    addChild(picture, kTagResult, kTagResult);
    return picture;
}

void GameLayer03::showCount(int diamonds) {
    if (diamondLabel) diamondLabel->setString(std::to_string(diamonds));
}

void GameLayer03::gameEnd(bool won) {
    if (endedWith >= 0) return;
    endedWith = won ? 1 : 0;
    showInterstitialAd();
    rally.freezeActors();

    eng::Sprite* result = addResultPicture(won ? "main_result_win.png" : "main_result_lose.png");
    eng::Sprite* reward = addResultPicture(won ? "main_result_5get.png" : "main_result_1get.png");
    eng::Sprite* frame = addResultPicture("main_result_frame_diamond.png");
    const eng::Size frameSize = frame ? frame->getContentSize() : eng::Size();
    if (frame) {
        plusLabel = eng::Label::createWithBMFont(StageResources::getFont(kPlusFont), won ? "+5" : "+1");
        if (plusLabel) {
            plusLabel->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_LEFT);
            plusLabel->setAlignment(eng::TextHAlignment::LEFT);
            plusLabel->setPosition({0.375f * frameSize.width, 0.21f * frameSize.height});
            frame->addChild(plusLabel);
            plusLabel->runAction(eng::RepeatForever::create(
                eng::Sequence::create(eng::FadeIn::create(0.1f), eng::FadeOut::create(0.1f))));
            eng::Label* label = plusLabel;
            runAction(eng::Sequence::create(eng::DelayTime::create(1.5f),
                                            eng::CallFunc::create([label] { label->setVisible(false); })));
        }
        diamondLabel = eng::Label::createWithBMFont(StageResources::getFont(kDiamondFont),
                                                    std::to_string(PrivateUserDefault::getDiamond()));
        if (diamondLabel) {
            diamondLabel->setPosition({0.275f * frameSize.width, 0.22f * frameSize.height});
            frame->addChild(diamondLabel);
        }
    }
    if (!plusLabel || !diamondLabel) eng::log("GameLayer03: result panel without its labels");
    pendingReward = won ? 5 : 1;
    auto* countUpStart =
        eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([this, won] { countUp(won); }));
    countUpStart->setTag(kCountUpTag);
    runAction(countUpStart);

    const eng::Rect frameBox = frame ? frame->getBoundingBox() : eng::Rect(VisibleRect::center(), eng::Size());
    const float frameX = frame ? frame->getPositionX() : VisibleRect::center().x + VisibleRect::right().x;
    eng::Menu* menu = eng::Menu::create();
    if (menu) {
        menu->setPosition({0.f, 0.f});
        addChild(menu, kTagResultMenu, kTagResultMenu);
        closeButton = MenuItemSpriteFrame::create("main_result_btn_close.png", "main_result_btn_close.png", this,
                                                  &GameLayer03::onMapTouch);
        if (closeButton) {
            closeButton->setSelectedColor(kGrey);
            closeButton->setPosition({frameX + 0.25f * frameBox.size.width,
                                      frameBox.getMinY() + closeButton->getBoundingBox().size.height / 2.f});
            menu->addChild(closeButton);
        }
        if (countsPlayTime())
            videoButton = MenuItemSpriteFrame::create("main_result_btn_movie_1.png", "main_result_btn_movie_1.png", this,
                                                      &GameLayer03::onShowVideo);
        if (videoButton) {
            videoButton->setPosition({frameX, frameBox.getMinY() - videoButton->getBoundingBox().size.height / 2.f});
            videoButton->setOpacity(0);
            videoButton->setVisible(false);
            menu->addChild(videoButton);
        }
    }
    if (!closeButton) eng::log("GameLayer03: result panel without a close button");
    if (countsPlayTime()) movieSprite = eng::Sprite::createWithSpriteFrameName("main_result_btn_movie_1.png");
    if (movieSprite) {
        if (videoButton) movieSprite->setPosition(videoButton->getPosition());
        movieSprite->setVisible(false);
        addChild(movieSprite, kTagResultMenu, kTagResultMenu);
        if (eng::Animate* animate = AnimateCreator::createAnimate("main_result_btn_movie_%d.png", 1, 2, 0.2f))
            movieSprite->runAction(eng::RepeatForever::create(animate));
    }

    if (countsPlayTime()) {
        DataHelper* timer = DataHelper::getInstance();
        if (timer->getTotalTimer() >= kVideoOfferAfter) {
            timer->setTotalTimer(0.f);
            if (videoButton) videoButton->setVisible(true);
            if (movieSprite) movieSprite->setVisible(true);
        }
        auto* store = eng::UserDefault::getInstance();
        store->setFloatForKey("key_total_timer", timer->getTotalTimer());
        store->flush();
    }

    for (int i = 0; i < 5; ++i)
        runAction(eng::Sequence::create(eng::DelayTime::create(0.1f * static_cast<float>(i)),
                                        eng::CallFunc::create([] { SoundManager::getInstance()->playSound("SE_Move_1.mp3"); })));
    const eng::Vec2 slide{-VisibleRect::right().x, 0.f};
    auto slideIn = [&slide](eng::Node* node, float after) {
        if (!node) return;
        if (after > 0.f)
            node->runAction(eng::Sequence::create(eng::DelayTime::create(after), eng::MoveBy::create(0.1f, slide)));
        else
            node->runAction(eng::MoveBy::create(0.1f, slide));
    };
    slideIn(result, 0.f);
    slideIn(reward, 0.1f);
    slideIn(frame, 0.2f);
    slideIn(closeButton, 0.3f);
    slideIn(videoButton, 0.4f);
    slideIn(movieSprite, 0.4f);
}

void GameLayer03::countUp(bool won) {
    const int steps = won ? 5 : 1;
    std::vector<eng::FiniteTimeAction*> actions;
    for (int k = 1; k <= steps; ++k) {
        actions.push_back(eng::DelayTime::create(0.1f));
        actions.push_back(eng::CallFunc::create([this, k, steps] {
            SoundManager::getInstance()->playSound("SE_countup.mp3");
            if (k < steps) {
                showCount(PrivateUserDefault::getDiamond() + k);
                return;
            }
            // A close before this step has stored the reward already.
            if (pendingReward == 0) return;
            showCount(PrivateUserDefault::getDiamond() + pendingReward);
            storePendingReward();
            chanceCheck();
        }));
    }
    auto* sequence = eng::Sequence::create(actions);
    sequence->setTag(kCountUpTag);
    runAction(sequence);
}

void GameLayer03::storePendingReward() {
    if (pendingReward == 0) return;
    const int reward = pendingReward;
    pendingReward = 0;
    stopActionByTag(kCountUpTag);
    PrivateUserDefault::setDiamond(PrivateUserDefault::getDiamond() + reward);
}

void GameLayer03::chanceCheck() {
    if (PrivateUserDefault::getDiamond() < kChancePrice) return;
    // One hand-over at a time: a second chance game would charge its price again.
    if (getChildByTag(kTagChanceBanner)) return;
    GameScene* scene = getGameScene();
    if (scene && scene->getChildByTag(GameScene::kTagGacha)) return;
    eng::Sprite* banner = eng::Sprite::createWithSpriteFrameName("main_result_item_chanse.png");
    if (!banner) {
        eng::log("GameLayer03: no chance banner, the chance game waits for the next match");
        return;
    }
    if (InputLayer* input = getInputLayer()) input->setTouchEnabled(false);
    if (eng::Menu* menu = getResultMenu()) menu->setEnabled(false);
    const eng::Vec2 centre = VisibleRect::center();
    banner->setOpacity(0);
    banner->setPosition({centre.x, centre.y + 0.15f * banner->getBoundingBox().size.height});
    addChild(banner, kTagChanceBanner, kTagChanceBanner);
    banner->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.25f), eng::CallFunc::create([] { SoundManager::getInstance()->playSound("SE_sc_chance.mp3"); }),
        eng::FadeIn::create(0.5f), eng::DelayTime::create(0.75f), eng::CallFunc::create([] {
            SoundManager::getInstance()->setBackgroundMusicVolume(1.f);
        }),
        eng::FadeOut::create(0.25f), eng::CallFunc::create([this] {
            if (GameScene* s = getGameScene()) s->showGacha();
        }),
        eng::RemoveSelf::create(true)));
}

void GameLayer03::onMapTouch(eng::Ref* /*sender*/) {
    SoundManager::getInstance()->playSound("SE_Enter.mp3");
    storePendingReward();
    if (GameScene* scene = getGameScene()) scene->gameEnd(false);
}

bool GameLayer03::showVideoAd() {
    if (!getIsConnected()) return false;
    if (getVardeluneVideoAdType() == "S" && isEnableShowVideoAdStir()) {
        SoundManager::getInstance()->pauseBackgroundMusic();
        return showVideoAdStir();
    }
    return false;
}

void GameLayer03::onShowVideo(eng::Ref* /*sender*/) {
    SoundManager::getInstance()->playSound("SE_Enter.mp3");
    if (!showVideoAd()) {
        SoundManager::getInstance()->resumeBackgroundMusic();
        if (getIsConnected())
            eng::sys::messageBox("時間を置いて再度お試しください。", "動画を表示できませんでした。");
        else
            eng::sys::messageBox("接続を確認してお試しください。", "インターネットに接続できませんでした。");
    }
    if (!videoListener)
        videoListener = eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            kEventVideoCompleted, [this](eng::EventCustom* event) { onRewardVideoComplete(event); });
    if (videoButton) {
        videoButton->removeFromParentAndCleanup(true);
        videoButton = nullptr;
    }
    if (movieSprite) {
        movieSprite->removeFromParentAndCleanup(true);
        movieSprite = nullptr;
    }
}

void GameLayer03::onRewardVideoComplete(eng::EventCustom* event) {
    const auto* flag = event ? static_cast<const eng::Value*>(event->getUserData()) : nullptr;
    const bool finished = flag && flag->getType() == eng::Value::Type::BOOLEAN && flag->asBool();
    if (!finished) {
        eng::log("GameLayer03: the video did not finish, no reward");
        return;
    }
    // One reward per offer: later reports of the same video pay nothing.
    if (videoListener) {
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(videoListener);
        videoListener = nullptr;
    }
    onVideoComplete();
}

void GameLayer03::onVideoComplete() {
    if (plusLabel) {
        plusLabel->setString("+" + std::to_string(kVideoReward));
        plusLabel->setVisible(true);
        eng::Label* label = plusLabel;
        runAction(eng::Sequence::create(eng::DelayTime::create(1.f),
                                        eng::CallFunc::create([label] { label->setVisible(false); })));
    }
    PrivateUserDefault::setDiamond(PrivateUserDefault::getDiamond() + kVideoReward);
    showCount(PrivateUserDefault::getDiamond() - kVideoReward);
    std::vector<eng::FiniteTimeAction*> actions;
    for (int k = kVideoReward - 1; k >= 0; --k) {
        if (k < kVideoReward - 1) actions.push_back(eng::DelayTime::create(0.05f));
        actions.push_back(eng::CallFunc::create([this, k] {
            SoundManager::getInstance()->playSound("SE_countup.mp3");
            showCount(PrivateUserDefault::getDiamond() - k);
            if (k == 0) chanceCheck();
        }));
    }
    runAction(eng::Sequence::create(actions));
}

// --- per-frame step -------------------------------------------------------------------------

void GameLayer03::beforeStep(float dt) {
    if (!countsPlayTime()) return;
    DataHelper* timer = DataHelper::getInstance();
    timer->setTotalTimer(timer->getTotalTimer() + dt);
}

void GameLayer03::followActors(EnemySprite& enemy, PlayerSprite& p) {
    if (eng::Node* marker = getChildByTag(kTagPlayerMarker)) marker->setPosition(p.getPosition());
    if (powerEffect && !powerEffect->getIsPowerUp()) powerEffect->setPosition(enemy.getPosition());
}

void GameLayer03::judgeBeforeFlights(EnemySprite& enemy, PlayerSprite& p, const eng::Rect& tableBox, float dt) {
    if (getIsGameOver()) {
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
    removeChildByTag(tag, true);
    eng::LayerColor* view = eng::LayerColor::create(colour, rect.size.width, rect.size.height);
    if (!view) return nullptr;
    view->setPosition(rect.origin);
    addChild(view, tag, tag);
    return view;
}
