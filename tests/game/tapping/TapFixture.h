/*
 * Puts a tap-timing layer into a running match scene, so that tests drive it with real touches and
 * frames. host() stores the stage selection, loads the sheets, seeds the random source, then
 * builds the scene and the layer and keeps pointers to the children the tests look at.
 * startRally() taps to start and runs frames until the serve has reported, and tapWithLineAt()
 * then judges a tap at a chosen height. The order matters: the other helpers use the pointers
 * host() fills, which stay null until it has run.
 */
#pragma once
// Hosts the tap-timing layer in a match scene that records its end instead of leaving for the
// next screen, with the sheets a story stage needs loaded.
#include <gtest/gtest.h>

#include <string>

#include "Input/InputLayer.h"
#include "Match/Alternative/GameLayer.h"
#include "Match/StageFile.h"
#include "Match/GameScene.h"
#include "Sprites/BallSprite.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/PlayerSprite.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/VisibleRect.h"
#include "engine/director/Director.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/platform/System.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scheduler/Scheduler.h"
#include "harness/EngineHarness.h"

namespace tap_test {

// Neither override calls the base class, so GameScene's own handling of the end stays out of the
// tests. The end is counted, not flagged, so a second call would show as 2.
class HostScene : public GameScene {
public:
    static HostScene* create() { return eng::createAutoreleased<HostScene>(); }
    void gameEnd(bool /*flag*/) override { ++ends; }
    void setMatchDecided() override { decided = true; }
    int ends = 0;
    bool decided = false;
};

inline void loadSheets(int stage) {
    auto* cache = eng::SpriteFrameCache::getInstance();
    const int group = stageGroup(stage);
    const char* backs[] = {"main_back", "main_back_2", "main_back_3", "main_back_4", "main_back_5"};
    cache->addSpriteFramesWithFile("main_gameimage1.plist");
    cache->addSpriteFramesWithFile("main_gameimage2.plist");
    // Two groups share a background, by integer division: stage 6 is group 2 and takes index 0,
    // stage 46 is group 10 and takes index 4, the last one.
    cache->addSpriteFramesWithFile(std::string(backs[(group - 1) / 2]) + ".plist");
    cache->addSpriteFramesWithFile("enemy/enemy_" + std::to_string(stage) + ".plist");
}

class TapLayerFixture : public ::testing::Test {
protected:
    // Builds the layer for story stage `stage` (or the endless stage under selection mode 5).
    void host(int stage = 1, int mode = 0, int endlessStage = 1) {
        // The layer chooses its stage from these stored values, so they must be written before it
        // is created.
        PrivateUserDefault::setSelectionMode(mode);
        PrivateUserDefault::setCurrentStage(stage);
        PrivateUserDefault::setCurrentEndlessStage(endlessStage);
        loadSheets(mode == 5 ? endlessStage : stage);
        eng::sys::seedRandom(7);
        scene = HostScene::create();
        layer = GameLayer::create();
        ASSERT_NE(layer, nullptr);
        scene->addChild(layer, 1, 1);
        harness.director()->runWithScene(scene);
        // Entering the running scene is what builds the layer's children, so they are looked up
        // only after this.
        harness.step();
        player = layer->getChildByTag<PlayerSprite*>(GameLayer::kTagPlayer);
        opponent = layer->getChildByTag<EnemySprite*>(GameLayer::kTagOpponent);
        table = layer->getChildByTag(GameLayer::kTagTable);
        line = layer->getChildByTag(GameLayer::kTagLine);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(opponent, nullptr);
        ASSERT_NE(table, nullptr);
        ASSERT_NE(line, nullptr);
    }

    // The player's tap-to-start through the input layer, then the serve and the first flight.
    void startRally() {
        harness.tap({300.f, 300.f}, 9);
        ASSERT_TRUE(scene->getIsGameStart());
        harness.advance(1.5f);
        ASSERT_TRUE(layer->getIsServeReported());
    }

    // A tap anywhere with the timing line held at height y.
    void tapWithLineAt(float y) {
        // The sweep is not stopped here, so a frame run before the tap could carry the line away
        // from y.
        line->setPositionY(y);
        harness.tap({40.f, 400.f}, 1);
    }

    [[nodiscard]] eng::Rect zoneBox(int tag) const { return layer->getChildByTag(tag)->getBoundingBox(); }
    // The index is the ball's own id, from 0 to 14.
    [[nodiscard]] BallSprite* ball(int id) const { return layer->getRealBalls().at(static_cast<std::size_t>(id)); }
    [[nodiscard]] bool updating() const {
        return harness.director()->getScheduler()->isUpdateScheduled(static_cast<eng::Node*>(layer));
    }
    // An empty string stands for no banner as well as for a banner without a frame.
    [[nodiscard]] std::string bannerFrame() const {
        auto* banner = layer->getChildByTag<eng::Sprite*>(GameLayer::kTagBanner);
        return banner && banner->getSpriteFrame() ? banner->getSpriteFrame()->getName() : std::string();
    }

    eng::test::EngineHarness harness;
    HostScene* scene = nullptr;
    GameLayer* layer = nullptr;
    PlayerSprite* player = nullptr;
    EnemySprite* opponent = nullptr;
    eng::Node* table = nullptr;
    eng::Node* line = nullptr;
};

}  // namespace tap_test
