/*
 * Preloads the sprite sheets of the stage about to be played and then offers the button into the
 * match. init reads mode and stage from the settings, builds the spinner, logo and hidden button,
 * and starts a chain: loadImage requests one texture, onLoadImageDoneCallback adds its frames and
 * asks for the next. imageIndex is the chain's position in the row. Past the end of the row,
 * onLoadFinished swaps the spinner and logo for the button, and startTouched fades to the match.
 */
#include "Screens/LoadingScene.h"

#include "Bridge/NativeInterface.h"
#include "Match/GameMode.h"
#include "Match/GameScene.h"
#include "Utils/SceneChange.h"
#include "Utils/AnimateCreator.h"
#include "Utils/GameViewHelper.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "Utils/StageResources.h"
#include "Utils/VisibleRect.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/Texture2D.h"
#include "engine/resources/TextureCache.h"

namespace {

constexpr int kEndlessSelectionMode = 5;
constexpr int kLastStage = 50;
constexpr float kFinishDelay = 1.5f;
constexpr float kFadeDuration = 0.8f;
const eng::Color3B kPressedGrey{166, 166, 166};

bool isEndless() { return PrivateUserDefault::getSelectionMode() == kEndlessSelectionMode; }

// The general tutorial flag counts in both modes, the endless one only while endless mode is
// selected.
bool tutorialDue() {
    if (PrivateUserDefault::getShowTutorial()) return true;
    return isEndless() && PrivateUserDefault::getShowEndlessTutorial();
}

bool isPresent(const std::string& file) { return eng::FileUtils::getInstance()->isFileExist(file); }

}  // namespace

eng::Scene* LoadingScene::scene() { return create(); }

LoadingScene* LoadingScene::create() { return eng::createAutoreleased<LoadingScene>(); }

std::vector<std::string> LoadingScene::sheetsForStage(int stage) {
    // An empty row is not an error: loadImage sees its end at once and goes on to the finishing
    // delay.
    if (stage < 1 || stage > kLastStage) return {};
    return StageResources::getRow(StageResources::getRowForStage(stage, tutorialDue()));
}

bool LoadingScene::init() {
    if (!eng::Scene::init()) return false;

    float buttonScale = 1.f;
    if (GameViewHelper::isAspectRatioWidePortrait()) buttonScale = 0.9f;
    if (GameViewHelper::isIphone4s()) buttonScale = 0.8f;

    if (isEndless()) {
        // Must precede the read below, so that a pending endless tutorial starts from stage 1.
        if (PrivateUserDefault::getShowEndlessTutorial()) PrivateUserDefault::setCurrentEndlessStage(1);
        stageNumber = PrivateUserDefault::getCurrentEndlessStage();
    } else {
        stageNumber = PrivateUserDefault::getCurrentStage();
        // SelectLayer compares this value with the current stage to decide whether the player icon
        // jumps; endless play leaves it untouched.
        PrivateUserDefault::setPreviousStage(stageNumber);
    }

    const float rowY = GameViewHelper::getAdHeight() * (GameViewHelper::isIphone4s() ? 2.3f : 3.f);
    spinnerSprite = eng::Sprite::createWithSpriteFrameName("loading_gage_1.png");
    if (spinnerSprite) {
        // A centre at 1.5 widths leaves a gap of one spinner width at the left edge.
        spinnerSprite->setPosition(1.5f * spinnerSprite->getBoundingBox().size.width, rowY);
        addChild(spinnerSprite);
        if (auto* spin = AnimateCreator::createAnimate("loading_gage_%d.png", 1, 12, 0.1f))
            spinnerSprite->runAction(eng::RepeatForever::create(spin));
    } else {
        eng::log("LoadingScene: no spinner frame loading_gage_1.png");
    }

    logoSprite = eng::Sprite::createWithSpriteFrameName("loading_rogo.png");
    if (logoSprite) {
        const float spinnerRight = spinnerSprite ? spinnerSprite->getBoundingBox().getMaxX() : 0.f;
        // Midway between the spinner's right side and the screen's right edge: 100 and 640 give
        // 370. Without a spinner the left bound is 0.
        logoSprite->setPosition(spinnerRight + (VisibleRect::right().x - spinnerRight) / 2.f, rowY);
        addChild(logoSprite);
    } else {
        eng::log("LoadingScene: no logo frame loading_rogo.png");
    }

    auto* start = MenuItemSpriteFrame::create("loading_start.png", "loading_start.png", this,
                                              &LoadingScene::startTouched);
    // Without its button the scene would have no way out.
    if (!start) {
        eng::log("LoadingScene: the start button cannot be built");
        return false;
    }
    start->setSelectedColor(kPressedGrey);
    start->setPosition(VisibleRect::center().x, rowY);
    start->setScale(buttonScale);
    startMenu = eng::Menu::create(start);
    // With the menu at the origin, the button's own position is already in scene coordinates.
    startMenu->setPosition(0.f, 0.f);
    startMenu->setVisible(false);
    addChild(startMenu);

    // Comes after the button check, so a failed init has queued no texture.
    startLoading();
    return true;
}

void LoadingScene::onEnter() {
    eng::Scene::onEnter();
    onSceneEnter(HostSceneLoading);
}

void LoadingScene::startLoading() {
    imageIndex = 0;
    loadImage(0);
}

void LoadingScene::loadImage(int index) {
    // The row is worked out again at each step and depends on the tutorial flags. They must not
    // change while loading runs, or imageIndex would point into a different row.
    const std::vector<std::string> row = sheetsForStage(stageNumber);
    if (index < 0 || static_cast<std::size_t>(index) >= row.size()) {
        runAction(eng::Sequence::create(eng::DelayTime::create(kFinishDelay),
                                        eng::CallFunc::create([this] { onLoadFinished(); })));
        return;
    }
    const std::string image = row[static_cast<std::size_t>(index)] + ".png";
    // A sheet without a picture is skipped together with its plist, because the plist is read only
    // in the picture's completion.
    if (!isPresent(image)) {
        // Advances the member, not the argument, so the index passed in has to equal imageIndex,
        // as it does in the calls here.
        imageIndex += 1;
        loadImage(imageIndex);
        return;
    }
    // The pending completion keeps the scene alive, so it never lands on a freed scene.
    eng::RefPtr<LoadingScene> self(this);
    eng::TextureCache::getInstance()->addImageAsync(
        image, [self](eng::Texture2D* texture) { self->onLoadImageDoneCallback(texture); });
    eng::log("load image %s", image.c_str());
}

// Continues the chain whatever texture arrived; imageIndex still names the sheet that was
// requested, which is how the matching plist is found.
void LoadingScene::onLoadImageDoneCallback(eng::Texture2D* /*texture*/) {
    const std::vector<std::string> row = sheetsForStage(stageNumber);
    if (imageIndex >= 0 && static_cast<std::size_t>(imageIndex) < row.size()) {
        const std::string plist = row[static_cast<std::size_t>(imageIndex)] + ".plist";
        eng::Texture2D::setDefaultAlphaPixelFormat(eng::Texture2D::PixelFormat::RGBA4444);
        if (isPresent(plist)) {
            eng::log("load image %s", plist.c_str());
            eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
        }
        // The default format is shared by the whole program, so it is put back right after the
        // sheet, even when there was no plist.
        eng::Texture2D::setDefaultAlphaPixelFormat(eng::Texture2D::PixelFormat::RGBA8888);
    }
    imageIndex += 1;
    loadImage(imageIndex);
}

void LoadingScene::onLoadFinished() {
    if (spinnerSprite) spinnerSprite->setVisible(false);
    if (logoSprite) logoSprite->setVisible(false);
    if (startMenu) startMenu->setVisible(true);
}

void LoadingScene::startTouched(eng::Ref* /*sender*/) {
    SoundManager::getInstance()->playSound("SE_Enter.mp3");
    SoundManager::getInstance()->stopBackgroundMusic();
    const GameMode mode = isEndless() ? GameModeEndless : GameModeStory;
    fadeToScene(GameScene::sceneWithGameMode(mode), kFadeDuration, "LoadingScene");
}
