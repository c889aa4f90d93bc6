/*
 * Both entry points write the mode and stage settings and then share one path: swap in the loading
 * scene, run frames until its Start menu shows, tap the button, and run frames until a match scene
 * is running. The settings are written before the loading scene is created. Running out of frames
 * or meeting an unexpected scene gives a null result.
 */
#include "support/Matches.h"

#include "Match/GameScene.h"
#include "Screens/LoadingScene.h"
#include "Screens/TitleLayer.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/director/Director.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Node.h"
#include "engine/resources/TextureCache.h"
#include "support/Player.h"

namespace bench {

namespace {

// Frames run faster than real time here, so each waits for the sheets being read.
void step(int frames) {
    for (int i = 0; i < frames; ++i) {
        eng::TextureCache::getInstance()->waitForPendingLoads();
        eng::Director::getInstance()->mainLoop(1.f / 60.f);
    }
}

// The sheets load in a frame or two each, the loading scene waits 1.5 s and the fade takes 0.8 s.
constexpr int kPatienceFrames = 1200;

GameScene* throughLoading() {
    PrivateUserDefault::setShowTutorial(false);
    PrivateUserDefault::setShowEndlessTutorial(false);
    eng::Director::getInstance()->replaceScene(LoadingScene::scene());
    step(1);
    auto* loading = dynamic_cast<LoadingScene*>(eng::Director::getInstance()->getRunningScene());
    if (!loading) return nullptr;
    int frames = 0;
    // The menu is fetched anew on each pass because it can still be null early on. Each of the two
    // waits has its own 1200 frames, 20 s of game time.
    for (; frames < kPatienceFrames && !(loading->getStartMenu() && loading->getStartMenu()->isVisible()); ++frames)
        step(1);
    eng::Menu* start = loading->getStartMenu();
    if (!start || !start->isVisible() || start->getChildren().empty()) return nullptr;
    // The button as a finger presses it.
    const eng::Node* button = start->getChildren().front();
    const eng::Size size = button->getContentSize();
    // Half the content size is the button's middle in its own space: a 200 x 80 button gives (100,
    // 40).
    const eng::Vec2 at = button->convertToWorldSpace({size.width / 2.f, size.height / 2.f});
    touchDown(0, at);
    touchUp(0, at);
    for (frames = 0; frames < kPatienceFrames && !runningMatch(); ++frames) step(1);
    return runningMatch();
}

}  // namespace

GameScene* storyMatch(int stage) {
    if (stage < 1 || stage > 50) return nullptr;
    // Stage 1 gets no unlock write; for stage 3 the loop opens 2 and 3.
    for (int s = 2; s <= stage; ++s) PrivateUserDefault::setIsStageUnlock(s, true);
    PrivateUserDefault::setSelectionMode(TitleLayer::kStorySelectionMode);
    PrivateUserDefault::setUnlockedStage(stage);
    PrivateUserDefault::setCurrentStage(stage);
    return throughLoading();
}

GameScene* endlessRun() {
    PrivateUserDefault::setSelectionMode(TitleLayer::kEndlessSelectionMode);
    PrivateUserDefault::setCurrentEndlessStage(TitleLayer::kEndlessRunStage);
    return throughLoading();
}

GameScene* runningMatch() { return dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene()); }

}  // namespace bench
