#pragma once
// A match scene run by the director with the game's sheets loaded. Its match layer is a stand-in
// that owns a real input layer (tag 18) and counts the scene's calls; leaderboard reports and the
// chance game are recorded instead of reaching the host.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Input/InputLayer.h"
#include "Match/GameScene.h"
#include "Match/MatchLayer.h"
#include "Input/TouchDelegate.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/storage/UserDefault.h"
#include "harness/EngineHarness.h"

namespace scene_test {

class StandInLayer : public eng::Node, public MatchLayer, public TouchDelegate {
public:
    static StandInLayer* create() {
        auto* layer = new (std::nothrow) StandInLayer();
        return eng::finishCreate(layer, layer && layer->init() && InputLayer::addTo(layer, 18, layer));
    }
    [[nodiscard]] InputLayer* getInputLayer() const override { return getChildByTag<InputLayer*>(18); }
    void gameStart() override { ++starts; }
    void removeGacha() override { ++gachaReturns; }
    int starts = 0;
    int gachaReturns = 0;
};

class TestScene : public GameScene {
public:
    // `realLayers`: the layer the game itself would pick, instead of the stand-in.
    static TestScene* create(GameMode mode, bool realLayers = false) {
        auto* scene = new (std::nothrow) TestScene(realLayers);
        return eng::finishCreate(scene, scene && scene->initWithGameMode(mode));
    }
    [[nodiscard]] StandInLayer* layer() const { return getChildByTag<StandInLayer*>(kTagMatchLayer); }

    bool offerGacha = true;
    bool realGacha = false;
    std::vector<std::pair<long long, int>> reports;

protected:
    explicit TestScene(bool realLayers) : real(realLayers) {}
    eng::Node* createMatchLayer() override { return real ? GameScene::createMatchLayer() : StandInLayer::create(); }
    eng::Node* createGachaLayer() override {
        if (realGacha) return GameScene::createGachaLayer();
        return offerGacha ? eng::Node::create() : nullptr;
    }
    void reportScore(long long value, int board) override { reports.emplace_back(value, board); }

private:
    bool real;
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* sheet : {"main_gameimage2.plist", "main_gameimage3.plist", "main_cut_in.plist",
                                  "main_cut_in_2.plist", "enemy/enemy_5.plist", "enemy/enemy_50.plist"})
            eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        eng::UserDefault::getInstance()->resetForTests();
        // A fresh store has both first-play tutorials due; most cases play past them.
        PrivateUserDefault::setShowTutorial(false);
        PrivateUserDefault::setShowEndlessTutorial(false);
    }

    // Builds and runs the scene, then steps past its first frame (the tap-to-start step).
    TestScene* run(GameMode mode, bool realLayers = false) {
        TestScene* scene = TestScene::create(mode, realLayers);
        if (!scene) return nullptr;
        harness.director()->runWithScene(scene);
        harness.step(2);
        return scene;
    }
    // Starts play the way the player does: the first touch-up anywhere below the HUD.
    void tapToStart() {
        harness.tap({160.f, 200.f});
        harness.step();
    }
    static eng::Vec2 worldCentre(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2.f, size.height / 2.f});
    }
    void press(const eng::Node* node) {
        harness.tap(worldCentre(node));
        harness.step();
    }
    static eng::SimpleAudioEngine* audio() { return eng::SimpleAudioEngine::getInstance(); }

    eng::test::EngineHarness harness;
};

}  // namespace scene_test
