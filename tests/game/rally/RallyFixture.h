#pragma once
// The four match layers that play the story rally (the story layer, the tap-timing, drag and ramp
// layers), each set on its stage as its own suite plays it. A layer's traits say what differs: the
// layer and the scene that hosts it, the sheets it needs, where its stage files live, how play
// starts and what its walk and miss line are called. RallyFixture<Traits> is the one stage set-up
// that the merged rally suite and each layer's own suite build on.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "Match/Alternative/GameLayer.h"
#include "Match/Alternative/GameLayer01.h"
#include "Match/Alternative/GameLayer04.h"
#include "Match/GameScene.h"
#include "Match/StageFile.h"
#include "Match/Story/GameLayer03.h"
#include "Sprites/BallSprite.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/PlayerSprite.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/director/Director.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/platform/System.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/storage/UserDefault.h"
#include "harness/EngineHarness.h"

namespace rally_test {

// --- the scenes that host the layers ---------------------------------------------------------

// A story scene that picks its layer itself and records how the match ends instead of leaving
// for the next screen.
class StoryScene : public GameScene {
public:
    static StoryScene* create() {
        auto* scene = new (std::nothrow) StoryScene();
        return eng::finishCreate(scene, scene && scene->initWithGameMode(GameModeStory));
    }
    void gameEnd(bool flag) override { ends.push_back(flag); }
    void setMatchDecided() override {
        ++decided;
        GameScene::setMatchDecided();
    }
    std::vector<bool> ends;
    int decided = 0;
};

// A match scene without HUD that records how the match ends instead of leaving for a result.
class HostScene : public GameScene {
public:
    static HostScene* create() { return eng::createAutoreleased<HostScene>(); }
    void gameEnd(bool /*flag*/) override { ++ends; }
    void setMatchDecided() override { ++decided; }
    int ends = 0;
    int decided = 0;
};

// The ramp layer's host also records the scores it is given and the chance games it is asked for.
class RampScene : public HostScene {
public:
    static RampScene* create() { return eng::createAutoreleased<RampScene>(); }
    void addScore(long long n) override { scores.push_back(n); }
    void showGacha() override { ++gachas; }
    int gachas = 0;
    std::vector<long long> scores;
};

// --- the layers' traits ----------------------------------------------------------------------

inline void loadSheets(std::initializer_list<const char*> sheets, int stage) {
    auto* cache = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : sheets) cache->addSpriteFramesWithFile(sheet);
    cache->addSpriteFramesWithFile("enemy/enemy_" + std::to_string(stage) + ".plist");
}

inline BallSprite* firstBall(const auto& layer) { return layer.getRealBalls().at(0); }

// The layers that nothing in the game selects: a bare scene of their suite's takes the layer as
// child 1, before it runs.
template <class L, class S>
struct HostedLayer {
    using Layer = L;
    using Scene = S;
    // Before anything is stored for the test.
    static void prepare() {}
    static void addLayer(Scene& scene) {
        if (Layer* layer = Layer::create()) scene.addChild(layer, 1, 1);
    }
    // Frames from running the scene until the layer is on the stage.
    static constexpr int kEnterFrames = 1;
    static Layer* layerOf(const Scene& scene) { return scene.template getChildByTag<Layer*>(1); }
};

struct StoryTraits {
    using Layer = GameLayer03;
    using Scene = StoryScene;
    static constexpr const char* kName = "Story";
    // Where its stage files lie under a resource root, and the name it reads them by.
    static constexpr const char* kStageDir = "maps/";
    static std::string stageFile(int stage) { return "maps/stage_" + std::to_string(stage) + ".plist"; }
    // The miss line: this share of the table's height above its foot.
    static constexpr float kMissLine = 0.147f;

    static void prepare() {
        eng::UserDefault::getInstance()->resetForTests();
        PrivateUserDefault::setShowTutorial(false);
    }
    static void loadSheets(int stage) {
        rally_test::loadSheets({"main_gameimage1.plist", "main_gameimage2.plist", "main_gameimage3.plist",
                                "main_select.plist", "main_cut_in.plist", "main_cut_in_2.plist", "main_back.plist",
                                "main_back_2.plist", "main_back_3.plist", "main_back_4.plist", "main_back_5.plist"},
                               stage);
    }
    // The scene picks the layer itself.
    static void addLayer(Scene& /*scene*/) {}
    static constexpr int kEnterFrames = 2;
    static Layer* layerOf(const Scene& scene) { return scene.getGameLayer3(); }
    // The tap that starts play, then the serve `serveDelay` later and the first flight of ball 0.
    static void startRally(eng::test::EngineHarness& harness, Scene& scene, Layer& layer, float serveDelay = 1.f) {
        harness.tap({160.f, 200.f});
        harness.step();
        ASSERT_TRUE(scene.getIsGameStart());
        harness.advance(serveDelay + 0.6f);
        ASSERT_TRUE(layer.getIsStarted());
        ASSERT_TRUE(firstBall(layer)->getIsFlying());
        ASSERT_FALSE(layer.getIsBallReturned());
    }
    static bool walking(const Layer& layer) { return layer.getIsEnemyWalking(); }
    static eng::Vec2 walkTarget(const Layer& layer) { return layer.getWalkTarget(); }
    static StageFile readStage(int stage) { return readStoryStage(stage); }
};

struct TapTraits : HostedLayer<GameLayer, HostScene> {
    static constexpr const char* kName = "Tap";
    static constexpr const char* kStageDir = "data/";
    static std::string stageFile(int stage) { return "stage_" + std::to_string(stage) + ".plist"; }
    static constexpr float kMissLine = 0.1825f;

    // The story sheets and the background of the stage's group.
    static void loadSheets(int stage) {
        const char* backs[] = {"main_back.plist", "main_back_2.plist", "main_back_3.plist", "main_back_4.plist",
                               "main_back_5.plist"};
        rally_test::loadSheets({"main_gameimage1.plist", "main_gameimage2.plist", backs[(stageGroup(stage) - 1) / 2]},
                               stage);
    }
    // The player's tap-to-start through the input layer, then the serve and the first flight.
    static void startRally(eng::test::EngineHarness& harness, Scene& scene, Layer& layer) {
        harness.tap({300.f, 300.f}, 9);
        ASSERT_TRUE(scene.getIsGameStart());
        harness.advance(1.5f);
        ASSERT_TRUE(layer.getIsServeReported());
    }
    static bool walking(const Layer& layer) { return layer.getIsOpponentWalking(); }
    static eng::Vec2 walkTarget(const Layer& layer) { return layer.getOpponentWalkTarget(); }
};

struct DragTraits : HostedLayer<GameLayer01, HostScene> {
    static constexpr const char* kName = "Drag";
    static constexpr const char* kStageDir = "data/";
    static std::string stageFile(int stage) { return "stage_" + std::to_string(stage) + ".plist"; }
    static constexpr float kMissLine = 0.1825f;

    static void loadSheets(int stage) {
        rally_test::loadSheets({"main_gameimage1.plist", "main_gameimage2.plist", "main_select.plist",
                                "main_back.plist", "main_back_2.plist", "main_back_3.plist", "main_back_4.plist",
                                "main_back_5.plist"},
                               stage);
    }
    // The tap that starts the match, then the serve and the first flight of ball 0.
    static void startRally(eng::test::EngineHarness& harness, Scene& scene, Layer& layer) {
        harness.tap({10.f, 10.f});
        harness.step();
        ASSERT_TRUE(scene.getIsGameStart());
        harness.advance(1.5f);
        ASSERT_TRUE(layer.getIsServeReported());
        ASSERT_TRUE(firstBall(layer)->getIsFlying());
    }
    static bool walking(const Layer& layer) { return layer.getIsEnemyWalking(); }
    static eng::Vec2 walkTarget(const Layer& layer) { return layer.getEnemyWalkTarget(); }
    static StageFile readStage(int stage) { return readDragStage(stage); }
};

struct RampTraits : HostedLayer<GameLayer04, RampScene> {
    static constexpr const char* kName = "Ramp";
    static constexpr const char* kStageDir = "maps/";
    static std::string stageFile(int stage) { return "maps/stage_" + std::to_string(stage) + ".plist"; }
    static constexpr float kMissLine = 0.147f;

    static void loadSheets(int stage) {
        rally_test::loadSheets({"main_gameimage1.plist", "main_gameimage2.plist", "main_back.plist",
                                "main_back_2.plist", "main_back_3.plist", "main_back_4.plist", "main_back_5.plist"},
                               stage);
    }
    // The tap that starts play without an item, then the first serve reaches its flight.
    static void startRally(eng::test::EngineHarness& harness, Scene& /*scene*/, Layer& layer) {
        PrivateUserDefault::setIsUsingSuperPower(0);
        harness.tap({10.f, 10.f});
        harness.advance(1.6f);
        ASSERT_TRUE(firstBall(layer)->getIsFlying());
    }
    static bool walking(const Layer& layer) { return layer.getIsEnemyWalking(); }
    static eng::Vec2 walkTarget(const Layer& layer) { return layer.getEnemyWalkTarget(); }
};

// Stage file `stage` of the layer's, holding `map`, under a resource root ahead of the shipped ones.
template <class Traits>
void overrideStage(eng::test::EngineHarness& harness, int stage, const eng::ValueMap& map) {
    const std::string root = harness.writableDir() + "stages/";
    const std::string dir = root + Traits::kStageDir;
    auto* files = eng::FileUtils::getInstance();
    ASSERT_TRUE(files->createDirectory(dir));
    ASSERT_TRUE(files->writeValueMapToFile(map, dir + "stage_" + std::to_string(stage) + ".plist"));
    std::vector<std::string> roots{root};
    for (const std::string& r : files->getResourceRoots()) roots.push_back(r);
    files->setResourceRoots(roots);
}

// --- the stage set-up ------------------------------------------------------------------------

template <class Traits>
class RallyFixture : public ::testing::Test {
protected:
    using Layer = typename Traits::Layer;
    using Scene = typename Traits::Scene;

    void SetUp() override { Traits::prepare(); }

    // Story stage `stage` (or, under selection mode 5, the stored endless stage) on the stage, its
    // sheets loaded and both random generators seeded.
    void host(int stage = 1) {
        PrivateUserDefault::setCurrentStage(stage);
        Traits::loadSheets(PrivateUserDefault::getSelectionMode() == 5 ? PrivateUserDefault::getCurrentEndlessStage()
                                                                        : stage);
        eng::sys::seedRandom(7);
        scene = Scene::create();
        ASSERT_NE(scene, nullptr);
        Traits::addLayer(*scene);
        harness.director()->runWithScene(scene);
        harness.step(Traits::kEnterFrames);
        layer = Traits::layerOf(*scene);
        ASSERT_NE(layer, nullptr);
        player = layer->template getChildByTag<PlayerSprite*>(Layer::kTagPlayer);
        opponent = layer->template getChildByTag<EnemySprite*>(Layer::kTagOpponent);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(opponent, nullptr);
        ASSERT_EQ(layer->getRealBalls().size(), 15u);
        ASSERT_EQ(layer->getFakeBalls().size(), 6u);
    }

    // The layer's own start of play, up to the first flight of ball 0.
    void startRally() { Traits::startRally(harness, *scene, *layer); }

    // After a return the opponent walks to meet the ball: to a point across the middle of the
    // table, at its own height.
    void expectWalkToTheReturn() const {
        const eng::Rect table = box(Layer::kTagTable);
        const eng::Vec2 target = Traits::walkTarget(*layer);
        EXPECT_TRUE(Traits::walking(*layer));
        EXPECT_LE(std::abs(target.x - table.getMidX()), 0.22f * table.size.width + 0.01f);
        EXPECT_FLOAT_EQ(target.y, opponent->getBoundingBox().getMidY());
    }

    [[nodiscard]] BallSprite* ball(int i) const { return layer->getRealBalls().at(static_cast<std::size_t>(i)); }
    [[nodiscard]] eng::Rect box(int tag) const { return layer->getChildByTag(tag)->getBoundingBox(); }

    eng::test::EngineHarness harness;
    Scene* scene = nullptr;
    Layer* layer = nullptr;
    PlayerSprite* player = nullptr;
    EnemySprite* opponent = nullptr;
};

}  // namespace rally_test
