/*
 * Each function puts one screen on a launched game and hands back a pointer to it, or null. Apart
 * from the title that is already running, a screen is built first, made the running scene through
 * show, and then given more frames so that its entrance can play. Settings and sprite frames that
 * a screen depends on are put in place before it is created.
 */
#include "support/Scenes.h"

#include "Screens/SelectLayer.h"
#include "Screens/TitleLayer.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/VisibleRect.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrameCache.h"
#include "support/HeadlessGame.h"

namespace bench {

namespace {

constexpr const char* kOpeningSheet = "animation_gameimage.plist";
constexpr const char* kFieldPicture = "main_select_player.png";

// Runs `scene` from the next frame on, without a fade.
void show(HeadlessGame& game, eng::Scene* scene) {
    eng::Director::getInstance()->replaceScene(scene);
    game.step();
}

}  // namespace

TitleLayer* titleWithOpening(HeadlessGame& game) {
    auto* title = dynamic_cast<TitleLayer*>(game.runningScene());
    if (!title) return nullptr;
    game.step();
    return isOpeningRunning(title) ? title : nullptr;
}

TitleLayer* restartTitleOpening(HeadlessGame& game) {
    auto* blank = eng::Scene::create();
    if (!blank) return nullptr;
    show(game, blank);
    game.step();
    // The blank scene has run two frames by now, one in show and one after it. Loading the sheet
    // while the old title was still alive would let that title's teardown unload it again.
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kOpeningSheet);
    PrivateUserDefault::setShowAnimation(true);
    auto* title = TitleLayer::create();
    if (!title) return nullptr;
    show(game, title);
    game.step();
    return isOpeningRunning(title) ? title : nullptr;
}

bool isOpeningRunning(const TitleLayer* title) {
    return title && title->getChildByTag(TitleLayer::TagOpening) != nullptr;
}

SelectLayer* stageMap(HeadlessGame& game, int unlockedStage) {
    for (int stage = 2; stage <= unlockedStage; ++stage) PrivateUserDefault::setIsStageUnlock(stage, true);
    PrivateUserDefault::setUnlockedStage(unlockedStage);
    PrivateUserDefault::setPreviousStage(unlockedStage);
    PrivateUserDefault::setCurrentStage(unlockedStage);
    eng::Scene* scene = SelectLayer::scene();
    if (!scene) return nullptr;
    show(game, scene);
    // Three seconds of game time, 180 frames at 1/60 s; a map that is still busy after that counts
    // as a failure.
    game.advance(3.f);
    auto* map = scene->getChildren().empty() ? nullptr : dynamic_cast<SelectLayer*>(scene->getChildren().front());
    return map && !map->getIsBusy() ? map : nullptr;
}

eng::Scene* spriteField(HeadlessGame& game, int sprites) {
    auto* scene = eng::Scene::create();
    if (!scene) return nullptr;
    const eng::Vec2 origin = VisibleRect::leftBottom();
    const eng::Vec2 size = VisibleRect::rightTop() - origin;
    for (int i = 0; i < sprites; ++i) {
        auto* sprite = eng::Sprite::createWithSpriteFrameName(kFieldPicture);
        if (!sprite) return nullptr;
        // A fixed scatter, so every run draws the same field.
        const float u = static_cast<float>((i * 37) % 101) / 100.f;
        // Both remainders are scaled to 0 to 1, ends included. Sprite 3 gets u = 10 / 100 = 0.10
        // and v = 80 / 102, about 0.78.
        const float v = static_cast<float>((i * 61) % 103) / 102.f;
        sprite->setPosition(origin.x + u * size.x, origin.y + v * size.y);
        // Move times run from 0.20 to 0.49 s in 30 steps, so neighbours drift out of phase. The
        // two moves cancel out, which keeps a sprite near its place however long the scene runs.
        const float phase = 0.2f + 0.01f * static_cast<float>(i % 30);
        sprite->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::MoveBy::create(phase, eng::Vec2(12.f, 6.f)), eng::MoveBy::create(phase, eng::Vec2(-12.f, -6.f)))));
        sprite->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::ScaleTo::create(0.35f, 0.9f), eng::ScaleTo::create(0.35f, 1.1f))));
        sprite->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.f, 90.f)));
        scene->addChild(sprite, i % 3);
    }
    show(game, scene);
    game.step();
    return scene;
}

}  // namespace bench
