#pragma once
// A chance game opened by the match scene's own showGacha, on a bare scene whose match layer is a
// stand-in counting the hand-backs; the game's sheets loaded, the random draw scripted, the pick
// made through touches on the buttons.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "Match/GameBonusLayer.h"
#include "Match/GameScene.h"
#include "Match/MatchLayer.h"
#include "Sprites/GiftBoxSprite.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/platform/System.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/storage/UserDefault.h"
#include "harness/EngineHarness.h"

namespace chance_test {

class StandInLayer : public eng::Node, public MatchLayer {
public:
    static StandInLayer* create() { return eng::createAutoreleased<StandInLayer>(); }
    [[nodiscard]] InputLayer* getInputLayer() const override { return nullptr; }
    void gameStart() override {}
    void removeGacha() override { ++gachaReturns; }
    int gachaReturns = 0;
};

class ChanceScene : public GameScene {
public:
    static ChanceScene* create() {
        auto* scene = new (std::nothrow) ChanceScene();
        return eng::finishCreate(scene, scene && scene->init());
    }
    bool init() override {
        if (!GameScene::init()) return false;
        if (auto* layer = StandInLayer::create()) addChild(layer, kTagMatchLayer, kTagMatchLayer);
        return true;
    }
    [[nodiscard]] StandInLayer* layer() const { return getChildByTag<StandInLayer*>(kTagMatchLayer); }
    [[nodiscard]] GameBonusLayer* gacha() const { return getChildByTag<GameBonusLayer*>(kTagGacha); }
    int removeCalls = 0;
    void removeGacha() override {
        ++removeCalls;
        GameScene::removeGacha();
    }
};

// The engine, the sheets and a clean store; 640 x 960 gives a 320 x 480 view, 640 x 854 the small
// screen (visible top 427).
class ChanceWorld {
public:
    explicit ChanceWorld(eng::Size frame = {640.f, 960.f}) : harness(frame) {
        for (const char* sheet : {"main_gameimage1.plist", "main_gameimage3.plist", "main_select.plist",
                                  "main_back.plist"})
            eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        eng::UserDefault::getInstance()->resetForTests();
        PrivateUserDefault::setCurrentStage(1);
    }
    ~ChanceWorld() { eng::sys::setArc4Random({}); }

    // Opens the chance game with `diamonds` stored and steps past its entry.
    GameBonusLayer* open(int diamonds) {
        PrivateUserDefault::setDiamond(diamonds);
        scene = ChanceScene::create();
        if (!scene) return nullptr;
        harness.director()->runWithScene(scene);
        harness.step(1, kDt);
        scene->showGacha();
        harness.step(1, kDt);
        return scene->gacha();
    }
    // getRandInt(0, 100) gives the scripted value.
    static void scriptRoll(int roll) {
        eng::sys::setArc4Random([roll] { return static_cast<std::uint32_t>(roll); });
    }

    [[nodiscard]] eng::MenuItem* button(int tag) const {
        GameBonusLayer* gacha = scene ? scene->gacha() : nullptr;
        auto* menu = gacha ? gacha->getChildByTag<eng::Menu*>(GameBonusLayer::kTagMenu) : nullptr;
        return menu ? menu->getChildByTag<eng::MenuItem*>(tag) : nullptr;
    }
    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2.f, size.height / 2.f});
    }
    // Taps the point and runs the frame after it: frame 1 of the sequence when it picks.
    void tapAt(const eng::Vec2& point) {
        harness.tap(point);
        harness.step(1, kDt);
    }

    static bool showsFrame(const eng::Node* node, const char* name) {
        auto* sprite = dynamic_cast<const eng::Sprite*>(node);
        return sprite && sprite->isFrameDisplayed(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
    }
    static std::size_t effectCount(const std::string& file) {
        std::size_t n = 0;
        for (const eng::AudioCall& call : eng::SimpleAudioEngine::getInstance()->getCalls("playEffect"))
            if (call.path == file) ++n;
        return n;
    }
    static int items() { return PrivateUserDefault::getPowerUp() + PrivateUserDefault::getPowerDown(); }

    // A binary fraction, so frame times add up exactly: time t is reached on frame ceil(64 t).
    static constexpr float kDt = 1.f / 64.f;

    eng::test::EngineHarness harness;
    ChanceScene* scene = nullptr;
};

class ChanceTest : public ::testing::Test, public ChanceWorld {};

}  // namespace chance_test
