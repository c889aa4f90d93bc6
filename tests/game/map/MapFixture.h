#pragma once
// A stage map on stage in a booted engine with the start-up sheets loaded, progress stored
// beforehand, and helpers to read its layout and press its buttons through real touch dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Screens/SelectLayer.h"
#include "Screens/StageSprite.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrameCache.h"
#include "game/startup/GameBoot.h"

namespace map_test {

// 640 x 1136 gives a visible area of 320 x 568 points: icon scale 1.0.
inline constexpr eng::Size kTallFrame{640.f, 1136.f};

class MapFixture : public ::testing::Test {
protected:
    explicit MapFixture(eng::Size frame = kTallFrame) : boot(frame) {
        for (const char* sheet : {"main_select_2.plist", "main_select_3.plist", "main_select.plist",
                                  "help_gameimage.plist", "main_gameimage1.plist", "main_gameimage2.plist",
                                  "main_gameimage3.plist", "animation_gameimage.plist"}) {
            eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
    }

    // Stages 1 to `stage` unlocked, as the match scene leaves them after winning the one before.
    static void unlockThrough(int stage) {
        for (int s = 2; s <= stage; ++s) PrivateUserDefault::setIsStageUnlock(s, true);
        PrivateUserDefault::setUnlockedStage(stage);
    }
    // Progress as after a won stage `previous` that made `current` the current stage.
    static void progress(int previous, int current, int unlocked) {
        unlockThrough(unlocked);
        PrivateUserDefault::setPreviousStage(previous);
        PrivateUserDefault::setCurrentStage(current);
    }

    // Builds the map's scene, runs it and steps one frame; the audio calls of the build are kept
    // only when asked for.
    SelectLayer* show(bool keepAudioCalls = false) {
        eng::Scene* scene = SelectLayer::scene();
        if (!scene) return nullptr;
        auto* director = eng::Director::getInstance();
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        boot.step();
        map = dynamic_cast<SelectLayer*>(scene->getChildren().at(0));
        if (!keepAudioCalls) audio->clearCalls();
        return map;
    }

    void advance(float seconds) { boot.harness().advance(seconds); }

    static eng::Vec2 worldCentre(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(size.width / 2.f, size.height / 2.f));
    }
    void tap(const eng::Vec2& point) {
        boot.harness().tap(point);
        boot.step();
    }
    void tapNode(const eng::Node* node) { tap(worldCentre(node)); }
    // A drag of one finger in `steps` equal moves.
    void drag(const eng::Vec2& from, const eng::Vec2& to, int steps = 4) {
        auto& h = boot.harness();
        h.touchDown(0, from);
        boot.step();
        for (int i = 1; i <= steps; ++i) {
            h.touchMove(0, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            boot.step();
        }
        h.touchUp(0, to);
        boot.step();
    }

    [[nodiscard]] eng::MenuItem* button(int stage) const { return map->getObjectByTag(stage); }
    [[nodiscard]] eng::Node* portrait(int boss) const {
        return button(boss)->getChildByTag(SelectLayer::kBossPortraitTag);
    }
    // The beaten-boss flags (stage 1's button shares their tag).
    [[nodiscard]] std::vector<eng::Node*> flags() const {
        std::vector<eng::Node*> found;
        for (auto* child : map->getStageMenu()->getChildren()) {
            if (child->getTag() == SelectLayer::kFlagTag && child != button(1)) found.push_back(child);
        }
        return found;
    }
    [[nodiscard]] StageSprite* piece(int group) const { return map->getMapPieces().at(group - 1); }
    [[nodiscard]] float iconHeight() const { return map->getPlayerIcon()->getBoundingBox().size.height; }
    [[nodiscard]] eng::Vec2 icon() const { return map->getPlayerIcon()->getPosition(); }
    // Where the icon rests on a stage's button: half its height above a normal stage, 0.3 on a boss.
    [[nodiscard]] eng::Vec2 restingOn(int stage) const {
        const auto* b = button(stage);
        return b->getParent()->convertToWorldSpace(b->getPosition()) +
               eng::Vec2(0.f, iconHeight() * (stage % 5 == 0 ? 0.3f : 0.5f));
    }
    static bool shows(const eng::MenuItem* item, const std::string& frame) {
        const auto* sprite = dynamic_cast<const eng::Sprite*>(dynamic_cast<const eng::MenuItemSprite*>(item)->getNormalImage());
        return sprite && sprite->isFrameDisplayed(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    }
    [[nodiscard]] int effectCount(const std::string& file) const {
        int n = 0;
        for (const auto& call : audio->getCalls("playEffect")) n += call.path == file ? 1 : 0;
        return n;
    }

    game_test::GameBoot boot;
    eng::SimpleAudioEngine* audio = eng::SimpleAudioEngine::getInstance();
    SelectLayer* map = nullptr;
};

}  // namespace map_test
