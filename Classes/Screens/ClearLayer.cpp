/*
 * Builds the result screen from sprite sheet frames, in one layout for a finished stage and
 * another for an endless run, and carries out its buttons. Creation loads the sheet, stores the
 * result, reads the window and then lays out from the button row upwards, since higher pieces take
 * their place from lower ones. Settings kept in PrivateUserDefault choose the logo and the boss
 * cut-in and carry the retry choice. Sharing joins two independent answers, the screen capture and
 * the storage permission, through a few flags, so that whichever arrives last sends the share.
 * Native calls go through one replaceable set of hooks.
 */
#include "Screens/ClearLayer.h"

#include <cstdio>
#include <new>
#include <utility>

#include "Bridge/NativeInterface.h"
#include "Screens/LoadingScene.h"
#include "Screens/SelectLayer.h"
#include "Screens/TitleLayer.h"
#include "Utils/SceneChange.h"
#include "Utils/GameViewHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/RandomHelper.h"
#include "Utils/SoundManager.h"
#include "Utils/StageResources.h"
#include "Utils/VisibleRect.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Capture.h"
#include "engine/render/RenderTexture.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"


namespace {

constexpr const char* kSheet = "ending_gameimage.plist";
constexpr const char* kSheetImage = "ending_gameimage.png";
constexpr const char* kEnterSound = "SE_Enter.mp3";
constexpr const char* kTitleMusic = "BGM_Title.mp3";
constexpr const char* kResultMusic = "BGM_Result.mp3";
constexpr const char* kHashtag = "#ブリンドルマーシュ";
constexpr const char* kLastBossText = "ラスボス撃破！これで俺も卓球王！！";
constexpr const char* kBossText = "ボス撃破！また一つ卓球の腕が磨かれた。";
// Serves both as the stage that earns the game-clear logo and share text and as the upper bound
// for the stage drawn on retry.
constexpr int kLastStage = 50;
constexpr float kLeaveFade = 0.8f;
constexpr float kRowPadding = 20.f;
constexpr int kBoldFont = 8;
const eng::Color3B kPressedGrey(166, 166, 166);

// Built from the bridge on first use. Callers get a reference and look the hook up at each call,
// so a replaced set takes effect at once, even for a screen that already exists.
ClearLayer::Host& host() {
    static ClearLayer::Host h = ClearLayer::bridgeHost();
    return h;
}

// Copied into a layer by readWindow(), so a change reaches layers initialised afterwards and not
// those already laid out.
int& platformOverride() {
    static int platform = ClearLayer::kPlatformAndroid;
    return platform;
}


// A missing node measures 0, which lets the layout sums go on when a button could not be made.
float scaledWidth(const eng::Node* node) { return node ? node->getContentSize().width * node->getScaleX() : 0.f; }
float scaledHeight(const eng::Node* node) { return node ? node->getContentSize().height * node->getScaleY() : 0.f; }

// The best score of rank 1 in the mode's table, as the match scene keeps it.
long long bestPoint(GameMode mode) {
    switch (mode) {
        case GameModeStory: return PrivateUserDefault::getNormalBestScore(1);
        case GameModePremium: return PrivateUserDefault::getPremiumBestScore(1);
        case GameModeEndless: return PrivateUserDefault::getEndlessBestScore(1);
    }
    // Reached for a mode without a table above; with a best of 0, any score from 1 up then counts
    // as a record.
    return 0;
}

// The same frame serves as normal and pressed picture, so the grey tint is what shows a press. The
// result may be null, and callers have to allow for that.
MenuItemSpriteFrame* makeButton(const char* frame, ClearLayer* target, void (ClearLayer::*handler)(eng::Ref*),
                                float scale) {
    auto* item = MenuItemSpriteFrame::create(frame, frame, target, handler);
    if (!item) {
        eng::log("ClearLayer: no button from frame '%s'", frame);
        return nullptr;
    }
    item->setSelectedColor(kPressedGrey);
    item->setScale(scale);
    return item;
}

eng::Menu* makeMenu(std::initializer_list<eng::MenuItem*> items) {
    auto* menu = eng::Menu::create();
    if (!menu) return nullptr;
    // Null entries are skipped, so one missing button frame costs that button and not the whole
    // row.
    for (auto* item : items)
        if (item) menu->addChild(item);
    return menu;
}

}  // namespace

ClearLayer::Host ClearLayer::bridgeHost() {
    Host h;
    h.sceneEnter = [](int code) { onSceneEnter(code); };
    h.showLeaderBoard = [](int board) { rankingShowLeaderBoard(board); };
    h.reportEvent = [](const char* name) { reportFlurryWithEvent(name); };
    h.reportGameCount = [](int count) { reportFlurryWithGameCount(count); };
    h.showInterstitial = [](int count) { showInterstitialAdWithCount(count); };
    h.showReview = [] { showReviewPopup(); };
    h.permissionHeld = [] { return permissionCheckExternalStorage(); };
    h.requestPermission = [] { return requestPermissionExternalStorage(); };
    h.shareText = [](const char* text) { launchTwitterWithMessage(text); };
    h.shareTextWithImage = [](const char* text, const char* path) { launchTwitterWithImage(text, path); };
    return h;
}

void ClearLayer::setHostForTests(Host h) {
    // A hook left empty keeps the bridge call.
    Host bridge = bridgeHost();
    // Fills just the empty hooks, so the call sites can invoke them unchecked; calling an empty
    // std::function throws. A hook added to Host needs its own line here and in bridgeHost().
    auto keep = [](auto& mine, auto& fallback) {
        if (!mine) mine = std::move(fallback);
    };
    keep(h.sceneEnter, bridge.sceneEnter);
    keep(h.showLeaderBoard, bridge.showLeaderBoard);
    keep(h.reportEvent, bridge.reportEvent);
    keep(h.reportGameCount, bridge.reportGameCount);
    keep(h.showInterstitial, bridge.showInterstitial);
    keep(h.showReview, bridge.showReview);
    keep(h.permissionHeld, bridge.permissionHeld);
    keep(h.requestPermission, bridge.requestPermission);
    keep(h.shareText, bridge.shareText);
    keep(h.shareTextWithImage, bridge.shareTextWithImage);
    host() = std::move(h);
}

void ClearLayer::resetHostForTests() { host() = bridgeHost(); }

void ClearLayer::setPlatformForTests(int platform) { platformOverride() = platform; }

// --- creation ---------------------------------------------------------------------------------

eng::Scene* ClearLayer::sceneWithResult(GameMode mode, bool cleared) {
    auto* scene = eng::Scene::create();
    if (!scene) return nullptr;
    // If the layer cannot be made, the scene is still returned, only without a child, so a
    // non-null result does not prove that the screen exists.
    if (auto* layer = createWithResult(mode, cleared)) scene->addChild(layer, 1, kSceneChildTag);
    return scene;
}

// The type of the second argument picks the layout: bool for a stage result, long long for an
// endless score. A plain int converts equally well to both and does not compile as ambiguous, so
// scores must be passed as long long.
eng::Scene* ClearLayer::sceneWithResult(GameMode mode, long long score) {
    auto* scene = eng::Scene::create();
    if (!scene) return nullptr;
    if (auto* layer = createWithResult(mode, score)) scene->addChild(layer, 1, kSceneChildTag);
    return scene;
}

ClearLayer* ClearLayer::createWithResult(GameMode mode, bool cleared) {
    auto* layer = new (std::nothrow) ClearLayer();
    // The nothrow new gives null when memory runs out, hence the test of layer before the init
    // call.
    return eng::finishCreate(layer, layer && layer->initWithResult(mode, cleared));
}

ClearLayer* ClearLayer::createWithResult(GameMode mode, long long score) {
    auto* layer = new (std::nothrow) ClearLayer();
    return eng::finishCreate(layer, layer && layer->initWithResult(mode, score));
}

// The sheet has to be loaded before initWithResult() runs, because the layout looks its pictures
// up by frame name.
ClearLayer::ClearLayer() { eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet); }

ClearLayer::~ClearLayer() {
    // Undoes the constructor's load in two steps: the frames go from one shared cache and the
    // sheet's texture from the other.
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    eng::TextureCache::getInstance()->removeTextureForKey(kSheetImage);
}

// Must run before either layout, which places things by _centre and picks the row height by
// _platform.
void ClearLayer::readWindow() {
    _winSize = eng::Director::getInstance()->getWinSize();
    setContentSize(_winSize);
    _centre = eng::Vec2(_winSize.width * 0.5f, _winSize.height * 0.5f);
    _platform = platformOverride();
}

bool ClearLayer::initWithResult(GameMode mode, bool cleared) {
    if (!eng::Node::init()) return false;
    _gameMode = mode;
    _isGameClear = cleared;
    _scorePoint = 0;
    // Set on a win only; a lost stage leaves the stored flag as it was.
    if (cleared) PrivateUserDefault::setShowMapName(true);
    readWindow();
    initPortraitLayout();
    return true;
}

bool ClearLayer::initWithResult(GameMode mode, long long score) {
    if (!eng::Node::init()) return false;
    _gameMode = mode;
    _isGameClear = false;
    // Stored before the layout, which prints it into the score label. A later setScorePoint()
    // changes the number used for records and sharing but not the label's text.
    _scorePoint = score;
    readWindow();
    initPortraitLayoutEndless();
    return true;
}

// --- layout -----------------------------------------------------------------------------------

float ClearLayer::rowYFor(float base) const {
    // The wide-screen test comes first and so wins over the platform. A base of 270 gives 135 on a
    // wide portrait screen, 243 on Android otherwise, and 270 elsewhere.
    if (GameViewHelper::isAspectRatioWidePortrait()) return base * 0.5f;
    if (_platform == kPlatformAndroid) return base * 0.9f;
    return base;
}

void ClearLayer::addBackground() {
    // Settled before the background is looked up, so the buttons get their scale even when that
    // frame is missing. The two tests assign rather than multiply, so a device that meets both
    // gets 0.9, not 0.81.
    _buttonScale = 1.f;
    if (GameViewHelper::isAspectRatioWidePortrait()) _buttonScale = 0.9f;
    if (GameViewHelper::isIphone4s()) _buttonScale = 0.9f;

    auto* back = eng::Sprite::createWithSpriteFrameName("ending_back.png");
    if (!back) {
        eng::log("ClearLayer: no background frame 'ending_back.png'");
        return;
    }
    const float rate = GameViewHelper::getBGScaleRate().x;
    back->setScale(rate);
    // Half the scaled height below the visible top brings the picture's upper edge level with it;
    // any excess or shortfall in height shows at the bottom.
    back->setPosition(_centre.x, VisibleRect::top().y - scaledHeight(back) * 0.5f);
    // The constant is passed twice, once as draw order and once as tag, as for the other direct
    // children of this layer. Changing a tag value therefore also changes what covers what.
    addChild(back, kBackgroundTag, kBackgroundTag);
}

void ClearLayer::initPortraitLayout() {
    addBackground();
    _rowY = rowYFor(270.f);

    auto* mapItem = makeButton("ending_btn_map.png", this, &ClearLayer::selectTouched, _buttonScale);
    auto* shareItem = makeButton("ending_btn_twitter.png", this, &ClearLayer::twitterTouched, _buttonScale);
    // Anchored at the bottom centre, so the buttons stand on the row line instead of being centred
    // on it.
    for (auto* item : {mapItem, shareItem})
        if (item) item->setAnchorPoint(eng::Vec2(0.5f, 0.f));
    // createShareButton() finds the button again through this tag.
    if (shareItem) shareItem->setTag(kShareItemTag);
    if (auto* menu = makeMenu({mapItem, shareItem})) {
        menu->alignItemsHorizontallyWithPadding(kRowPadding);
        menu->setPosition(_centre.x, _rowY);
        addChild(menu, kRowMenuTag, kRowMenuTag);
    }

    const char* logoFrame = "ending_logo_win.png";
    if (PrivateUserDefault::getCurrentStage() == kLastStage) {
        PrivateUserDefault::setShowGameClear(true);
        logoFrame = "ending_logo_gameclear.png";
    }
    // The logo goes halfway between this line and the visible top. With the row at 243, a button
    // 100 high and the top at 1136, b is 293 and the logo's y is 293 + 843 / 2 = 714.5.
    const float b = _rowY + scaledHeight(mapItem) * 0.5f;
    const float top = VisibleRect::top().y;
    const eng::Vec2 logoPos(VisibleRect::center().x, b + (top - b) * 0.5f);
    if (auto* logo = eng::Sprite::createWithSpriteFrameName(logoFrame)) {
        logo->setPosition(logoPos);
        addChild(logo, kLogoTag, kLogoTag);
    } else {
        eng::log("ClearLayer: no logo frame '%s'", logoFrame);
    }

    if (!PrivateUserDefault::getIsBossDefeat()) return;
    // Cleared before the picture is looked up, so a defeat is celebrated once and a missing frame
    // does not bring it back on a later result screen.
    PrivateUserDefault::setIsBossDefeat(false);
    char frame[40];
    // Integer division gives one picture per five stages: stage 5 takes number 1 and stage 50
    // takes number 10. The longest possible int still fits the 40 bytes.
    std::snprintf(frame, sizeof frame, "ending_cutin_%d.png", PrivateUserDefault::getCurrentStage() / 5);
    auto* cutIn = eng::Sprite::createWithSpriteFrameName(frame);
    if (!cutIn) {
        eng::log("ClearLayer: no boss cut-in frame '%s'", frame);
        return;
    }
    const eng::Size size = cutIn->getContentSize();
    // With the anchor in the lower left corner, half the size is subtracted below to centre the
    // picture on the logo. The later move therefore steers that corner, not the middle.
    cutIn->setAnchorPoint(eng::Vec2(0.f, 0.f));
    cutIn->setPosition(logoPos.x - size.width * 0.5f, logoPos.y - size.height * 0.5f);
    addChild(cutIn, kCutInTag, kCutInTag);

    // Where the cut-in comes to rest, relative to the share button's size. For a button 100 wide
    // and 100 high that is 247.5 right of the centre and 65 above the row line.
    const eng::Vec2 target(VisibleRect::center().x + 2.5f * scaledWidth(shareItem) - 2.5f,
                           _rowY + scaledHeight(shareItem) * 0.5f + 15.f);
    auto* rock = eng::RepeatForever::create(eng::Sequence::create(
        eng::EaseInOut::create(eng::RotateTo::create(1.f, 15.f), 2.f),
        eng::EaseInOut::create(eng::RotateTo::create(1.f, -15.f), 2.f)));
    // The timed steps before the rocking take 0.5 + 0.25 + 0.15 + 0.5 + 0.35 = 1.75 seconds: wait,
    // swell to 1.1, settle, wait, then fly to the target while shrinking to 0.275.
    cutIn->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.5f), eng::ScaleTo::create(0.25f, 1.1f), eng::ScaleTo::create(0.15f, 1.f),
        eng::DelayTime::create(0.5f),
        eng::Spawn::create(eng::MoveTo::create(0.35f, target), eng::ScaleTo::create(0.35f, 0.275f)), rock));
}

void ClearLayer::initPortraitLayoutEndless() {
    addBackground();
    _rowY = rowYFor(300.f);

    auto* titleItem = makeButton("ending_btn_titleback.png", this, &ClearLayer::titleTouched, _buttonScale);
    auto* rankingItem = makeButton("ending_btn_worldranking.png", this, &ClearLayer::rankingTouched, _buttonScale);
    auto* shareItem = makeButton("ending_btn_twitter.png", this, &ClearLayer::twitterTouched, _buttonScale);
    if (auto* row = makeMenu({titleItem, rankingItem, shareItem})) {
        row->alignItemsHorizontallyWithPadding(kRowPadding);
        row->setPosition(_centre.x, _rowY);
        addChild(row, kRowMenuTag, kRowMenuTag);
    }

    auto* retryItem = makeButton("ending_btn_retry.png", this, &ClearLayer::retryTouched, _buttonScale);
    // Half of each button plus a gap of 10, so the two rows cannot touch. With the row at 270 and
    // heights of 80 and 100 this gives 270 + 40 + 50 + 10 = 370.
    const float retryY = _rowY + scaledHeight(titleItem) * 0.5f + scaledHeight(retryItem) * 0.5f + 10.f;
    if (auto* retryMenu = makeMenu({retryItem})) {
        retryMenu->setPosition(_centre.x, retryY);
        addChild(retryMenu, kRetryMenuTag, kRetryMenuTag);
    }

    auto* frame = eng::Sprite::createWithSpriteFrameName("ending_frame.png");
    // Stands in for the frame's box when its picture is missing: an empty box at the height where
    // the frame's lower edge would be, so the mark and the labels still have something to measure
    // from.
    eng::Rect box(_centre.x, retryY + scaledHeight(retryItem) * 0.5f + 10.f, 0.f, 0.f);
    if (frame) {
        frame->setPosition(_centre.x, retryY + scaledHeight(retryItem) * 0.5f + frame->getContentSize().height * 0.5f +
                                          10.f);
        addChild(frame, kFrameTag, kFrameTag);
        box = frame->getBoundingBox();
    } else {
        eng::log("ClearLayer: no frame 'ending_frame.png'");
    }

    if (auto* mark = eng::Sprite::createWithSpriteFrameName("ending_newrecord.png")) {
        const eng::Size size = mark->getContentSize();
        mark->setPosition(box.getMaxX() - 0.6f * size.width, box.getMinY() + 0.7f * size.height);
        mark->setScale(_buttonScale);
        // Hidden until onEnter() compares the score with the stored best.
        mark->setVisible(false);
        addChild(mark, kNewRecordTag, kNewRecordTag);
    } else {
        eng::log("ClearLayer: no new-record frame 'ending_newrecord.png'");
    }

    // Both heights are shares of the frame's box. With its lower edge at 430 and a height of 200,
    // the score goes to 570 and the best score to 486.
    setScoreLabel(box.getMinY() + 0.7f * box.size.height);
    setBestScoreLabel(box.getMinY() + 0.28f * box.size.height);
}

namespace {

// Puts the label at the origin of a transparent holder of the label's size, so moving the holder
// moves the text. The holder owns the label; the returned pointer is for access only and may be
// null.
eng::Label* addHeldLabel(eng::Node* parent, const std::string& text, float size, const eng::Color4B& colour, float y,
                         int holderTag, int labelTag) {
    auto* label = eng::Label::createWithTTF(text, StageResources::getFont(kBoldFont), size);
    if (!label) {
        eng::log("ClearLayer: no label '%s'", text.c_str());
        return nullptr;
    }
    label->setPosition(0.f, 0.f);
    label->setTextColor(colour);
    label->setVerticalAlignment(eng::TextVAlignment::BOTTOM);
    label->setHorizontalAlignment(eng::TextHAlignment::RIGHT);
    const eng::Size box = label->getBoundingBox().size;
    auto* holder = eng::LayerColor::create(eng::Color4B(0, 0, 0, 0), box.width, box.height);
    if (!holder) return nullptr;
    holder->setPosition(VisibleRect::center().x, y);
    holder->addChild(label, labelTag, labelTag);
    parent->addChild(holder, holderTag, holderTag);
    return label;
}

}  // namespace

void ClearLayer::setScoreLabel(float y) {
    char text[48];
    std::snprintf(text, sizeof text, "SCORE: %lld", getScorePoint());
    // A borrowed pointer, good as long as the holder stays a child of this layer.
    _scoreLabel = addHeldLabel(this, text, 28.f, eng::Color4B(255, 255, 255, 255), y, kScoreHolderTag, kScoreLabelTag);
}

void ClearLayer::setBestScoreLabel(float y) {
    char text[48];
    std::snprintf(text, sizeof text, "BEST: %lld", bestPoint(getGameMode()));
    _bestLabel = addHeldLabel(this, text, 18.f, eng::Color4B(255, 186, 0, 255), y, kBestHolderTag, kBestLabelTag);
}

// --- stage hooks ------------------------------------------------------------------------------

void ClearLayer::applyNewRecordRule() {
    // Read once up front, because the flag is cleared at the end and the mark's rule needs its
    // earlier value.
    const bool tutorialDue = PrivateUserDefault::getShowEndlessTutorial();
    if (auto* mark = getChildByTag(kNewRecordTag)) {
        const long long score = getScorePoint();
        // A tie counts, so the mark also shows when the table already holds this run: 1200 against
        // a best of 1200 shows it, 1199 does not. The lower limit of 1 keeps a run of 0 against an
        // empty table from passing as a record. A due tutorial suppresses the mark this once.
        mark->setVisible(score >= 1 && score >= bestPoint(getGameMode()) && !tutorialDue);
    }
    if (tutorialDue) PrivateUserDefault::setShowEndlessTutorial(false);
}

void ClearLayer::onEnter() {
    eng::Node::onEnter();
    host().sceneEnter(HostSceneResult);
    if (getGameMode() == GameModeEndless) applyNewRecordRule();
    // Registered on each entry and removed in onExit(), so the captured this is not called through
    // the listener once the screen has left. An event without a value is ignored and leaves the
    // request open.
    auto* listener = eng::EventListenerCustom::create(kEventPermissionsResultExternalStorage, [this](eng::EventCustom* e) {
        const auto* value = static_cast<const eng::Value*>(e->getUserData());
        if (!value || value->isNull()) return;
        onPermissionResult(value->asBool());
    });
    if (listener) getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void ClearLayer::onEnterTransitionDidFinish() {
    eng::Node::onEnterTransitionDidFinish();
    // Waits for the transition to end, so the result music does not start while the screen is
    // still coming in.
    SoundManager::getInstance()->playBackgroundMusic(kResultMusic, true);
}

void ClearLayer::onExit() {
    // From here a late permission answer no longer reaches the screen. A capture completion still
    // can, which is why afterCaptured() checks isRunning() before it shares.
    getEventDispatcher()->removeEventListenersForTarget(this, false);
    eng::Node::onExit();
}

// --- buttons ----------------------------------------------------------------------------------

void ClearLayer::leaveTo(eng::Scene* next, const char* what) {
    if (!fadeToScene(next, kLeaveFade, "ClearLayer")) eng::log("ClearLayer: no %s scene to go to", what);
}

void ClearLayer::titleTouched(eng::Ref* sender) {
    // Keeps a second tap during the 0.8 second fade from starting another change of scene. The
    // cast lets a null sender or one that is no menu item pass.
    if (auto* item = dynamic_cast<eng::MenuItem*>(sender)) item->setEnabled(false);
    SoundManager::getInstance()->stopBackgroundMusic();
    SoundManager::getInstance()->playSound(kEnterSound);
    host().reportEvent("E_TITLE_BUTTON");
    // Started before the fade, so the title music is already playing while the scenes change.
    SoundManager::getInstance()->playBackgroundMusic(kTitleMusic, true);
    leaveTo(TitleLayer::scene(), "title");
}

// Stays on this screen. The event is reported in whatever mode, the leaderboard opened for endless
// runs alone.
void ClearLayer::rankingTouched(eng::Ref*) {
    SoundManager::getInstance()->stopBackgroundMusic();
    SoundManager::getInstance()->playSound(kEnterSound);
    if (getGameMode() == GameModeEndless) host().showLeaderBoard(2);
    host().reportEvent("E_RANKING_BUTTON");
}

void ClearLayer::retryTouched(eng::Ref*) {
    SoundManager::getInstance()->stopBackgroundMusic();
    SoundManager::getInstance()->playSound(kEnterSound);
    host().reportEvent("E_RETRY_BUTTON");
    // LoadingScene::scene() gets no arguments, so the mode and the drawn stage are stored before
    // it is called.
    PrivateUserDefault::setSelectionMode(5);
    PrivateUserDefault::setCurrentEndlessStage(RandomHelper::getRandInt(1, kLastStage));
    leaveTo(LoadingScene::scene(), "loading");
}

void ClearLayer::selectTouched(eng::Ref*) {
    SoundManager::getInstance()->stopBackgroundMusic();
    SoundManager::getInstance()->playSound(kEnterSound);
    host().reportEvent("E_OTHER_BUTTON");
    SoundManager::getInstance()->playBackgroundMusic(kTitleMusic, true);
    leaveTo(SelectLayer::scene(), "stage map");
}

// --- sharing ----------------------------------------------------------------------------------

void ClearLayer::twitterTouched(eng::Ref*) {
    // The flags are reset before the capture starts, because its completion reads them. This also
    // drops an earlier permission request, whose late answer would otherwise count for this press.
    _sharePending = true;
    _awaitingPermission = false;
    _captureFailures = 0;
    capture();
    SoundManager::getInstance()->playSound(kEnterSound);
    host().reportEvent("E_TWITTER");
    if (!host().permissionHeld()) {
        // Set before the request, since onPermissionResult() ignores answers nobody waits for and
        // one might come during the call. It also makes the capture's completion hold the share
        // back. The request's return value is unused; the answer arrives as an event.
        _awaitingPermission = true;
        (void)host().requestPermission();
    }
}

void ClearLayer::capture() {
    const std::string fullPath = eng::FileUtils::getInstance()->getWritablePath() + kShareImageFile;
    // Each capture writes to the same file name, so a texture cached under that path would go on
    // showing the previous picture.
    eng::TextureCache::getInstance()->removeTextureForKey(fullPath);
    _captureInFlight = true;
    // Held until the completion, which comes a frame or two later.
    retain();
    eng::utils::captureScreen(
        [this](bool succeeded, const std::string& outputFile) {
            // A failed attempt may start the next capture in here, which takes its own hold, so
            // each retain keeps one matching release. The release comes last because it may
            // destroy the layer.
            afterCaptured(succeeded, outputFile);
            release();
        },
        kShareImageFile);
}

void ClearLayer::afterCaptured(bool succeeded, const std::string& outputFile) {
    if (!succeeded) {
        ++_captureFailures;
        // With a limit of 3, the first and second failures start another attempt and the third
        // gives up. Between attempts _captureInFlight stays true, so a permission granted
        // meanwhile keeps waiting for the picture.
        if (_captureFailures < kMaxCaptureAttempts) {
            capture();
            return;
        }
        eng::log("ClearLayer: capture into '%s' failed %d times; sharing without a picture", outputFile.c_str(),
                 _captureFailures);
        // Gives the next press its full number of attempts. With the capture no longer in flight,
        // a permission answer still to come shares at once instead of waiting for a completion.
        _captureFailures = 0;
        _captureInFlight = false;
        if (_sharePending && !_awaitingPermission) {
            // Cleared even when the screen is no longer running: a share that finishes after the
            // player has left is dropped, not postponed.
            _sharePending = false;
            if (isRunning()) tweet("");
        }
        return;
    }
    _captureFailures = 0;
    _captureInFlight = false;
    // Stored before the share, which reads the path back, and kept when permission is still
    // awaited so that the answer can use it.
    setFilePath(outputFile);
    if (_sharePending && !_awaitingPermission) {
        _sharePending = false;
        if (isRunning()) tweetWithPermission(true);
    }
}

void ClearLayer::onPermissionResult(bool granted) {
    // Only the answer to this screen's own request shares, and only once.
    if (!_awaitingPermission) return;
    _awaitingPermission = false;
    // Leaves _sharePending set, which is what tells the completion to share. A refusal does not
    // wait for the picture: the text goes out now, and the completion later only stores its path.
    if (granted && _captureInFlight) return;  // the capture's completion shares
    _sharePending = false;
    tweetWithPermission(granted);
}

void ClearLayer::tweetWithPermission(bool granted) { tweet(granted ? getFilePath() : std::string()); }

// An endless run quotes its score; the other modes quote a line chosen by the current stage. The
// buffer counts bytes, and a Japanese character takes three in UTF-8, so a longer line must be
// measured that way or its end is cut off.
std::string ClearLayer::shareText() const {
    char text[256];
    if (getGameMode() == GameModeEndless) {
        std::snprintf(text, sizeof text, "[エンドレスモード] SCORE : %lld\n%s%s", getScorePoint(), kHashtag, "\n");
    } else {
        const char* line = PrivateUserDefault::getCurrentStage() == kLastStage ? kLastBossText : kBossText;
        std::snprintf(text, sizeof text, "%s\n%s%s", line, kHashtag, "\n");
    }
    return text;
}

// An empty path means no picture. The pointers handed to the hooks are valid during the call only,
// so a hook that keeps the text has to copy it.
void ClearLayer::tweet(const std::string& imagePath) {
    const std::string text = shareText();
    if (imagePath.empty())
        host().shareText(text.c_str());
    else
        host().shareTextWithImage(text.c_str(), imagePath.c_str());
}

// --- kept for later use -----------------------------------------------------------------------

void ClearLayer::callReviewPopup(float) { host().showReview(); }

void ClearLayer::showInterstitialAd() {
    // Counts one play per call and hands the same returned number to both hooks.
    const int count = PrivateUserDefault::addPlayCount(1);
    host().reportGameCount(count);
    host().showInterstitial(count);
}

void ClearLayer::particleEnding() {
    auto* particle = eng::ParticleSystemQuad::create("ending_particle.plist");
    if (!particle) {
        eng::log("ClearLayer: no particle 'ending_particle.plist'");
        return;
    }
    // Placed 150 above the visible top, so the source of the particles stays out of sight.
    particle->setPosition(VisibleRect::top() + eng::Vec2(0.f, 150.f));
    addChild(particle, kParticleTag, kParticleTag);
}

// Draws the running scene a second time, into a texture, and saves that; capture() instead asks
// the engine for the screen and learns the outcome later. createResultImg() uses the file written
// here, so this has to come first.
bool ClearLayer::takeScreenCapture() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    auto* target = eng::RenderTexture::create(static_cast<int>(win.width), static_cast<int>(win.height));
    auto* scene = eng::Director::getInstance()->getRunningScene();
    if (!target) {
        eng::log("ClearLayer: no render target for '%s'", kScreenshotFile);
        return false;
    }
    target->begin();
    if (scene) scene->visit();
    target->end();
    return target->saveToFile(kScreenshotFile, true);
}

std::string ClearLayer::createResultImg() {
    const std::string writable = eng::FileUtils::getInstance()->getWritablePath();
    const std::string fullPath = writable + kShareImageFile;
    eng::TextureCache::getInstance()->removeTextureForKey(fullPath);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const int width = static_cast<int>(win.width);
    // Half as high as wide: a window 640 wide gives an image of 640 by 320.
    auto* target = eng::RenderTexture::create(width, static_cast<int>(win.width / 2.f));
    if (!target) {
        eng::log("ClearLayer: no render target for '%s'", kShareImageFile);
        return {};
    }
    target->beginWithClear(255.f, 255.f, 255.f, 255.f);
    const std::string picture = writable + kScreenshotFile;
    eng::TextureCache::getInstance()->removeTextureForKey(picture);
    // Without a screenshot the image is still saved, just without a picture in it.
    if (eng::FileUtils::getInstance()->isFileExist(picture)) {
        if (auto* sprite = eng::Sprite::create(picture)) {
            sprite->setPosition(target->getContentSize().width * 0.5f, target->getContentSize().height * 0.5f);
            sprite->visit();
        }
    }
    target->end();
    // A failed save gives an empty string, which tweet() takes as no picture.
    return target->saveToFile(kShareImageFile, true) ? fullPath : std::string();
}

void ClearLayer::createShareButton() {
    auto* menu = getChildByTag(kRowMenuTag);
    // Depends on the tag that the stage layout gives its share button; without a tagged button
    // nothing happens.
    auto* item = menu ? dynamic_cast<eng::MenuItemSprite*>(menu->getChildByTag(kShareItemTag)) : nullptr;
    if (!item) return;
    auto* normal = dynamic_cast<eng::Sprite*>(item->getNormalImage());
    auto* pressed = dynamic_cast<eng::Sprite*>(item->getSelectedImage());
    // The path stays empty until a capture has succeeded, so there is no picture to show before
    // that.
    if (!normal || !pressed || getFilePath().empty()) return;
    normal->setTexture(getFilePath());
    pressed->setTexture(getFilePath());
    // Starts almost invisible and grows to 0.15 in the action below, the size the pressed picture
    // has from the start.
    normal->setScale(0.01f);
    pressed->setScale(0.15f);

    // Measured after the new texture is set, so the border follows the captured picture. One size
    // serves both pictures, as they show the same file.
    const eng::Size rect = normal->getTextureRect().size;
    auto border = [&rect](eng::Sprite* picture, const eng::Color4F& colour) {
        const eng::Vec2 corners[4][2] = {{{0.f, 0.f}, {0.f, rect.height}},
                                         {{0.f, 0.f}, {rect.width, 0.f}},
                                         {{0.f, rect.height}, {rect.width, rect.height}},
                                         {{rect.width, 0.f}, {rect.width, rect.height}}};
        for (const auto& segment : corners) {
            if (auto* line = eng::DrawNode::create()) {
                // The lines are children of the picture and shrink with it: a width setting of 10
                // appears as 1.5 at scale 0.15.
                line->drawSegment(segment[0], segment[1], 10.f, colour);
                picture->addChild(line);
            }
        }
    };
    border(normal, eng::Color4F(1.f, 1.f, 1.f, 1.f));
    border(pressed, eng::Color4F(0.65f, 0.65f, 0.65f, 1.f));

    auto* icon = eng::Sprite::createWithSpriteFrameName("ending_btn_twitter.png");
    if (icon) {
        icon->setScale(0.4f);
        // Taken from the pressed picture because the normal one is still tiny here: for a picture
        // 640 wide, 96 against 6.4.
        icon->setPosition(scaledWidth(pressed), scaledHeight(pressed));
        icon->setVisible(false);
        item->addChild(icon);
    }
    normal->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f),
                                            eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, 0.15f)),
                                            eng::CallFunc::create([icon] {
                                                // Runs after the 0.1 second wait and the 0.5 second
                                                // growth, so the icon appears on the full-sized
                                                // picture. It may be null when its frame is missing.
                                                if (icon) icon->setVisible(true);
                                            })));
}
