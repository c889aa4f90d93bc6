/*
 * Lays a half-transparent dimmer and a row of buttons over the match and turns a press into a call
 * on the delegate. Both ways of creating it end in the delegate's init, the callback one with a
 * null delegate, so the handlers test their target before they call it. The two menu handlers stop
 * the sounds first, report the coming scene, pass the choice on and close the overlay last.
 */
#include "Match/PauseLayer.h"

#include <vector>

#include "Bridge/NativeInterface.h"
#include "Match/PauseDelegate.h"
#include "Utils/SoundManager.h"
#include "Utils/VisibleRect.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/resources/SpriteFrameCache.h"

PauseLayer::PauseLayer() {
    // Loaded in the constructor, so the sheet is in the cache before init looks up a button frame
    // by name.
    if (auto* frames = eng::SpriteFrameCache::getInstance())
        frames->addSpriteFramesWithFile("loading/main_gameimage_loading.plist");
}

PauseLayer* PauseLayer::create(PauseDelegate* delegate, bool prepare) {
    auto* layer = new (std::nothrow) PauseLayer();
    return eng::finishCreate(layer, layer && layer->init(delegate, prepare));
}

PauseLayer* PauseLayer::create(const std::function<void()>& callback, bool prepare) {
    auto* layer = new (std::nothrow) PauseLayer();
    return eng::finishCreate(layer, layer && layer->init(callback, prepare));
}

bool PauseLayer::init(const std::function<void()>& playCallback, bool prepare) {
    // The cast selects the delegate overload, which builds the overlay; the callback is stored
    // only after that has succeeded.
    if (!init(static_cast<PauseDelegate*>(nullptr), prepare)) return false;
    callback = playCallback;
    return true;
}

bool PauseLayer::init(PauseDelegate* pauseDelegate, bool prepare) {
    if (!ModalLayer::init()) return false;
    delegate = pauseDelegate;
    if (prepare) eng::log("PauseLayer: the loading variant is not offered, showing the pause overlay");

    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (auto* dimmer = eng::LayerColor::create(eng::Color4B(0, 0, 0, 128), win.width, win.height))
        addChild(dimmer, kTagDimmer, kTagDimmer);

    const eng::Color3B grey(166, 166, 166);
    std::vector<eng::MenuItem*> items;
    auto addItem = [&](const char* frame, void (PauseLayer::*handler)(eng::Ref*), int tag) {
        // One frame serves as normal and selected picture, so the grey tint alone shows a press.
        auto* item = MenuItemSpriteFrame::create(frame, frame, this, handler);
        if (!item) {
            eng::log("PauseLayer: no button %s", frame);
            return;
        }
        item->setSelectedColor(grey);
        item->setTag(tag);
        items.push_back(item);
    };
    addItem("main_btn_backgame.png", &PauseLayer::restartTouched, kTagBackToGame);
    addItem("main_btn_backtitle.png", &PauseLayer::titleTouched, kTagBackToTitle);
    if (auto* menu = eng::Menu::createWithArray(items)) {
        menu->alignItemsHorizontallyWithPadding(15.f);
        menu->setPosition({VisibleRect::center().x, 0.3f * win.height});
        addChild(menu, kTagMenu, kTagMenu);
    }
    return true;
}

eng::Menu* PauseLayer::getMenu() const { return getChildByTag<eng::Menu*>(kTagMenu); }

void PauseLayer::restartTouched(eng::Ref* sender) {
    SoundManager::getInstance()->stopAllSound();
    onSceneEnter(HostSceneMatch);
    if (delegate) delegate->restartTouched();
    menuCloseCallBack(sender);
}

void PauseLayer::titleTouched(eng::Ref* sender) {
    SoundManager::getInstance()->stopAllSound();
    // Disabled at once, so that a second tap cannot run the change to the title again.
    if (auto* item = dynamic_cast<eng::MenuItem*>(sender)) item->setEnabled(false);
    onSceneEnter(HostSceneTitle);
    if (delegate) delegate->titleTouched();
    // The match layer fades the music after its game over, so the volume goes back to full before
    // the title track starts.
    SoundManager::getInstance()->setBackgroundMusicVolume(1.f);
    SoundManager::getInstance()->playBackgroundMusic("BGM_Title.mp3", true);
    showInterstitialAdEveryTime();
    menuCloseCallBack(sender);
}

void PauseLayer::moreAppsTouched(eng::Ref* /*sender*/) {
    if (delegate) delegate->moreAppsTouched();
}

void PauseLayer::playTouched(eng::Ref* /*sender*/) {
    if (delegate) delegate->playTouched();
    if (callback) callback();
}
