/*
 * Builds the title scene from one sprite sheet, giving each direct child a tag that is also its z
 * order, so that later lookups go by tag. In portrait the layout is made once in init; if an
 * opening is due it is laid on top, and the menus stay disabled until enableTouch is called. The
 * start buttons store the selection mode and then fade to the stage map or the loading scene.
 * Sharing runs from a button or a permission event through tweetWithPermission, with an optional
 * screen capture, to tweet.
 */
#include "Screens/TitleLayer.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Bridge/NativeInterface.h"
#include "Screens/HelpLayer.h"
#include "Screens/LoadingScene.h"
#include "Screens/OpeningAnimationSprite.h"
#include "Screens/SelectLayer.h"
#include "Sprites/ExplosionSprite.h"
#include "Utils/SceneChange.h"
#include "Utils/CommonFunction.h"
#include "Utils/GameViewHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "Utils/VisibleRect.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/System.h"
#include "engine/render/Capture.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

namespace {

const eng::Color3B kPressedGrey{166, 166, 166};
constexpr float kFadeDuration = 0.8f;
constexpr float kRowSpacing = 20.f;
constexpr const char* kTitleSheet = "title_gameimage";
constexpr const char* kOpeningSheet = "animation_gameimage";
constexpr const char* kCaptureFile = "result.png";
// The badge shows again once ten days have passed since the last look.
constexpr long long kBadgeInterval = 863999;


// The second test overrides the first, so a device that passes both gets 0.8, not 0.9 or a product
// of the two.
float buttonScale() {
    float scale = 1.f;
    if (GameViewHelper::isAspectRatioWidePortrait()) scale = 0.9f;
    if (GameViewHelper::isIphone4s()) scale = 0.8f;
    return scale;
}

// The same frame serves as normal and pressed picture; only the grey tint shows the press. Returns
// nullptr when the item cannot be made, so callers test the result before scaling it or adding it
// to a menu.
MenuItemSpriteFrame* greyButton(const char* frame, const eng::MenuItem::Callback& callback, int tag) {
    auto* item = MenuItemSpriteFrame::create(frame, frame, callback);
    if (!item) {
        eng::log("TitleLayer: no button %s", frame);
        return nullptr;
    }
    item->setSelectedColor(kPressedGrey);
    item->setTag(tag);
    return item;
}

}  // namespace

eng::Scene* TitleLayer::scene() { return create(); }

TitleLayer* TitleLayer::create() { return eng::createAutoreleased<TitleLayer>(); }

TitleLayer::TitleLayer() {
    // Loaded in the constructor because init looks up sprites by frame name and would find none
    // without the sheet.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(std::string(kTitleSheet) + ".plist");
}

TitleLayer::~TitleLayer() {
    auto* frames = eng::SpriteFrameCache::getInstance();
    // Frames go before the textures they are cut from. The opening's sheet is dropped here too,
    // whether or not this title showed an opening.
    frames->removeSpriteFramesFromFile(std::string(kTitleSheet) + ".plist");
    frames->removeSpriteFramesFromFile(std::string(kOpeningSheet) + ".plist");
    auto* textures = eng::TextureCache::getInstance();
    textures->removeTextureForKey(std::string(kTitleSheet) + ".png");
    textures->removeTextureForKey(std::string(kOpeningSheet) + ".png");
}

bool TitleLayer::init() {
    if (!eng::Scene::init()) return false;
    PrivateUserDefault::setShowMapName(true);

    windowSize = eng::Director::getInstance()->getWinSize();
    windowCenter = eng::Vec2(windowSize.width * 0.5f, windowSize.height * 0.5f);
    portrait = GameViewHelper::isOrientationPortrait();
    // Outside portrait no menus or pictures are created, so code that looks up children by tag
    // must accept nullptr.
    if (portrait) buildPortraitLayout();

    if (PrivateUserDefault::getShowAnimation()) {
        // The flag is cleared before the opening is built, so a failed build is not tried again on
        // the next title.
        PrivateUserDefault::setShowAnimation(false);
        // Menus are held only while an opening is there to give them back.
        if (auto* opening = OpeningAnimationSprite::create()) {
            addChild(opening, TagOpening, TagOpening);
            // Works by looking up the menus among the children, so it has to come after
            // buildPortraitLayout.
            setTitleMenusEnabled(false);
        } else {
            eng::log("TitleLayer: the opening cannot be built, skipped");
        }
    }
    return true;
}

void TitleLayer::buildPortraitLayout() {
    const eng::Vec2 rate = GameViewHelper::getBGScaleRate();
    const float width = windowSize.width;
    const float height = windowSize.height;
    const float adHeight = GameViewHelper::getAdHeight();
    const float scale = buttonScale();

    if (auto* flash = ExplosionSprite::create()) {
        // The horizontal rate is used on both axes, which keeps the picture's proportions.
        flash->setScale(rate.x, rate.x);
        flash->setPosition(windowCenter);
        addChild(flash, TagFlash, TagFlash);
    }

    if (auto* back = eng::Sprite::createWithSpriteFrameName("title_back_3.png")) {
        back->setScale(rate.x, rate.x);
        const float top = VisibleRect::top().y;
        const float scaledHeight = back->getBoundingBox().size.height;
        // With the usual 0.5 the centre sits half a picture below the visible top, so the upper
        // edges meet. At a top of exactly 427 the centre is higher: a scaled height of 500 gives
        // 427 - 200 = 227, leaving 50 points above the top.
        back->setPosition(windowCenter.x, top - (top == 427.f ? 0.4f : 0.5f) * scaledHeight);
        addChild(back, TagBackground, TagBackground);
    }

    if (auto* logo = eng::Sprite::createWithSpriteFrameName("title_title.png")) {
        logo->setPosition(0.5f * width, 0.8f * height);
        addChild(logo, TagLogo, TagLogo);
    }

    // Turns a member handler into a menu callback. It captures this without retaining it, so the
    // items must not outlive the layer.
    auto bound = [this](void (TitleLayer::*handler)(eng::Ref*)) {
        return [this, handler](eng::Ref* sender) { (this->*handler)(sender); };
    };

    auto* ranking = greyButton("title_btn_worldranking.png", bound(&TitleLayer::rankingTouched), TagRankingItem);
    if (ranking) ranking->setScale(scale);

    auto* soundOn = MenuItemSpriteFrame::create("title_btn_sound_on.png", "", "");
    auto* soundOff = MenuItemSpriteFrame::create("title_btn_sound_off.png", "", "");
    eng::MenuItemToggle* sound = nullptr;
    if (soundOn && soundOff) {
        sound = eng::MenuItemToggle::createWithCallback(bound(&TitleLayer::soundTouched), soundOn, soundOff);
        sound->setTag(TagSoundItem);
        auto* audio = SoundManager::getInstance();
        // Index 0 is the on picture and needs both effects and music enabled; if either is off the
        // toggle starts at 1. soundTouched reads the indices the same way, so the order of the two
        // pictures must not change.
        sound->setSelectedIndex(audio->isSoundEnable() && audio->isBackgroundMusicEnable() ? 0 : 1);
    } else {
        eng::log("TitleLayer: no sound toggle pictures");
    }

    auto* twitter = greyButton("title_btn_twitter.png", bound(&TitleLayer::twitterTouched), TagTwitterItem);

    std::vector<eng::MenuItem*> rowItems;
    // Missing buttons are left out, so the row closes up instead of holding a null item.
    for (eng::MenuItem* item : {static_cast<eng::MenuItem*>(sound), static_cast<eng::MenuItem*>(ranking),
                                static_cast<eng::MenuItem*>(twitter)})
        if (item) rowItems.push_back(item);
    const float toggleHeight = sound ? sound->getContentSize().height : 0.f;
    auto* row = eng::Menu::createWithArray(rowItems);
    row->alignItemsHorizontallyWithPadding(kRowSpacing);
    // With an ad height of 50, a toggle height of 60 and scale 1, the row is centred at 50 + 30 +
    // 8 = 88 and rowTop below becomes 118. Without a toggle its height counts as 0.
    row->setPosition(0.5f * width, adHeight + 0.5f * toggleHeight + 8.f * scale);
    addChild(row, TagRowMenu, TagRowMenu);
    const float rowTop = adHeight + toggleHeight + 8.f * scale;

    auto* story = greyButton("title_btn_storymode.png", bound(&TitleLayer::startTouched), TagStartItem);
    // Both start buttons carry the same tag; what tells them apart is the callback.
    auto* endless = greyButton("title_btn_endlessmode.png", bound(&TitleLayer::startEndlessTouched), TagStartItem);
    std::vector<eng::MenuItem*> startItems;
    for (MenuItemSpriteFrame* item : {story, endless}) {
        if (!item) continue;
        item->setScale(scale);
        startItems.push_back(item);
    }
    // Measured after setScale, so the button's scale is already in the height. With rowTop 118, a
    // height of 70 and scale 1, the menu is placed at 118 + 5 + 70 + 15 = 208.
    const float storyHeight = story ? story->getBoundingBox().size.height : 0.f;
    auto* start = eng::Menu::createWithArray(startItems);
    start->alignItemsVerticallyWithPadding(10.f * scale);
    start->setPosition(0.5f * width, rowTop + 5.f * scale + storyHeight + 15.f * scale);
    addChild(start, TagStartMenu, TagStartMenu);
}

void TitleLayer::onEnter() {
    eng::Scene::onEnter();
    onSceneEnter(HostSceneTitle);
    // The event carries the answer as an eng::Value. A missing or null value is ignored; true
    // shares with a screenshot, false shares text only. The listener is added on each entry and
    // removed in onExit, so the two must stay paired or one answer would be handled twice.
    auto* listener = eng::EventListenerCustom::create(kEventPermissionsResultExternalStorage, [this](eng::EventCustom* event) {
        auto* value = event ? static_cast<const eng::Value*>(event->getUserData()) : nullptr;
        if (!value || value->isNull()) return;
        tweetWithPermission(value->asBool());
    });
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void TitleLayer::onEnterTransitionDidFinish() { eng::Scene::onEnterTransitionDidFinish(); }

void TitleLayer::onExit() {
    getEventDispatcher()->removeEventListenersForTarget(this);
    eng::Scene::onExit();
}

void TitleLayer::enableTouch() { setTitleMenusEnabled(true); }

void TitleLayer::setTitleMenusEnabled(bool enabled) {
    // Tags without a child, or whose child is not a menu, are skipped by the cast.
    for (int tag : {7, 8, 9, 10, 11})
        if (auto* menu = dynamic_cast<eng::Menu*>(getChildByTag(tag))) menu->setEnabled(enabled);
}

// The mode is stored before the next scene is created, because that scene may read it while it is
// being built. Endless also stores its fixed stage; any other mode is treated as story.
void TitleLayer::gameStart(GameMode mode) {
    eng::Scene* next = nullptr;
    if (mode == GameModeEndless) {
        PrivateUserDefault::setSelectionMode(kEndlessSelectionMode);
        PrivateUserDefault::setCurrentEndlessStage(kEndlessRunStage);
        next = LoadingScene::scene();
    } else {
        PrivateUserDefault::setSelectionMode(kStorySelectionMode);
        next = SelectLayer::scene();
    }
    fadeToScene(next, kFadeDuration, "TitleLayer");
}

void TitleLayer::gameStart() { gameStart(GameModeStory); }

void TitleLayer::startTouched(eng::Ref* /*sender*/) {
    SoundManager::getInstance()->playSound("SE_Enter.mp3");
    reportFlurryWithEvent("T_GAME_START");
    gameStart(GameModeStory);
}

void TitleLayer::startEndlessTouched(eng::Ref* /*sender*/) {
    SoundManager::getInstance()->playSound("SE_Enter.mp3");
    reportFlurryWithEvent("T_GAME_START");
    gameStart(GameModeEndless);
}

void TitleLayer::rankingTouched(eng::Ref* /*sender*/) {
    SoundManager::getInstance()->playSound("SE_Enter.mp3");
    rankingShowLeaderBoard(1);
    reportFlurryWithEvent("T_WORLD_RANKING");
    showInterstitialAdEveryTime();
}

void TitleLayer::soundTouched(eng::Ref* sender) {
    auto* toggle = dynamic_cast<eng::MenuItemToggle*>(sender);
    if (!toggle) return;
    // The index is taken as the state after the tap: 0 means the player has just switched sound
    // on.
    const unsigned state = toggle->getSelectedIndex();
    eng::log("%s toggle.selected:%d", "soundTouched", static_cast<int>(state));
    auto* audio = SoundManager::getInstance();
    if (state == 0) {
        // Sound is enabled before the music is asked for, so the request is not made while sound
        // is still off.
        audio->setSoundAndMusicEnable(true);
        audio->playBackgroundMusic("BGM_Title.mp3", true);
        reportFlurryWithEvent("T_SOUND_ON");
    } else if (state == 1) {
        audio->setSoundAndMusicEnable(false);
        audio->stopBackgroundMusic();
        reportFlurryWithEvent("T_SOUND_OFF");
    }
}

void TitleLayer::twitterTouched(eng::Ref* /*sender*/) {
    SoundManager::getInstance()->playSound("SE_Enter.mp3");
    reportFlurryWithEvent("T_TWITTER");
    tweetWithPermission(false);
}

// Without an image the text goes out at once. With one, the indicator stays up until afterCaptured
// takes it down.
void TitleLayer::tweetWithPermission(bool withImage) {
    if (!withImage) {
        tweet("");
        return;
    }
    showIndicator();
    // The completion comes in a later frame; the title must still be there to take it.
    eng::RefPtr<TitleLayer> self(this);
    eng::utils::captureScreen(
        [self](bool succeeded, const std::string& outputPath) { self->afterCaptured(succeeded, outputPath); },
        kCaptureFile);
}

void TitleLayer::afterCaptured(bool succeeded, const std::string& outputPath) {
    // Hidden on success and failure alike. A failed capture passes an empty path, so the player
    // can still share the text alone.
    hideIndicator();
    tweet(succeeded ? outputPath : std::string());
}

std::string TitleLayer::shareText() {
    return std::string("伝説の#ブリンドルマーシュが今ここに見参!!") + "" + "#ブリンドルマーシュ" + "\n";
}

void TitleLayer::tweet(const std::string& imagePath) {
    const std::string text = shareText();
    if (imagePath.empty())
        launchTwitterWithMessage(text.c_str());
    else
        launchTwitterWithImage(text.c_str(), imagePath.c_str());
}

void TitleLayer::helpTouched(eng::Ref* /*sender*/) {
    SoundManager::getInstance()->playSound("SE_Enter.mp3");
    reportFlurryWithEvent("T_HELP");
    // The callback captures nothing, so it does not depend on this layer being alive when it runs.
    auto* help = HelpLayer::create([] { onSceneEnter(HostSceneTitle); });
    if (!help) {
        eng::log("TitleLayer: the help viewer cannot be built");
        return;
    }
    addChild(help, TagHelp, TagHelp);
}

void TitleLayer::houseAdTouched(eng::Ref* /*sender*/) {
    SoundManager::getInstance()->playSound("SE_Enter.mp3");
    launchWebView("appinfo");
    // The stored entry is 32 bits: past 2038 it stays at its largest value instead of wrapping.
    const auto now = std::clamp<std::int64_t>(eng::sys::timeNow(), 0, std::numeric_limits<int>::max());
    // The clamp above keeps the value between 0 and the largest int, so this cast cannot change
    // it.
    PrivateUserDefault::setLastViewDateMoreApps(static_cast<int>(now));
    if (auto* badge = getChildByTag(TagBadge)) badge->removeFromParentAndCleanup(true);
    reportFlurryWithEvent("T_HOUSEAD_APPS");
}

void TitleLayer::moreAppsTouched(eng::Ref* /*sender*/) {
    SoundManager::getInstance()->playSound("SE_Enter.mp3");
    eng::log("%s", __PRETTY_FUNCTION__);
    reportFlurryWithEvent("T_RECOMMEND_BUTTON");
}

void TitleLayer::setNewBadge() {
    const long long lastView = PrivateUserDefault::getLastViewDateMoreApps();
    const long long release = static_cast<long long>(CommonFunction::getEntryReleaseDate());
    const long long now = static_cast<long long>(eng::sys::timeNow());
    // The badge is due if the last look came before the release date, or if enough seconds have
    // passed: 863999 is not yet enough, 864000 (10 x 86400) is.
    if (!(lastView < release || now - lastView > kBadgeInterval)) return;
    auto* menu = getChildByTag(portrait ? 8 : TagStartMenu);
    auto* item = menu ? menu->getChildByTag(TagHouseAdItem) : nullptr;
    if (!item) return;
    auto* badge = eng::Sprite::createWithSpriteFrameName("title_new.png");
    if (!badge) return;
    const eng::Rect box = item->getBoundingBox();
    // The item's box is in the menu's coordinates, but the badge is a child of the scene, so the
    // menu's position is added. An item whose right edge is at 100 and a badge 40 wide give x =
    // 100 - 10 = 90 before that shift.
    badge->setPosition(menu->getPosition() +
                       eng::Vec2(box.getMaxX() - badge->getContentSize().width / 4.f, box.getMaxY()));
    addChild(badge, TagBadge, TagBadge);
}

// Null when no child has the tag or when that child is not a label.
eng::Label* TitleLayer::getBestLabel() const { return dynamic_cast<eng::Label*>(getChildByTag(TagBestLabel)); }
