/*
 * Builds one match from setup to result. Both init paths put up a HUD, a pause button that starts
 * disabled and a match layer chosen by mode and tutorial flag, then queue the opening, which
 * starts play at once for a tutorial or shows tap prompts until gameStart. From then on addScore
 * feeds the run's score or drains the opponent's hit points, and gameClear turns the outcome into
 * stored records and the next screen. The flags isGameStart, matchDecided and isGameOver gate
 * these steps, and children are found again by tag, which is also their z order.
 */
#include "Match/GameScene.h"

#include <cstdint>
#include <cstdio>

#include "Bridge/NativeInterface.h"
#include "Input/InputLayer.h"
#include "Match/CutInLayer.h"
#include "Match/GameBonusLayer.h"
#include "Match/Story/GameLayer02.h"
#include "Match/Story/GameLayer03.h"
#include "Match/Endless/GameLayerEndless.h"
#include "Match/Endless/GameLayerEndlessTutorial.h"
#include "Match/MatchLayer.h"
#include "Match/PauseLayer.h"
#include "Match/StageFile.h"
#include "Screens/ClearLayer.h"
#include "Screens/SelectLayer.h"
#include "Screens/TitleLayer.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SceneChange.h"
#include "Utils/SoundManager.h"
#include "Utils/StageResources.h"
#include "Utils/VisibleRect.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "Widgets/MeterSprite.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Saturating.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/Sprite.h"
#include "engine/storage/UserDefault.h"

namespace {

// gameStart schedules its two lambdas under these keys; gameClear and titleTouched need the same
// keys to stop them.
constexpr const char* kUpdateKey = "GameScene.update";
constexpr const char* kClockKey = "GameScene.clockUpdate";
constexpr float kTick = 1.f / 60.f;
// Marks the closing action on the chance game, so removeGacha can tell that a close is already
// running.
constexpr std::uint32_t kGachaCloseTag = 0x6AC4A304u;
constexpr int kScoreFont = 7;
const eng::Color3B kGrey(166, 166, 166);

}  // namespace

// A scene made this way has run only the base init: no HUD, no match layer and no queued opening.
// Playable matches come from createWithGameMode.
GameScene* GameScene::create() { return eng::createAutoreleased<GameScene>(); }

// Climbs two levels, from the input layer to its match layer to the scene, so it yields nullptr
// while either link is missing or the grandparent is of another type. The cast needs the complete
// GameScene type, which this file includes.
GameScene* InputLayer::getGameScene() const {
    const eng::Node* parent = getParent();
    return parent ? dynamic_cast<GameScene*>(parent->getParent()) : nullptr;
}

GameScene* GameScene::sceneWithGameMode(GameMode mode) { return createWithGameMode(mode); }

GameScene* GameScene::createWithGameMode(GameMode mode) {
    auto* scene = new (std::nothrow) GameScene();
    return eng::finishCreate(scene, scene && scene->initWithGameMode(mode));
}

bool GameScene::init() { return eng::Scene::init(); }

bool GameScene::initWithGameMode(GameMode mode) {
    if (!eng::Scene::init()) return false;
    gameMode = mode;
    score = 0;
    isGameStart = false;
    isGameOver = false;
    // Endless play leaves before the hit-point HUD is built; its own init puts a text label under
    // the same kTagScore tag instead of the meter.
    if (mode == GameModeEndless) return initWithEndlessMode();

    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // Without the gauge picture the match is still played; the HUD lines up on its corner.
    eng::Rect gauge(win.width - 10.f, win.height - 5.f, 0.f, 0.f);
    if (auto* frame = eng::Sprite::createWithSpriteFrameName("main_enemy_hp_gauge_1.png")) {
        // The frame is a hidden measuring piece: the meter and the pause button take their height
        // from its bounding box, so anchor and position must be set before the box is read.
        frame->setVisible(false);
        frame->setAnchorPoint(eng::Vec2::ANCHOR_TOP_RIGHT);
        frame->setPosition({win.width - 10.f, win.height - 5.f});
        addChild(frame, kTagGaugeFrame, kTagGaugeFrame);
        gauge = frame->getBoundingBox();
    } else {
        eng::log("GameScene: no hit-point gauge frame");
    }

    if (auto* meter = MeterSprite::create("main_enemy_hp_gauge_1.png", "main_enemy_hp_gauge_2.png")) {
        meter->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_RIGHT);
        meter->setPosition({win.width - 10.f, gauge.getMidY()});
        meter->setPercentage(100.f);
        addChild(meter, kTagScore, kTagScore);
        const int stage = PrivateUserDefault::getCurrentStage();
        const int group = stageGroup(stage);
        char name[64];
        std::snprintf(name, sizeof name, "main_enemy_hp_icon_%d_%d.png", group, stageInGroup(stage));
        if (auto* icon = eng::Sprite::createWithSpriteFrameName(name)) {
            // The icon is placed in the meter's own coordinates and added to it, so it moves with
            // the meter. An icon 40 wide has its position at x = 27.
            icon->setPosition({0.675f * icon->getContentSize().width, meter->getContentSize().height * 0.5f});
            meter->addChild(icon);
        } else {
            eng::log("GameScene: no opponent icon %s", name);
        }
    }
    addPauseMenu(gauge.getMidY());

    eng::Node* layer = createMatchLayer();
    // A match without a layer cannot be played, so init fails here, whereas missing HUD pictures
    // are only logged.
    if (!layer) return false;
    addChild(layer, kTagMatchLayer, kTagMatchLayer);
    runTapStartOnFirstFrame();
    return true;
}

bool GameScene::initWithEndlessMode() {
    // addScore ignores points while enemyHp is below 1. Endless scoring never subtracts from it,
    // so this positive value simply keeps that check open.
    enemyHp = 100;
    bannerShown = false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();

    float menuY = win.height - 10.f;
    float bannerTop = win.height - 10.f;
    if (auto* label = eng::Label::createWithBMFont(StageResources::getFont(kScoreFont), "0")) {
        label->setAnchorPoint(eng::Vec2::ANCHOR_TOP_RIGHT);
        label->setAlignment(eng::TextHAlignment::RIGHT, eng::TextVAlignment::CENTER);
        label->setPosition({win.width - 10.f, win.height - 10.f});
        addChild(label, kTagScore, kTagScore);
        const eng::Rect box = label->getBoundingBox();
        // The pause button lines up with the middle of the score label, and the banner hangs from
        // the label's lower edge. Without a label both fall back to 10 below the top of the
        // window.
        menuY = box.getMidY();
        bannerTop = box.getMinY();
    } else {
        eng::log("GameScene: no score label");
    }
    addPauseMenu(menuY);

    if (auto* banner = eng::Sprite::createWithSpriteFrameName("main_best.png")) {
        banner->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE_LEFT);
        // With a middle-left anchor at x = win.width, the banner waits just beyond the right edge.
        // addScore returns it to this point before sliding it in.
        bannerHome = {win.width, bannerTop - banner->getContentSize().height * 0.5f};
        banner->setPosition(bannerHome);
        addChild(banner, kTagBestBanner, kTagBestBanner);
    } else {
        eng::log("GameScene: no new-best banner");
    }

    eng::Node* layer = createMatchLayer();
    if (!layer) return false;
    addChild(layer, kTagMatchLayer, kTagMatchLayer);
    runTapStartOnFirstFrame();
    return true;
}

// Every mode other than endless, premium included, gets a story layer. The tutorial flag is read
// again in gameTapStart, so it should not change between the two, or the opening would not match
// the layer.
eng::Node* GameScene::createMatchLayer() {
    if (gameMode == GameModeEndless) {
        if (PrivateUserDefault::getShowEndlessTutorial()) return GameLayerEndlessTutorial::create();
        return GameLayerEndless::create();
    }
    if (PrivateUserDefault::getShowTutorial()) return GameLayer02::create();
    return GameLayer03::create();
}

eng::Node* GameScene::createGachaLayer() { return GameBonusLayer::create(); }

void GameScene::reportScore(long long value, int board) { rankingReportScore(value, board); }

void GameScene::addPauseMenu(float midY) {
    auto* item = MenuItemSpriteFrame::create("main_btn_pause.png", "main_btn_pause.png", this, &GameScene::pauseTouched);
    if (!item) {
        eng::log("GameScene: no pause button");
        return;
    }
    // Both states use the same picture, so the grey tint is what shows a press.
    item->setSelectedColor(kGrey);
    auto* menu = eng::Menu::create(item);
    if (!menu) return;
    menu->setPosition({30.f, midY});
    // Stays off through the opening; gameStart switches it on.
    menu->setEnabled(false);
    addChild(menu, kTagPauseMenu, kTagPauseMenu);
}

void GameScene::runTapStartOnFirstFrame() {
    // Going through an action lets init finish first, so gameTapStart finds the match layer and
    // its input layer already in place.
    runAction(eng::Sequence::create(eng::CallFunc::create([this] { gameTapStart(); })));
}

void GameScene::onEnter() {
    eng::Scene::onEnter();
    onSceneEnter(HostSceneMatch);
}

void GameScene::update(float dt) {
    // The base update runs only between the start and the end of play, even though the scheduled
    // tick may still arrive outside that span.
    if (isGameStart && !isGameOver) eng::Scene::update(dt);
}

void GameScene::clockUpdate(float /*dt*/) {
    // The play clock itself belongs to the match layers; this tick only follows the over flag.
    if (isGameOver) return;
}

// --- match layer ---------------------------------------------------------------------------

MatchLayer* GameScene::getMatchLayer() const { return dynamic_cast<MatchLayer*>(getChildByTag(kTagMatchLayer)); }

// Yields nullptr when there is no match layer, which makes setInputTouchEnabled do nothing instead
// of failing.
InputLayer* GameScene::getInputLayer() const {
    MatchLayer* layer = getMatchLayer();
    return layer ? layer->getInputLayer() : nullptr;
}

// These four getters read the same tag, and createMatchLayer fills it with just one of the types.
// Call the one that fits the mode and tutorial flag.
GameLayer02* GameScene::getGameLayer2() const { return getChildByTag<GameLayer02*>(kTagMatchLayer); }
GameLayer03* GameScene::getGameLayer3() const { return getChildByTag<GameLayer03*>(kTagMatchLayer); }
GameLayerEndless* GameScene::getGameLayerEndless() const { return getChildByTag<GameLayerEndless*>(kTagMatchLayer); }
GameLayerEndlessTutorial* GameScene::getGameLayerEndlessTutorial() const {
    return getChildByTag<GameLayerEndlessTutorial*>(kTagMatchLayer);
}
// The meter and the endless label share kTagScore, so the getter must match the mode; addScore
// asks for the meter only after its endless branch has returned.
MeterSprite* GameScene::getScoreLabel() const { return getChildByTag<MeterSprite*>(kTagScore); }
eng::Label* GameScene::getScoreEndlessLabel() const { return getChildByTag<eng::Label*>(kTagScore); }
eng::Menu* GameScene::getPauseMenu() const { return getChildByTag<eng::Menu*>(kTagPauseMenu); }

void GameScene::setPauseMenuEnabled(bool enabled) {
    if (auto* menu = getPauseMenu()) menu->setEnabled(enabled);
}

void GameScene::setInputTouchEnabled(bool enabled) {
    if (auto* input = getInputLayer()) input->setTouchEnabled(enabled);
}

void GameScene::setMatchDecided() {
    // Beyond switching the button off now, the flag makes pauseGame return early and stops
    // gameStart from enabling the button again.
    matchDecided = true;
    setPauseMenuEnabled(false);
}

// --- start ---------------------------------------------------------------------------------

void GameScene::gameTapStart() {
    // In story play, stages divisible by 5 open with the cut-in: stage 7 starts its music here,
    // while stage 10 turns input off and leaves both music and input to endCutIn.
    if (gameMode == GameModeEndless) {
        if (PrivateUserDefault::getCurrentEndlessStage() % 5 == 0) setInputTouchEnabled(true);
        SoundManager::getInstance()->playBackgroundMusic("BGM_InGame.mp3", true);
    } else if (PrivateUserDefault::getCurrentStage() % 5 != 0) {
        SoundManager::getInstance()->playBackgroundMusic("BGM_InGame.mp3", true);
    } else {
        setInputTouchEnabled(false);
        showCutIn();
    }

    const bool tutorial = gameMode == GameModeEndless ? PrivateUserDefault::getShowEndlessTutorial()
                                                      : PrivateUserDefault::getShowTutorial();
    // With a tutorial due there is no tap to wait for: the input layer is told first, then play
    // starts at once. Otherwise the prompts go up and play waits for a call to gameStart.
    if (tutorial) {
        if (auto* input = getInputLayer()) input->setIsNotGameLayer(true);
        gameStart();
    } else {
        gameTapStartTutorial();
    }
}

// Despite its name this serves the opening without a tutorial. It only puts up the two pictures;
// gameStart takes them down.
void GameScene::gameTapStartTutorial() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (auto* prompt = eng::Sprite::createWithSpriteFrameName("tap_to_start_1.png")) {
        prompt->setPosition({win.width * 0.5f, win.height * 0.5f});
        const float width = prompt->getContentSize().width;
        // Stretches the picture to the right edge of the visible area: a width of 400 with the
        // edge at 640 gives a scale of 1.6. The check avoids dividing by a zero width.
        if (width > 0.f) prompt->setScale(VisibleRect::right().x / width);
        addChild(prompt, kTagTapStart, kTagTapStart);
    } else {
        eng::log("GameScene: no tap-to-start picture");
    }
    if (auto* pulse = eng::Sprite::createWithSpriteFrameName("tap_to_start_2.png")) {
        pulse->setPosition(VisibleRect::center());
        // Swings between 0.95 and 1.05 of full size, 0.7 seconds a round, and has no end of its
        // own; it stops when gameStart removes the sprite with cleanup.
        pulse->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::ScaleTo::create(0.35f, 0.95f), eng::ScaleTo::create(0.35f, 1.05f))));
        addChild(pulse, kTagTapStartPulse, kTagTapStartPulse);
    } else {
        eng::log("GameScene: no pulsing tap-to-start picture");
    }
}

void GameScene::gameStart() {
    removeChildByTag(kTagTapStartPulse, true);
    removeChildByTag(kTagTapStart, true);
    schedule([this](float dt) { update(dt); }, kTick, kUpdateKey);
    schedule([this](float dt) { clockUpdate(dt); }, kTick, kClockKey);
    if (MatchLayer* layer = getMatchLayer()) layer->gameStart();
    // A match already decided keeps its pause button off.
    setPauseMenuEnabled(!matchDecided && !isGameOver);
    // Set last, so points reported while the layer is still starting are dropped by addScore.
    isGameStart = true;
}

// --- boss cut-in ---------------------------------------------------------------------------

void GameScene::showCutIn() {
    // The whole quotient picks the banner: stage 5 gives 1, stage 10 gives 2.
    auto* banner = CutInLayer::create(PrivateUserDefault::getCurrentStage() / 5);
    if (!banner) {
        // Without its banner the match must not stay silent and deaf.
        eng::log("GameScene: no boss cut-in, the match goes on without it");
        endCutIn(nullptr);
        return;
    }
    // Lets the fade below reach the banner's children as well as the banner itself.
    banner->setCascadeOpacityEnabled(true);
    addChild(banner, kTagCutIn, kTagCutIn);
    // The banner stays for 4 seconds, vanishes at once through a fade of zero length, and endCutIn
    // follows half a second later, at 4.5 seconds. The action runs on the banner, a child of this
    // scene, so both captured pointers are valid when the callback fires.
    banner->runAction(eng::Sequence::create(eng::DelayTime::create(4.f), eng::FadeOut::create(0.f),
                                            eng::DelayTime::create(0.5f),
                                            eng::CallFunc::create([this, banner] { endCutIn(banner); })));
}

void GameScene::endCutIn(eng::Node* banner) {
    SoundManager::getInstance()->stopSound("SE_Flame_Loop.mp3");
    // If the match ended during the cut-in, its music and input must stay off; the flame sound and
    // the banner are cleared either way.
    if (!isGameOver) {
        SoundManager::getInstance()->playBackgroundMusic("BGM_InGame.mp3", true);
        setInputTouchEnabled(true);
    }
    if (banner) banner->removeFromParentAndCleanup(true);
}

// --- scoring -------------------------------------------------------------------------------

void GameScene::setEnemyHpFromStage(float stageHp) {
    // Current and base points start equal, so addScore measures each hit against the full amount.
    // Saturating keeps a value beyond the int range at its limit.
    setEnemyHp(eng::saturatingCast<int>(stageHp));
    setEnemyHpBase(eng::saturatingCast<int>(stageHp));
}

void GameScene::addScore(long long n) {
    if (!isGameStart || enemyHp < 1) return;
    if (gameMode == GameModeEndless) {
        score += n;
        // The table is written only in gameClear, so the old best stays the mark for the whole
        // run. With a best of 100, a score of 100 shows nothing and 101 shows the banner, once.
        if (getBestPoint(gameMode, 1) < score && !bannerShown && !PrivateUserDefault::getShowEndlessTutorial()) {
            if (auto* banner = getChildByTag(kTagBestBanner)) {
                bannerShown = true;
                banner->stopAllActions();
                banner->setPosition(bannerHome);
                banner->setOpacity(255);
                // Moving left by its own scaled width brings the banner flush with the right edge,
                // where it fades out over a second.
                banner->runAction(eng::Sequence::create(
                    eng::MoveBy::create(0.5f, {-banner->getContentSize().width * banner->getScaleX(), 0.f}),
                    eng::FadeOut::create(1.f)));
            }
        }
        if (auto* label = getScoreEndlessLabel()) {
            char text[16];
            // A 32-bit number takes at most 11 characters with its sign, so the buffer has room.
            std::snprintf(text, sizeof text, "%d", static_cast<std::int32_t>(score));
            label->setString(text);
        }
        return;
    }

    enemyHp -= static_cast<std::int32_t>(n);
    auto* meter = getScoreLabel();
    if (enemyHpBase <= 0) eng::log("GameScene: hit-point base %d, the meter only shows the end", enemyHpBase);
    if (meter) {
        // Forced to empty, because the whole-percent steps may not add up to 100. With a base of
        // 300, a hit of 10 lowers the meter by 3, not 3.33, so thirty such hits would leave 10
        // percent showing at zero points.
        if (enemyHp <= 0) {
            meter->setPercentage(0.f);
        } else if (enemyHpBase > 0) {
            // Truncated to a whole percent: the meter steps so.
            // NOLINTNEXTLINE(bugprone-integer-division)
            const auto step = static_cast<float>((n * 100) / static_cast<long long>(enemyHpBase));
            meter->setPercentage(meter->getPercentage() - step);
        }
    }
    eng::log("Hp %d", enemyHp);
    eng::log("Percent %f", static_cast<double>(meter ? meter->getPercentage() : 0.f));
}

// --- chance game ---------------------------------------------------------------------------

void GameScene::showGacha() {
    // One chance game at a time: a second would charge its price again.
    if (getChildByTag(kTagGacha)) return;
    if (eng::Node* gacha = createGachaLayer()) {
        addChild(gacha, kTagGacha, kTagGacha);
        return;
    }
    // Nothing to show: hand the layer its input and menu back at once.
    if (MatchLayer* layer = getMatchLayer()) layer->removeGacha();
}

void GameScene::removeGacha() {
    eng::Node* gacha = getChildByTag(kTagGacha);
    // A repeated request during the quarter-second fade finds the tagged action and stops here, so
    // the game is removed, and the layer told, only once.
    if (!gacha || gacha->getActionByTag(kGachaCloseTag)) return;
    gacha->setCascadeOpacityEnabled(true);
    auto* close = eng::Sequence::create(eng::FadeOut::create(0.25f), eng::CallFunc::create([this, gacha] {
        gacha->removeFromParentAndCleanup(true);
        if (MatchLayer* layer = getMatchLayer()) layer->removeGacha();
    }));
    close->setTag(kGachaCloseTag);
    gacha->runAction(close);
}

// --- pause ---------------------------------------------------------------------------------

void GameScene::pauseTouched(eng::Ref* /*sender*/) {
    SoundManager::getInstance()->playSound("SE_Enter.mp3");
    pauseGame(false);
}

void GameScene::pauseGame(bool prepare) {
    // A decided or finished match is not paused: its ending must run to its records.
    if (matchDecided || isGameOver) return;
    onSceneEnter(HostScenePause);
    // A second pause request keeps the overlay that is already up instead of stacking another.
    if (!getChildByTag(kTagPause)) {
        if (auto* overlay = PauseLayer::create(this, prepare)) addChild(overlay, kTagPause, kTagPause);
    }
    setPauseMenuEnabled(false);
    setInputTouchEnabled(false);
    eng::Director::getInstance()->pause();
    SoundManager::getInstance()->pauseBackgroundMusic();
}

void GameScene::restartTouched() {
    SoundManager::getInstance()->playSound("SE_Enter.mp3");
    // Undoes pauseGame step by step: the director, the music, the pause button and the input.
    eng::Director::getInstance()->resume();
    SoundManager::getInstance()->resumeBackgroundMusic();
    setPauseMenuEnabled(true);
    setInputTouchEnabled(true);
}

void GameScene::titleTouched() {
    SoundManager::getInstance()->playSound("SE_Enter.mp3");
    stopAllActions();
    unschedule(kUpdateKey);
    unschedule(kClockKey);
    unscheduleUpdate();
    // Set before the director resumes: a cut-in still on screen then ends without starting the
    // match music over the title music. Leaving this way stores no score and no stage progress.
    isGameOver = true;
    eng::Director::getInstance()->resume();
    SoundManager::getInstance()->playBackgroundMusic("BGM_Title.mp3", true);
    fadeToScene(TitleLayer::scene(), 0.8f, "GameScene");
}

void GameScene::moreAppsTouched() {
    SoundManager::getInstance()->playSound("SE_Enter.mp3");
    launchWebView("appinfo");
    reportFlurryWithEvent("P_HOUSEAD_APPS");
}

// --- end -----------------------------------------------------------------------------------

void GameScene::gameEnd(bool /*flag*/) {
    PrivateUserDefault::setShowMapName(false);
    SoundManager::getInstance()->setBackgroundMusicVolume(1.f);
    // A second call still resets the map-name flag and the music volume above, but must not reach
    // gameClear again, which would enter the score in the table twice.
    if (isGameOver) return;
    isGameOver = true;
    setPauseMenuEnabled(false);
    SoundManager::getInstance()->stopBackgroundMusic();
    gameClear();
}

void GameScene::gameClear() {
    SoundManager::getInstance()->stopAllSound();
    unschedule(kClockKey);
    unschedule(kUpdateKey);
    // Repeats what gameEnd has set, so that a direct call to gameClear also leaves the match over
    // and its controls off.
    isGameOver = true;
    setPauseMenuEnabled(false);
    setInputTouchEnabled(false);

    // Board 2 receives the endless score, board 1 the stage just played; the latter must be read
    // before a win advances the current stage.
    if (gameMode == GameModeEndless) {
        reportScore(score, 2);
    } else {
        reportScore(PrivateUserDefault::getCurrentStage(), 1);
    }

    {
        // The table moves down in one transaction: a kill half-way would drop the old best.
        PrivateUserDefault::OneFlush table;
        for (int rank = 1; rank <= 3; ++rank) {
            long long old = getBestPoint(gameMode, rank);
            // Finds the first rank the score beats and shifts the rest down. With 50, 30, 10 and a
            // score of 40, rank 2 becomes 40, the old 30 moves to rank 3 and 10 drops out. An
            // equal score does not displace its rank but is tried against the next one.
            if (old < score) {
                setBestPoint(gameMode, rank, score);
                for (int lower = rank + 1; lower <= 3; ++lower) {
                    const long long next = getBestPoint(gameMode, lower);
                    setBestPoint(gameMode, lower, old);
                    old = next;
                }
                break;
            }
        }
    }

    if (gameMode == GameModeEndless) {
        fadeToScene(ClearLayer::sceneWithResult(gameMode, score), 0.3f, "GameScene");
        return;
    }
    // Hit points left mean a loss: back to stage selection with no stage record changed. Zero or
    // below counts as a win.
    if (enemyHp > 0) {
        SoundManager::getInstance()->playBackgroundMusic("BGM_Title.mp3", true);
        fadeToScene(SelectLayer::scene(), 0.8f, "GameScene");
        return;
    }
    // Kept in a local because the block below advances the stored stage, while the choice of the
    // next screen still depends on the stage just won.
    const int stage = PrivateUserDefault::getCurrentStage();
    {
        // The win's records together: the next stage's lock and the unlocked stage agree.
        PrivateUserDefault::OneFlush win;
        PrivateUserDefault::setIsStageUnlock(stage + 1, true);
        if (stage % 5 == 0) PrivateUserDefault::setIsBossDefeat(true);
        PrivateUserDefault::setCurrentStage(stage + 1);
        // Reads back the stage stored one line earlier, so winning stage 7 leaves both the current
        // and the unlocked stage at 8.
        PrivateUserDefault::setUnlockedStage(PrivateUserDefault::getCurrentStage());
    }
    // Every fifth stage goes to the clear screen, the others to stage selection. The lower bound
    // keeps stage 0, which also divides by 5, out of it.
    if (stage % 5 == 0 && stage >= 5) {
        fadeToScene(ClearLayer::sceneWithResult(gameMode, true), 0.3f, "GameScene");
        return;
    }
    SoundManager::getInstance()->playBackgroundMusic("BGM_Title.mp3", true);
    fadeToScene(SelectLayer::scene(), 0.3f, "GameScene");
}

long long GameScene::getBestPoint(GameMode mode, int rank) {
    switch (mode) {
        case GameModeStory: return PrivateUserDefault::getNormalBestScore(rank);
        case GameModePremium: return PrivateUserDefault::getPremiumBestScore(rank);
        case GameModeEndless: return PrivateUserDefault::getEndlessBestScore(rank);
    }
    // Reached only by a value outside the enum; it reads as no best score, and setBestPoint
    // likewise stores nothing for such a mode.
    return 0;
}

void GameScene::setBestPoint(GameMode mode, int rank, long long value) {
    switch (mode) {
        case GameModeStory: PrivateUserDefault::setNormalBestScore(rank, value); break;
        case GameModePremium: PrivateUserDefault::setPremiumBestScore(rank, value); break;
        case GameModeEndless: PrivateUserDefault::setEndlessBestScore(rank, value); break;
    }
}
