// The story match layer in a story match scene that picks it itself: set-up from the stage file,
// power items, the serve, the opponent's shots, the per-frame judgement (hit, return, miss, final
// blow) and the drag. Touches go through the real dispatch; random draws are seeded.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Bridge/NativeInterface.h"
#include "Input/InputLayer.h"
#include "Match/Story/GameLayer03.h"
#include "Match/GameScene.h"
#include "Sprites/AuraSprite.h"
#include "Sprites/BallSprite.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/PlayerSprite.h"
#include "Sprites/PowerEffectSprite.h"
#include "Utils/DataHelper.h"
#include "Widgets/MenuItemSpriteFrame.h"
#include "engine/nodes/Label.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/VisibleRect.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Menu.h"
#include "engine/director/Director.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/platform/System.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/storage/UserDefault.h"
#include "harness/EngineHarness.h"
#include "harness/game/TwinFlight.h"

namespace {

// A story scene that records how the match ends instead of leaving for the next screen.
class StoryScene : public GameScene {
public:
    // The nothrow new can give null, so the && skips initWithGameMode in that case and
    // finishCreate receives false.
    static StoryScene* create() {
        auto* scene = new (std::nothrow) StoryScene();
        return eng::finishCreate(scene, scene && scene->initWithGameMode(GameModeStory));
    }
    // The base version is not called, so the scene stays in place and a test can read which flags
    // arrived and how often.
    void gameEnd(bool flag) override { ends.push_back(flag); }
    std::vector<bool> ends;
};

// Counts over the whole recorded list, so a test gets a running total and not the sounds since its
// last check. The name is matched as a substring, which lets the recorded path carry a folder in
// front.
std::size_t played(const std::string& sound) {
    std::size_t n = 0;
    for (const auto& call : eng::SimpleAudioEngine::getInstance()->getCalls("playEffect"))
        if (call.path.find(sound) != std::string::npos) ++n;
    return n;
}

// The stage number picks just the opponent's sheet, 12 giving enemy/enemy_12.plist. The other
// sheets are the same for every stage.
void loadSheets(int stage) {
    auto* cache = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : {"main_gameimage1.plist", "main_gameimage2.plist", "main_gameimage3.plist",
                              "main_select.plist", "main_cut_in.plist", "main_cut_in_2.plist", "main_back.plist",
                              "main_back_2.plist", "main_back_3.plist", "main_back_4.plist", "main_back_5.plist"})
        cache->addSpriteFramesWithFile(sheet);
    cache->addSpriteFramesWithFile("enemy/enemy_" + std::to_string(stage) + ".plist");
}

// Base of the match tests. A test first stores its preferences or stage file, then calls host() to
// build the scene, then startRally() when it needs a ball in flight. Preferences set after host()
// come too late for the set-up that reads them.
class StoryLayerTest : public ::testing::Test {
protected:
    // Clears what an earlier test stored and turns the tutorial off. The scene is not built here,
    // because tests still have to choose their items, mode and stage.
    void SetUp() override {
        eng::UserDefault::getInstance()->resetForTests();
        PrivateUserDefault::setShowTutorial(false);
    }

    // Builds and runs the scene, then looks up the actors by tag. ASSERT macros return from the
    // function they stand in, so this helper has to stay void.
    void host(int stage = 1) {
        PrivateUserDefault::setCurrentStage(stage);
        // In selection mode 5 the endless stage decides the opponent, so its sheet is loaded
        // instead of the one for the story stage. With story stage 1 and endless stage 12 this
        // loads sheet 12.
        loadSheets(PrivateUserDefault::getSelectionMode() == 5 ? PrivateUserDefault::getCurrentEndlessStage() : stage);
        // Seeded before the scene is created, so draws made during set-up repeat from run to run
        // as well as those of the rally.
        eng::sys::srand48(7);
        scene = StoryScene::create();
        ASSERT_NE(scene, nullptr);
        harness.director()->runWithScene(scene);
        harness.step(2);
        layer = scene->getGameLayer3();
        ASSERT_NE(layer, nullptr);
        // These are plain pointers into the running scene. They hold only as long as the layer
        // stays in it, so a test that replaces the scene must not use them afterwards.
        player = layer->getChildByTag<PlayerSprite*>(GameLayer03::kTagPlayer);
        opponent = layer->getChildByTag<EnemySprite*>(GameLayer03::kTagOpponent);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(opponent, nullptr);
        ASSERT_EQ(layer->getRealBalls().size(), 15u);
    }

    // The tap that starts play, then the serve and the first flight of ball 0.
    void startRally(float serveDelay = 1.f) {
        // The tap only starts play. The ball leaves after the serve delay, which is 1 second
        // without a power item and 3 with one, and callers pass the delay that fits their item.
        harness.tap({160.f, 200.f});
        harness.step();
        ASSERT_TRUE(scene->getIsGameStart());
        // The extra 0.6 seconds carry the rally past the serve, so ball 0 is in the air when the
        // helper returns.
        harness.advance(serveDelay + 0.6f);
        ASSERT_TRUE(layer->getIsStarted());
        ASSERT_TRUE(ball(0)->getIsFlying());
        ASSERT_FALSE(layer->getIsBallReturned());
    }

    // The at() call throws on a bad index. A negative one becomes a huge size_t and is caught the
    // same way.
    BallSprite* ball(int i) const { return layer->getRealBalls().at(static_cast<std::size_t>(i)); }
    // The tag must belong to a child that exists, since the result is used without a check.
    eng::Rect box(int tag) const { return layer->getChildByTag(tag)->getBoundingBox(); }

    // Holds ball 0 still, its top edge just inside the hit window, at x.
    void holdBallAt(float x) {
        BallSprite* b = ball(0);
        // Without this the running flight would move the ball again in the next frame.
        b->stopAllActions();
        const float half = b->getBoundingBox().size.height / 2.f;
        // The window's top is the lower of two edges, the top of zone 1 and the top of the
        // player's box, so the ball satisfies both limits.
        const float top = std::min(box(GameLayer03::kTagZone1).getMaxY(), player->getBoundingBox().getMaxY());
        // The ball's position is its centre, hence the half height. Its top edge ends 1 point
        // below the limit, and the test that raises it by 2 points therefore puts it 1 point
        // above.
        b->setPosition({x, top - half - 1.f});
        // Confirms that the boxes overlap. In the window cases they still do when the ball's
        // centre is half a point outside the player's box, so a refusal there comes from the
        // centre and not from a lack of contact.
        ASSERT_TRUE(player->getBoundingBox().intersectsRect(b->getBoundingBox()));
    }
    void holdBallOnPlayer() { holdBallAt(player->getPositionX()); }

    eng::test::EngineHarness harness;
    StoryScene* scene = nullptr;
    GameLayer03* layer = nullptr;
    PlayerSprite* player = nullptr;
    EnemySprite* opponent = nullptr;
};

// --- set-up ------------------------------------------------------------------------------

struct StageCase {
    // The three middle numbers are stored before the match; stage, group and level are what the
    // layer and the opponent must report. Five stages make a group: stage 12 is group 3, level 2,
    // and stage 50 is group 10, level 5.
    const char* name;
    int selectionMode;
    int storyStage;
    int endlessStage;
    int stage;
    int group;
    int level;
};
void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class StorySetUpTest : public StoryLayerTest, public ::testing::WithParamInterface<StageCase> {};

TEST_P(StorySetUpTest, PlaysTheStageFileOfTheChosenStage) {
    const StageCase& c = GetParam();
    // Mode and endless stage have to be stored before host(), which reads both to choose the
    // opponent's sheet.
    PrivateUserDefault::setSelectionMode(c.selectionMode);
    PrivateUserDefault::setCurrentEndlessStage(c.endlessStage);
    host(c.storyStage);
    EXPECT_EQ(layer->getStageNumber(), c.stage);
    EXPECT_EQ(opponent->getType(), c.group);
    EXPECT_EQ(opponent->getLevel(), c.level);

    // The expected values are read from the same file the layer plays, so the test follows the
    // file when its numbers are tuned.
    const eng::ValueMap file =
        eng::FileUtils::getInstance()->getValueMapFromFile("maps/stage_" + std::to_string(c.stage) + ".plist");
    ASSERT_FALSE(file.empty());
    // The scene counts whole hit points, so the fraction is cut off here too.
    const int hp = static_cast<int>(file.at("enemy_hp").asFloat());
    EXPECT_EQ(scene->getEnemyHp(), hp);
    EXPECT_EQ(scene->getEnemyHpBase(), hp);
    EXPECT_EQ(layer->getStage().moves.size(), file.at("move_list").asValueVector().size());
    EXPECT_EQ(layer->getStage().speeds.front(), file.at("speed_list").asValueVector().front().asFloat());
}

// The unused stage number in each row is a decoy. Story rows carry endless stage 9 and the endless
// row carries story stage 1, so reading the wrong preference shows up as a wrong stage.
INSTANTIATE_TEST_SUITE_P(Stages, StorySetUpTest,
                         ::testing::Values(StageCase{"Stage1", 4, 1, 9, 1, 1, 1},
                                           StageCase{"BossStage5", 0, 5, 9, 5, 1, 5},
                                           StageCase{"Stage6IsGroup2", 4, 6, 9, 6, 2, 1},
                                           StageCase{"Stage46IsGroup10", 4, 46, 9, 46, 10, 1},
                                           StageCase{"Stage50", 4, 50, 9, 50, 10, 5},
                                           StageCase{"EndlessModePlaysEndlessStage", 5, 1, 12, 12, 3, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoryLayerTest, BuildsTheActorsUnderTheirTagsWithHiddenBallPools) {
    host();
    // The numbers are written out instead of the layer's constants, so a changed tag fails here
    // even when the constant changes with it.
    for (int tag : {1, 2, 4, 5, 6, 7, 11, 12, 13, 14, 18}) EXPECT_NE(layer->getChildByTag(tag), nullptr) << tag;
    EXPECT_EQ(layer->getChildByTag(3), nullptr);
    EXPECT_EQ(layer->getChildByTag(15), nullptr);
    EXPECT_EQ(scene->getInputLayer(), layer->getInputLayer());
    // These nodes are hidden through an opacity of 0, while the zones and the player marker below
    // are checked through their visible flag. Showing one of them later takes the matching call.
    for (int tag : {5, 6, 7, 11}) EXPECT_EQ(layer->getChildByTag(tag)->getOpacity(), 0) << tag;
    EXPECT_FALSE(layer->getChildByTag(GameLayer03::kTagZone1)->isVisible());
    EXPECT_FALSE(layer->getChildByTag(GameLayer03::kTagZone2)->isVisible());
    EXPECT_TRUE(layer->getChildByTag(GameLayer03::kTagZone3)->isVisible());
    EXPECT_FALSE(layer->getChildByTag(GameLayer03::kTagPlayerMarker)->isVisible());

    // The visible top is not 427 here: the table sits 5 below the centre.
    EXPECT_FLOAT_EQ(layer->getChildByTag(GameLayer03::kTagTable)->getPositionY(), VisibleRect::center().y - 5.f);
    const eng::Node* background = layer->getChildByTag(GameLayer03::kTagBackground);
    // The box edge comes out of scaling and placing the picture, so a small tolerance is allowed.
    EXPECT_NEAR(background->getBoundingBox().getMaxY(), VisibleRect::top().y, 0.01f);

    // A ball's ID equals its index in the pool. Its shadow is a child of the layer and not of the
    // ball, so the shadow does not inherit the ball's transform or visibility.
    for (int i = 0; i < 15; ++i) {
        EXPECT_FALSE(ball(i)->isVisible());
        EXPECT_EQ(ball(i)->getID(), i);
        ASSERT_NE(ball(i)->getShadow(), nullptr);
        EXPECT_EQ(ball(i)->getShadow()->getParent(), layer);
    }
    // The six fakes form a pool of their own and are half transparent, 128 out of 255.
    ASSERT_EQ(layer->getFakeBalls().size(), 6u);
    for (const BallSprite* b : layer->getFakeBalls()) {
        EXPECT_FALSE(b->isVisible());
        EXPECT_EQ(b->getOpacity(), 128);
        EXPECT_EQ(b->getParent(), layer);
    }
}

// --- stage files -------------------------------------------------------------------------

struct FileCase {
    // The map is written out as a stage file; hp, moves and speeds are what the reader must return
    // for it.
    const char* name;
    eng::ValueMap map;
    float hp;
    std::vector<std::string> moves;
    std::vector<float> speeds;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// Returns the bare vector, so callers wrap it in a Value themselves when they put it into a map.
eng::ValueVector strings(std::initializer_list<const char*> items) {
    eng::ValueVector v;
    for (const char* s : items) v.emplace_back(s);
    return v;
}

// Puts a stage file for `stage` ahead of the shipped ones.
void overrideStage(eng::test::EngineHarness& harness, int stage, const eng::ValueMap& map) {
    // Must run before the stage is read, that is before readStoryStage() or host(). The file for
    // stage 7 ends up as stages/maps/stage_7.plist under the writable folder.
    const std::string dir = harness.writableDir() + "stages/";
    std::filesystem::create_directories(dir + "maps");
    ASSERT_TRUE(eng::FileUtils::getInstance()->writeValueMapToFile(map, dir + "maps/stage_" + std::to_string(stage) + ".plist"));
    auto* files = eng::FileUtils::getInstance();
    // The new root goes first and the old ones behind it, so one stage is replaced and the other
    // resources are still found.
    std::vector<std::string> roots{dir};
    for (const std::string& root : files->getResourceRoots()) roots.push_back(root);
    files->setResourceRoots(roots);
}

// The reader is tested without a scene, so this fixture holds just the harness that supplies the
// writable folder.
class StoryStageFileTest : public ::testing::TestWithParam<FileCase> {
protected:
    eng::test::EngineHarness harness;
};

// The reader must always leave a playable stage: at least one move, a speed for each move and at
// least 1 hit point.
TEST_P(StoryStageFileTest, FillsWhatTheFileLacks) {
    const FileCase& c = GetParam();
    overrideStage(harness, 7, c.map);
    const StoryStage stage = readStoryStage(7);
    EXPECT_FLOAT_EQ(stage.enemyHp, c.hp);
    EXPECT_EQ(stage.moves, c.moves);
    EXPECT_EQ(stage.speeds, c.speeds);
}

// One speed for three moves is filled up with 1, giving 0.5, 1, 1. An empty or wrongly typed move
// list becomes a single FlyTypeNormal at speed 1. Hit points of 0.5 are below the minimum and
// become 1.
INSTANTIATE_TEST_SUITE_P(
    Files, StoryStageFileTest,
    ::testing::Values(
        FileCase{"Complete",
                 {{"enemy_hp", eng::Value(12.9)},
                  {"move_list", eng::Value(strings({"FlyTypeFast", "FlyTypeSpin"}))},
                  {"speed_list", eng::Value(eng::ValueVector{eng::Value(0.5), eng::Value(2)})}},
                 12.9f, {"FlyTypeFast", "FlyTypeSpin"}, {0.5f, 2.f}},
        FileCase{"ShortSpeedList",
                 {{"enemy_hp", eng::Value(4)},
                  {"move_list", eng::Value(strings({"FlyTypeFast", "FlyTypeSpin", "FlyTypeN"}))},
                  {"speed_list", eng::Value(eng::ValueVector{eng::Value(0.5)})}},
                 4.f, {"FlyTypeFast", "FlyTypeSpin", "FlyTypeN"}, {0.5f, 1.f, 1.f}},
        FileCase{"EmptyMoveListAndNoHitPoints",
                 {{"move_list", eng::Value(eng::ValueVector{})}, {"speed_list", eng::Value(eng::ValueVector{})}},
                 1.f, {"FlyTypeNormal"}, {1.f}},
        FileCase{"ZeroHitPointsAndWrongTypes",
                 {{"enemy_hp", eng::Value(0.5)}, {"move_list", eng::Value("FlyTypeFast")}, {"speed_list", eng::Value(3)}},
                 1.f, {"FlyTypeNormal"}, {1.f}}),
    [](const auto& info) { return std::string(info.param.name); });

// The reader keeps 12.9, as the Complete case above shows, and the cut to 12 happens on the way to
// the scene. The override comes before host() so that the layer reads it.
TEST_F(StoryLayerTest, FractionalHitPointsReachTheSceneTruncated) {
    overrideStage(harness, 3,
                  {{"enemy_hp", eng::Value(12.9)},
                   {"move_list", eng::Value(strings({"FlyTypeFast"}))},
                   {"speed_list", eng::Value(eng::ValueVector{eng::Value(1.0)})}});
    host(3);
    EXPECT_EQ(scene->getEnemyHp(), 12);
    EXPECT_EQ(scene->getEnemyHpBase(), 12);
}

TEST(StoryShotNames, NamesGiveTheirFlightAndEverythingElseThePlainOne) {
    // The names are keys of the stage files and are matched exactly, including case and the
    // spelling Seperate. FlyTypeZigzag with a small z is therefore an unknown name and gets code
    // 1, while FlyTypeZigZag gets 3.
    const std::pair<const char*, int> cases[] = {
        {"FlyTypeFast", 2},     {"FlyTypeZigZag", 3},          {"FlyTypePause", 4},    {"FlyTypeNumber7", 5},
        {"FlyTypeSeperate", 6}, {"FlyTypeSeperateNormal", 7},  {"FlyTypeCurve", 9},    {"FlyTypeSlider", 10},
        {"FlyTypeSpin", 11},    {"FlyTypeN", 12},              {"FlyTypeZoomIn", 18},  {"FlyTypeSpiral", 19},
        {"FlyTypePauseSeperate", 20}, {"FlyTypeBackSpin", 21}, {"FlyTypeHalfSpiral", 23},
        {"FlyTypeZigzag", 1},   {"", 1},                       {"FlyTypeDemon", 1},    {"FlyTypeNormal", 1}};
    for (const auto& [name, code] : cases) EXPECT_EQ(flyTypeForName(name), code) << '"' << name << '"';
}

// --- power items and the serve -----------------------------------------------------------

struct ItemCase {
    // The first numbers are the stored choice and the items owned before the match; the rest are
    // what must be seen after the starting tap. A serve delay of 1 also tells the test that no
    // item was used.
    const char* name;
    int choice;
    int downOwned;
    int upOwned;
    int effectTag;  // 0: no effect
    int downAfter;
    int upAfter;
    float serveDelay;
};
void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class StoryItemTest : public StoryLayerTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(StoryItemTest, ItemChoiceSetsTheEffectTheCountAndTheServeTime) {
    const ItemCase& c = GetParam();
    // All three values are stored before host(), so the match finds them when it starts.
    PrivateUserDefault::setIsUsingSuperPower(c.choice);
    PrivateUserDefault::setPowerDown(c.downOwned);
    PrivateUserDefault::setPowerUp(c.upOwned);
    host();
    harness.tap({160.f, 200.f});
    harness.step();
    ASSERT_TRUE(scene->getIsGameStart());

    // The choice goes back to 0 even when the item was not owned, so it cannot carry over into the
    // next match.
    EXPECT_EQ(PrivateUserDefault::getIsUsingSuperPower(), 0);
    EXPECT_EQ(PrivateUserDefault::getPowerDown(), c.downAfter);
    EXPECT_EQ(PrivateUserDefault::getPowerUp(), c.upAfter);
    EXPECT_EQ(played("SE_ITEMef.mp3"), c.effectTag ? 1u : 0u);
    // Checks both tags, so the wrong effect fails as well as a missing one. With an effect tag of
    // 0 neither comparison holds and neither node may exist.
    for (int tag : {GameLayer03::kTagPowerDown, GameLayer03::kTagPowerUp})
        EXPECT_EQ(layer->getChildByTag(tag) != nullptr, tag == c.effectTag) << tag;
    if (c.effectTag) {
        ASSERT_NE(layer->getPowerEffect(), nullptr);
        EXPECT_EQ(layer->getPowerEffect()->getIsPowerUp(), c.effectTag == GameLayer03::kTagPowerUp);
        // The cast gives both branches of the conditional a common pointer type. A power-up sits
        // on the player, a power-down on the opponent.
        const eng::Node* at = c.effectTag == GameLayer03::kTagPowerUp ? static_cast<eng::Node*>(player) : opponent;
        EXPECT_EQ(layer->getPowerEffect()->getPosition(), at->getPosition());
    }

    // Touches are taken only once the match has started.
    EXPECT_EQ(layer->getIsStarted(), c.serveDelay == 1.f);
    // With an item the match has not started yet, so this touch must be ignored. Without one it
    // must be taken. The finger is lifted again so that no drag runs into the serve.
    harness.touchDown(1, {100.f, 100.f});
    harness.step();
    EXPECT_EQ(layer->getIsTouching(), c.serveDelay == 1.f);
    harness.touchUp(1, {100.f, 100.f});
    // Stops just short of the serve, where ball 0 must still rest. The next 0.6 seconds carry the
    // match past it, which brackets the delay from both sides.
    harness.advance(c.serveDelay - 0.1f);
    EXPECT_FALSE(ball(0)->getIsFlying());
    harness.advance(0.6f);
    EXPECT_TRUE(layer->getIsStarted());
    EXPECT_TRUE(ball(0)->getIsFlying());
}

// One item is used up only when its effect appears, taking a count of 2 to 1. Choosing an item
// with a count of 0 leaves both counts alone and keeps the short serve.
INSTANTIATE_TEST_SUITE_P(
    Items, StoryItemTest,
    ::testing::Values(ItemCase{"NoItem", 0, 2, 2, 0, 2, 2, 1.f},
                      ItemCase{"PowerDown", 1, 2, 2, GameLayer03::kTagPowerDown, 1, 2, 3.f},
                      ItemCase{"PowerUp", 2, 2, 2, GameLayer03::kTagPowerUp, 2, 1, 3.f},
                      ItemCase{"AnyOtherChoiceIsPowerUp", 7, 2, 1, GameLayer03::kTagPowerUp, 2, 0, 3.f},
                      ItemCase{"PowerDownNotOwnedPlaysWithout", 1, 0, 2, 0, 0, 2, 1.f},
                      // A count of -1 is stored as 0: counters never go below zero.
                      ItemCase{"PowerUpNotOwnedPlaysWithout", 2, 3, -1, 0, 3, 0, 1.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoryLayerTest, PowerDownSlowsEveryFlightByThirtyPercent) {
    PrivateUserDefault::setIsUsingSuperPower(1);
    PrivateUserDefault::setPowerDown(1);
    host();
    startRally(3.f);
    // The item multiplies the speed factor by 1.3, so a listed speed of 0.5 would become 0.65. The
    // product is formed in double and then narrowed, which is why the comparison allows for float
    // rounding.
    EXPECT_FLOAT_EQ(ball(0)->getSpeedFactor(), static_cast<float>(layer->getStage().speeds[0] * 1.3));
}

// --- opponent's shots ---------------------------------------------------------------------

TEST_F(StoryLayerTest, ServeLaunchesTheFirstShotFromTheStageFile) {
    host();
    startRally();
    EXPECT_TRUE(harness.logs().contains("Ball 0 fly"));
    EXPECT_TRUE(ball(0)->isVisible());
    EXPECT_FALSE(ball(0)->getIsHit());
    // Without an item the listed speed reaches both the layer and the ball unchanged, so the exact
    // comparison is right here.
    EXPECT_EQ(layer->getCurrentSpeed(), layer->getStage().speeds[0]);
    EXPECT_EQ(ball(0)->getSpeedFactor(), layer->getStage().speeds[0]);
    for (int i = 1; i < 15; ++i) EXPECT_FALSE(ball(i)->isVisible()) << i;
}

TEST_F(StoryLayerTest, MoveIndexPastTheListStartsItAgain) {
    host();
    startRally();
    // The score doubles as the index into the move list. The first value tried is one past the
    // last move and the second is negative; both must go back to 0 before a speed is read from the
    // list.
    for (long long index : {static_cast<long long>(layer->getStage().moves.size()), -3LL}) {
        layer->setScore(index);
        layer->enemyAfterHit();
        EXPECT_EQ(layer->getScore(), 0) << index;
        EXPECT_EQ(layer->getCurrentSpeed(), layer->getStage().speeds[0]);
    }
}

// --- judgement ----------------------------------------------------------------------------

struct DamageCase {
    // The damage is the number of hit points a single hit must take for that item choice.
    const char* name;
    int choice;
    int damage;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class StoryHitTest : public StoryLayerTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(StoryHitTest, HitReturnsTheBallAndScoresThroughTheScene) {
    const DamageCase& c = GetParam();
    PrivateUserDefault::setIsUsingSuperPower(c.choice);
    PrivateUserDefault::setPowerUp(1);
    PrivateUserDefault::setPowerDown(1);
    host();
    // An item of either kind makes the serve wait 3 seconds, so the delay follows the choice.
    startRally(c.choice ? 3.f : 1.f);
    const int hp = scene->getEnemyHp();
    // The doubled blow takes 2, so more than 2 hit points are needed to keep the match alive. At 0
    // the layer would take the final blow instead of a normal return.
    ASSERT_GT(hp, 2);
    // One held ball and one step give exactly one judgement.
    holdBallOnPlayer();
    harness.step();

    EXPECT_EQ(scene->getEnemyHp(), hp - c.damage);
    EXPECT_TRUE(harness.logs().contains("Player hit ball"));
    EXPECT_EQ(layer->getScore(), 1);
    EXPECT_TRUE(ball(0)->getIsHit());
    EXPECT_TRUE(layer->getIsBallReturned());
    EXPECT_FALSE(layer->getIsGameOver());
    const eng::Rect table = box(GameLayer03::kTagTable);
    const eng::Vec2 target = layer->getWalkTarget();
    EXPECT_TRUE(layer->getIsEnemyWalking());
    // The opponent's next spot is drawn at random, so the test checks its range: up to 22 percent
    // of the table's width on either side of the middle. A table 300 wide allows 66 points each
    // way. The 0.01 covers float rounding.
    EXPECT_GE(target.x, table.getMidX() - 0.22f * table.size.width - 0.01f);
    EXPECT_LE(target.x, table.getMidX() + 0.22f * table.size.width + 0.01f);
    // The target keeps the opponent's own height, so the walk is purely sideways.
    EXPECT_FLOAT_EQ(target.y, opponent->getBoundingBox().getMidY());

    // The returned ball cannot be hit again before the opponent's next flight.
    holdBallOnPlayer();
    // The ball overlaps the player again in this frame. Only its returned state stops a second
    // hit, and without that a single stroke would cost the opponent a hit point per frame.
    harness.step();
    EXPECT_EQ(scene->getEnemyHp(), hp - c.damage);
    EXPECT_EQ(layer->getScore(), 1);
}

INSTANTIATE_TEST_SUITE_P(Damage, StoryHitTest,
                         ::testing::Values(DamageCase{"Plain", 0, 1}, DamageCase{"PowerUpDoubles", 2, 2},
                                           DamageCase{"PowerDownKeepsOne", 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoryLayerTest, ReturnedBallReachingTheFarEndIsStruckAgain) {
    host();
    startRally();
    holdBallOnPlayer();
    harness.step();
    ASSERT_TRUE(ball(0)->getIsHit());
    // The serve has already written this line, so the test compares against the count taken now
    // and not against a fixed number.
    const std::size_t shots = harness.logs().count("Ball 0 fly");
    // Waits for the ball to lose its hit mark, for at most 300 frames, about five seconds at sixty
    // a second. If the ball never gets there, the check after the loop fails and the test does not
    // hang.
    for (int frame = 0; frame < 300 && ball(0)->getIsHit(); ++frame) harness.step();
    EXPECT_FALSE(ball(0)->getIsHit());
    EXPECT_EQ(harness.logs().count("Ball 0 fly"), shots + 1);
    // The new flight is checked one step after the hit mark clears, so that its first frame has
    // run.
    harness.step();
    EXPECT_TRUE(ball(0)->getIsFlying());
    EXPECT_FALSE(layer->getIsBallReturned());
    EXPECT_FALSE(layer->getIsGameOver());
}

// Places the ball's centre relative to one side edge of the player's box and says whether that is
// a hit.
struct WindowCase {
    const char* name;
    float dx;    // from the player box edge named by `rightEdge`
    bool rightEdge;
    bool hit;
};
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class StoryWindowTest : public StoryLayerTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(StoryWindowTest, BallOnTheBoxEdgeStillCounts) {
    const WindowCase& c = GetParam();
    host();
    startRally();
    const int hp = scene->getEnemyHp();
    const eng::Rect pbox = player->getBoundingBox();
    // An offset of 0 puts the centre exactly on the edge. Both edges count as inside, and half a
    // point beyond either is outside.
    holdBallAt((c.rightEdge ? pbox.getMaxX() : pbox.getMinX()) + c.dx);
    harness.step();
    // A refused ball must leave the hit points alone as well as stay unmarked, so both are
    // checked.
    EXPECT_EQ(scene->getEnemyHp(), c.hit ? hp - 1 : hp);
    EXPECT_EQ(ball(0)->getIsHit(), c.hit);
}

INSTANTIATE_TEST_SUITE_P(Edges, StoryWindowTest,
                         ::testing::Values(WindowCase{"OnLeftEdge", 0.f, false, true},
                                           WindowCase{"OnRightEdge", 0.f, true, true},
                                           WindowCase{"JustLeftOfTheBox", -0.5f, false, false},
                                           WindowCase{"JustRightOfTheBox", 0.5f, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoryLayerTest, BallAboveTheHitWindowIsNotHit) {
    host();
    startRally();
    const int hp = scene->getEnemyHp();
    holdBallOnPlayer();
    // The helper leaves the top edge 1 point under the limit. Raising it by 2 puts it 1 point over
    // while the ball's centre stays in line with the player, so height alone decides.
    ball(0)->setPositionY(ball(0)->getPositionY() + 2.f);
    harness.step();
    EXPECT_EQ(scene->getEnemyHp(), hp);
    EXPECT_FALSE(ball(0)->getIsHit());
}

TEST_F(StoryLayerTest, MissLosesTheMatchAndEndsItTwoSecondsLater) {
    host();
    startRally();
    ball(0)->stopAllActions();
    const eng::Rect table = box(GameLayer03::kTagTable);
    // The table's foot lies below the miss line, which runs 0.147 of the table's height higher up.
    // The ball's own flight was stopped first, so it stays there for the judgement.
    ball(0)->setPosition({0.f, table.getMinY()});
    harness.step();
    EXPECT_TRUE(layer->getIsGameOver());
    EXPECT_TRUE(layer->getIsMissed());
    EXPECT_TRUE(scene->getIsMatchDecided());
    EXPECT_EQ(played("SE_Fall.mp3"), 1u);

    // Refused from now on: touches, further judgement, the opponent's walk.
    const float x0 = player->getPositionX();
    // A touch and a move after the decision must neither start a drag nor shift the player.
    harness.touchDown(1, {100.f, 100.f});
    harness.touchMove(1, {150.f, 100.f});
    harness.step();
    EXPECT_FALSE(layer->getIsTouching());
    EXPECT_EQ(player->getPositionX(), x0);
    harness.advance(1.1f);
    EXPECT_EQ(played("SE_Lose3.mp3"), 1u);
    // The value -1 means that the match has not ended yet; 0 stands for a loss and 1 for a win.
    // The losing sound is already out while the end itself is still pending.
    EXPECT_EQ(layer->getEndedWith(), -1);
    // Brings the time since the miss to a little over two seconds, when the panel appears and the
    // ball is hidden.
    harness.advance(1.0f);
    EXPECT_EQ(layer->getEndedWith(), 0);
    EXPECT_NE(layer->getChildByTag(GameLayer03::kTagResult), nullptr);
    EXPECT_FALSE(ball(0)->isVisible());
    // The scene's end waits for the result panel to close.
    EXPECT_TRUE(scene->ends.empty());
}

TEST_F(StoryLayerTest, FinalBlowSmashesAwayFromThePlayersHalfAndWins) {
    host();
    startRally();
    // One hit point is left, so the next hit brings it to 0 and takes the final-blow path.
    scene->setEnemyHp(1);
    // The smash goes to the side opposite the player. With the player 40 points right of the
    // centre, the ball's x must fall.
    player->setPositionX(VisibleRect::center().x + 40.f);
    holdBallOnPlayer();
    harness.step();
    EXPECT_EQ(scene->getEnemyHp(), 0);
    EXPECT_TRUE(layer->getIsGameOver());
    EXPECT_TRUE(scene->getIsMatchDecided());
    // The final blow is not a return, so no new shot may follow from it.
    EXPECT_FALSE(layer->getIsBallReturned());
    ASSERT_NE(layer->getChildByTag(GameLayer03::kTagAura), nullptr);
    // The aura node is already under its tag, but the layer's own aura pointer is still null. It
    // is set once the wind-up is over, within the 1.4 seconds below, and from then on the aura
    // keeps to the ball's position.
    EXPECT_EQ(layer->getAura(), nullptr);

    harness.advance(1.4f);
    ASSERT_NE(layer->getAura(), nullptr);
    const float x0 = ball(0)->getPositionX();
    harness.advance(0.1f);
    EXPECT_LT(ball(0)->getPositionX(), x0);  // towards the left side of the table
    EXPECT_EQ(layer->getAura()->getPosition(), ball(0)->getPosition());
    // Together the waits make 3.6 seconds here and 3.9 after the next one, so the end has to fall
    // between the two.
    harness.advance(2.1f);
    EXPECT_EQ(layer->getEndedWith(), -1);
    harness.advance(0.3f);
    EXPECT_EQ(layer->getEndedWith(), 1);
}

TEST_F(StoryLayerTest, PlayTimerRunsOnAfterTheMatchIsDecided) {
    host();
    startRally();
    scene->setEnemyHp(1);
    holdBallOnPlayer();
    harness.step();
    ASSERT_TRUE(layer->getIsGameOver());
    const float t = DataHelper::getInstance()->getTotalTimer();
    harness.advance(0.5f);
    // The tolerance is slightly more than one frame at sixty a second, as the measured span can be
    // off by a frame.
    EXPECT_NEAR(DataHelper::getInstance()->getTotalTimer() - t, 0.5f, 0.02f);
}

// --- drag ----------------------------------------------------------------------------------

struct DragCase {
    // The offset is how far the finger moves. The clamp tells which bound stops the player, so the
    // offset matters for the result only when it is 0.
    const char* name;
    float dx;
    int clamp;  // -1 to the left bound, 1 to the right bound, 0 none
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class StoryDragTest : public StoryLayerTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(StoryDragTest, DragMovesThePlayerWithinTheScreen) {
    const DragCase& c = GetParam();
    host();
    startRally();
    const float x0 = player->getPositionX();
    const eng::Rect pbox = player->getBoundingBox();
    // The player's box may hang over the screen's edge by 0.1875 of its height, so the centre can
    // come closer than half the width. A box 100 wide and 80 high gives 50 - 15 = 35.
    const float half = pbox.size.width / 2.f - 0.1875f * pbox.size.height;
    harness.touchDown(1, {160.f, 100.f});
    harness.step();
    ASSERT_TRUE(layer->getIsTouching());
    // The drag is relative: a finger going from 160 to 190 moves the player 30 points to the right
    // from wherever it stood.
    harness.touchMove(1, {160.f + c.dx, 100.f});
    harness.step();
    // The right bound is measured from the visible right edge and the left one from x = 0. Without
    // a clamp the player moves by exactly the finger's distance.
    const float expected = c.clamp > 0 ? VisibleRect::right().x - half : c.clamp < 0 ? half : x0 + c.dx;
    EXPECT_FLOAT_EQ(player->getPositionX(), expected);
    harness.touchUp(1, {160.f + c.dx, 100.f});
    harness.step();
    EXPECT_FALSE(layer->getIsTouching());
}

INSTANTIATE_TEST_SUITE_P(Drags, StoryDragTest,
                         ::testing::Values(DragCase{"SmallRight", 30.f, 0}, DragCase{"SmallLeft", -30.f, 0},
                                           DragCase{"PastTheRightEdge", 150.f, 1},
                                           DragCase{"PastTheLeftEdge", -150.f, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second finger lands 100 points from the first. If the cancelled drag left its old start
// behind, the move to 210 would shift the player by 110 points instead of 10.
TEST_F(StoryLayerTest, CancelledTouchEndsTheDragSoTheNextOneStartsFresh) {
    host();
    startRally();
    harness.touchDown(1, {100.f, 100.f});
    harness.step();
    harness.touchCancel(1, {100.f, 100.f});
    harness.step();
    EXPECT_FALSE(layer->getIsTouching());
    const float x0 = player->getPositionX();
    harness.touchDown(2, {200.f, 100.f});
    harness.step();
    ASSERT_TRUE(layer->getIsTouching());
    harness.touchMove(2, {210.f, 100.f});
    harness.step();
    EXPECT_FLOAT_EQ(player->getPositionX(), x0 + 10.f);
}

TEST_F(StoryLayerTest, PowerUpEffectFollowsTheDraggedPlayer) {
    PrivateUserDefault::setIsUsingSuperPower(2);
    PrivateUserDefault::setPowerUp(1);
    host();
    // The power-up lengthens the serve to 3 seconds, so the rally is given that delay.
    startRally(3.f);
    harness.touchDown(1, {160.f, 100.f});
    harness.touchMove(1, {180.f, 100.f});
    harness.step();
    ASSERT_NE(layer->getPowerEffect(), nullptr);
    // The effect has to move in the same frame as the player, since just one step runs after the
    // touches.
    EXPECT_EQ(layer->getPowerEffect()->getPosition(), player->getPosition());
}

// --- result panel ----------------------------------------------------------------------

class StoryResultTest : public StoryLayerTest {
protected:
    // A decided match with `diamonds` stored and `playTime` on the play clock; the panel opens now.
    void decide(bool won, int diamonds, float playTime = 0.f) {
        // The diamonds and the play clock are set after the rally, because the clock runs during
        // play, and before gameEnd(), which opens the panel with them.
        host();
        startRally();
        layer->setIsGameOver(true);
        PrivateUserDefault::setDiamond(diamonds);
        DataHelper::getInstance()->setTotalTimer(playTime);
        layer->gameEnd(won);
    }
    // The label can differ from the stored count while it is counting up, so tests check the two
    // separately.
    std::string shown() const { return layer->getDiamondLabel()->getString(); }
    // Taps the middle of the item, converted from its own space to the world, through the normal
    // touch path. The item must exist and have slid into place, so tests wait before they press.
    void press(const eng::Node* item) {
        const eng::Size size = item->getContentSize();
        harness.tap(item->convertToWorldSpace({size.width / 2.f, size.height / 2.f}));
        harness.step();
    }
    // Plays the part of the video player. The flag lives on this function's stack, so a listener
    // may read it only during the dispatch and must not keep the pointer.
    static void videoReport(bool finished) {
        eng::Value flag(finished);
        eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kEventVideoCompleted, &flag);
    }
};

struct CountCase {
    // The steps are the label's texts in order. The stored count must change only with the last
    // one, and chance tells whether that total opens the chance game.
    const char* name;
    bool won;
    int diamonds;
    std::vector<std::string> steps;  // the label every 0.1 s from 0.55 s on
    int stored;
    bool chance;
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class StoryCountUpTest : public StoryResultTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(StoryCountUpTest, CountsTheRewardUpAndOffersTheChanceGameAtThirty) {
    const CountCase& c = GetParam();
    decide(c.won, c.diamonds);
    ASSERT_NE(layer->getDiamondLabel(), nullptr);
    EXPECT_EQ(shown(), std::to_string(c.diamonds));
    // A win pays 5 diamonds and a loss 1, so a start of 25 reaches 30 after five counts and a
    // start of 29 after one.
    EXPECT_EQ(layer->getPlusLabel()->getString(), c.won ? "+5" : "+1");
    // Starting at 0.55 puts each check midway between two counts, so a frame of drift does not
    // change the result.
    harness.advance(0.55f);
    for (const std::string& step : c.steps) {
        // Runs before each count, which shows that the reward is not stored piece by piece while
        // the label climbs.
        EXPECT_EQ(PrivateUserDefault::getDiamond(), c.diamonds);
        harness.advance(0.1f);
        EXPECT_EQ(shown(), step);
    }
    EXPECT_EQ(PrivateUserDefault::getDiamond(), c.stored);
    EXPECT_EQ(layer->getChildByTag(GameLayer03::kTagChanceBanner) != nullptr, c.chance);
    // Menu and input are both switched off during the hand-over to the chance game, so the panel
    // cannot be closed in the meantime.
    EXPECT_EQ(layer->getResultMenu()->isEnabled(), !c.chance);
    EXPECT_EQ(layer->getInputLayer()->isTouchEnabled(), !c.chance);
    // The chance game must still be missing after 1.4 seconds and be there half a second later.
    // The same waits show that nothing opens when the total stays under 30.
    harness.advance(1.4f);
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagGacha), nullptr);
    harness.advance(0.5f);
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagGacha) != nullptr, c.chance);
    if (c.chance) {
        EXPECT_EQ(layer->getChildByTag(GameLayer03::kTagChanceBanner), nullptr);
        // The volume must be back at full once the hand-over is finished.
        EXPECT_FLOAT_EQ(eng::SimpleAudioEngine::getInstance()->getBackgroundMusicVolume(), 1.f);
    }
}

INSTANTIATE_TEST_SUITE_P(Rewards, StoryCountUpTest,
                         ::testing::Values(CountCase{"WinFrom24", true, 24, {"25", "26", "27", "28", "29"}, 29, false},
                                           CountCase{"WinFrom25ReachesTheChance", true, 25,
                                                     {"26", "27", "28", "29", "30"}, 30, true},
                                           CountCase{"LossFrom29ReachesTheChance", false, 29, {"30"}, 30, true},
                                           CountCase{"LossFrom3", false, 3, {"4"}, 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoryResultTest, PanelCountsThePlayAndSlidesOntoTheCentre) {
    PrivateUserDefault::setPlayCount(6);
    decide(true, 0);
    EXPECT_EQ(PrivateUserDefault::getPlayCount(), 7);
    harness.advance(0.6f);
    // Several nodes of the panel share this tag, and getChildByTag() gives a single node, so the
    // loop visits all children to check each one.
    for (eng::Node* child : layer->getChildren()) {
        if (child->getTag() == GameLayer03::kTagResult) {
            EXPECT_FLOAT_EQ(child->getPositionX(), VisibleRect::center().x);
        }
    }
    EXPECT_EQ(played("SE_Move_1.mp3"), 5u);
}

// Closing early must not cost the player the reward. After 0.35 seconds the count has not started,
// so the close itself has to store 10 + 5.
TEST_F(StoryResultTest, CloseRightAfterTheSlideInStillStoresTheWinReward) {
    decide(true, 10);
    harness.advance(0.35f);
    press(layer->getCloseButton());
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 15);
    // The scene is told once, and with false although the match was won. The comparison with a
    // whole vector checks the number of calls too.
    EXPECT_EQ(scene->ends, std::vector<bool>{false});
    EXPECT_EQ(played("SE_Enter.mp3"), 1u);
    // Runs past the moment the count-up would have stored the reward, to show that it is not paid
    // a second time.
    harness.advance(1.f);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 15);
}

TEST_F(StoryResultTest, LeavingTheStageBeforeTheCountUpStoresTheRewardOnce) {
    decide(false, 8);
    harness.advance(0.2f);
    // The test takes a reference of its own, because removal drops the parent's and could destroy
    // the layer. It is given back only after the layer has been added to the scene again.
    layer->retain();
    layer->removeFromParentAndCleanup(true);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 9);
    scene->addChild(layer, 1, 1);
    layer->release();
    // Back in the scene, the layer could go on with its count-up. The count of 9 must stand, as
    // the reward was stored on leaving.
    harness.advance(1.f);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 9);
}

// The saved number is the play clock expected in storage once the panel is open.
struct OfferCase {
    const char* name;
    float playTime;
    bool offered;
    float saved;
};
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

class StoryVideoOfferTest : public StoryResultTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(StoryVideoOfferTest, VideoIsOfferedAfterThreeMinutesOfPlay) {
    const OfferCase& c = GetParam();
    decide(false, 0, c.playTime);
    ASSERT_NE(layer->getVideoButton(), nullptr);
    ASSERT_NE(layer->getMovieSprite(), nullptr);
    EXPECT_EQ(layer->getVideoButton()->isVisible(), c.offered);
    EXPECT_EQ(layer->getMovieSprite()->isVisible(), c.offered);
    // The default of -1 lets a key that was never written fail instead of passing for 0. Once the
    // video is offered the stored clock starts again at 0; below three minutes it keeps what was
    // played.
    EXPECT_FLOAT_EQ(eng::UserDefault::getInstance()->getFloatForKey("key_total_timer", -1.f), c.saved);
}

INSTANTIATE_TEST_SUITE_P(PlayTimes, StoryVideoOfferTest,
                         ::testing::Values(OfferCase{"JustShort", 179.9f, false, 179.9f},
                                           OfferCase{"ThreeMinutes", 180.f, true, 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoryResultTest, VideoOfflineShowsTheMessageAndTakesTheOfferAway) {
    decide(false, 0, 200.f);
    // Lets the panel finish sliding in, so the button lies where the tap goes.
    harness.advance(0.6f);
    // Drops earlier message boxes, so the count below covers just this press.
    eng::sys::clearMessageBoxes();
    press(layer->getVideoButton());
    EXPECT_EQ(played("SE_Enter.mp3"), 1u);
    const auto boxes = eng::sys::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "インターネットに接続できませんでした。");
    // Button and picture are removed and the layer's pointers cleared, leaving one item in the
    // menu.
    EXPECT_EQ(layer->getVideoButton(), nullptr);
    EXPECT_EQ(layer->getMovieSprite(), nullptr);
    EXPECT_EQ(layer->getResultMenu()->getChildrenCount(), 1u);
}

TEST_F(StoryResultTest, VideoPaysOnlyForAFinishedVideoAndOnlyOnce) {
    // A loss pays 1, so 14 becomes 15 before the video starts. The video's 10 then make 25, which
    // stays under the 30 that would open the chance game and disturb the check.
    decide(false, 14, 200.f);
    harness.advance(0.7f);
    ASSERT_EQ(PrivateUserDefault::getDiamond(), 15);
    press(layer->getVideoButton());
    // A video that was broken off reports false and must change nothing, yet it must not block the
    // later report of a finished one.
    videoReport(false);
    harness.step();
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 15);

    videoReport(true);
    // The payment is stored during the dispatch itself, while the label still shows 15 and starts
    // counting with the next step. Leaving at this moment would therefore not lose the diamonds.
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 25);
    EXPECT_EQ(shown(), "15");
    harness.step();
    EXPECT_EQ(shown(), "16");
    EXPECT_EQ(layer->getPlusLabel()->getString(), "+10");
    EXPECT_TRUE(layer->getPlusLabel()->isVisible());
    // A repeated report while the label is still counting must neither pay again nor raise the
    // number the label ends on.
    videoReport(true);
    harness.advance(0.5f);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 25);
    EXPECT_EQ(shown(), "25");
    EXPECT_EQ(layer->getChildByTag(GameLayer03::kTagChanceBanner), nullptr);
}

TEST_F(StoryResultTest, VideoReportAfterTheLayerHasGonePaysNothing) {
    decide(false, 0, 200.f);
    harness.advance(0.7f);
    press(layer->getVideoButton());
    // Takes the layer out while a video is still open. The report that arrives later must find no
    // listener of the old layer.
    harness.director()->replaceScene(GameScene::create());
    harness.step(2);
    // Read after the change of scene, so the comparison covers nothing but the report.
    const int diamonds = PrivateUserDefault::getDiamond();
    videoReport(true);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), diamonds);
}

TEST_F(StoryResultTest, SecondChanceCheckDuringAHandOverOpensNothingMore) {
    // A loss takes 34 to 35, which is past 30 and starts the hand-over when the count-up ends.
    decide(false, 34, 200.f);
    harness.advance(0.55f);
    // Pressed before the count ends, because the hand-over then disables the menu.
    press(layer->getVideoButton());
    harness.advance(0.1f);
    ASSERT_NE(layer->getChildByTag(GameLayer03::kTagChanceBanner), nullptr);
    // The video's 10 diamonds arrive while the banner is up and lead to another total past 30. The
    // hand-over already running must not be started a second time.
    videoReport(true);
    harness.advance(0.5f);
    std::size_t banners = 0;
    // The comparison gives a bool that adds 0 or 1, so this counts banners; a lookup by tag could
    // not tell one from two.
    for (const eng::Node* child : layer->getChildren()) banners += child->getTag() == GameLayer03::kTagChanceBanner;
    EXPECT_EQ(banners, 1u);
}

// The banner is only the announcement: without its picture the hand-over keeps its moment.
TEST_F(StoryResultTest, MissingChanceBannerStillHandsOverToTheChanceGame) {
    decide(false, 29);
    // Removed after the panel is open and before the count ends, so the banner is the picture that
    // turns out to be missing.
    eng::SpriteFrameCache::getInstance()->removeSpriteFrameByName("main_result_item_chanse.png");
    harness.advance(0.65f);
    EXPECT_EQ(PrivateUserDefault::getDiamond(), 30);
    EXPECT_TRUE(harness.logs().contains("no chance banner"));
    EXPECT_EQ(layer->getChildByTag(GameLayer03::kTagChanceBanner), nullptr);
    EXPECT_FALSE(layer->getResultMenu()->isEnabled());
    // The chance game is still missing 2.05 seconds after the panel opened and is there at 2.2.
    // The cases with a banner also find it missing at 2.05.
    harness.advance(1.4f);
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagGacha), nullptr);
    harness.advance(0.15f);
    EXPECT_NE(scene->getChildByTag(GameScene::kTagGacha), nullptr);
    EXPECT_EQ(played("SE_sc_chance.mp3"), 1u);
    EXPECT_FLOAT_EQ(eng::SimpleAudioEngine::getInstance()->getBackgroundMusicVolume(), 1.f);
}

TEST_F(StoryResultTest, ClosedChanceGameGivesTheMenuAndInputBack) {
    decide(false, 29);
    harness.advance(0.7f);
    ASSERT_FALSE(layer->getResultMenu()->isEnabled());
    // Stores 0 as if the chance game had taken the diamonds. The label must show this stored
    // number when the layer is given back control, not the 30 it had counted to.
    PrivateUserDefault::setDiamond(0);
    layer->removeGacha();
    EXPECT_TRUE(layer->getResultMenu()->isEnabled());
    EXPECT_TRUE(layer->getInputLayer()->isTouchEnabled());
    EXPECT_EQ(shown(), "0");
}

// --- values a merge of the rally must keep ---------------------------------------------------

struct LineCase {
    // A hundredth of a point on either side of the line is enough to tell the two outcomes apart.
    const char* name;
    float aboveLine;  // where the ball's top edge sits, from the miss line
    bool missed;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class StoryMissLineTest : public StoryLayerTest, public ::testing::WithParamInterface<LineCase> {};

// The miss line lies 0.147 of the table's height above the table's foot.
TEST_P(StoryMissLineTest, BallPastTheLineIsMissed) {
    host();
    startRally();
    BallSprite* b = ball(0);
    b->stopAllActions();
    const eng::Rect table = box(GameLayer03::kTagTable);
    const float line = table.getMinY() + 0.147f * table.size.height;
    // The ball is placed by its centre, so half its height is taken off to bring the top edge to
    // the wanted distance from the line. With a table foot at 100 and a height of 400, the line is
    // at 158.8.
    b->setPosition({10.f, line + GetParam().aboveLine - b->getBoundingBox().size.height / 2.f});
    harness.step();
    EXPECT_EQ(layer->getIsMissed(), GetParam().missed);
}

INSTANTIATE_TEST_SUITE_P(Line, StoryMissLineTest,
                         ::testing::Values(LineCase{"JustAbove", 0.01f, false}, LineCase{"JustBelow", -0.01f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// After a stroke the opponent walks back to the centre at 200 points a second and stops on the
// first step that passes it.
TEST_F(StoryLayerTest, OpponentWalksBackAtTwoHundredPointsASecond) {
    host();
    startRally();
    const float centre = VisibleRect::center().x;
    // Each step covers 200 / 60, about 3.33 points. From 12 points away three steps reach 10 and
    // the fourth 13.33, so the opponent stops about 1.33 points past the centre.
    opponent->setPositionX(centre - 12.f);
    layer->enemyAfterHit();
    // The stroke comes before the walk, so the test waits for the walk to begin, but for no longer
    // than 60 frames.
    for (int i = 0; i < 60 && !layer->getIsEnemyWalking(); ++i) harness.step();
    ASSERT_TRUE(layer->getIsEnemyWalking());
    EXPECT_FLOAT_EQ(layer->getWalkTarget().x, centre);
    float x = opponent->getPositionX();
    while (layer->getIsEnemyWalking()) {
        // Another step is allowed only while the centre has not been passed. This also ends the
        // loop should the walk fail to stop.
        ASSERT_LE(x, centre);
        harness.step();
        EXPECT_NEAR(opponent->getPositionX() - x, 200.f / 60.f, 1e-3f);
        x = opponent->getPositionX();
    }
    // The overshoot is kept and not snapped back to the centre, and one more step must leave the
    // opponent where it is.
    EXPECT_GT(x, centre);
    harness.step();
    EXPECT_EQ(opponent->getPositionX(), x);
}

class StoryPanelPicturesTest : public StoryResultTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StoryPanelPicturesTest, NameTheOutcomeAndTheReward) {
    const bool won = GetParam();
    decide(won, 0);
    std::vector<std::string> frames;
    for (eng::Node* child : layer->getChildren()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child);
        // The panel's tag is also on nodes that may not be sprites or may carry no frame, so both
        // are checked before a name is read.
        if (child->getTag() == GameLayer03::kTagResult && sprite && sprite->getSpriteFrame())
            frames.push_back(sprite->getSpriteFrame()->getName());
    }
    // The order counts as well: outcome, reward, then the diamond frame, as the layer's children
    // hold them.
    const std::vector<std::string> expected = {won ? "main_result_win.png" : "main_result_lose.png",
                                               won ? "main_result_5get.png" : "main_result_1get.png",
                                               "main_result_frame_diamond.png"};
    EXPECT_EQ(frames, expected);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, StoryPanelPicturesTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Won" : "Lost"); });

// --- which flight each shot starts -----------------------------------------------------------

using Ctx = game_test::LaunchContext;

// Pairs a move name from a stage file with the direct BallSprite call that must give the same
// flight. The call is made on a twin ball, which the launched one is then compared with.
struct ShotCase {
    const char* name;
    const char* move;
    game_test::FlightCall call;
    bool picksLanding;  // the landing index is cleared before the call
};
void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

// FlyTypeDemon is unknown and must fly like the plain shot. The rows ending in false start from
// the landing index the opponent preset, while the others start from a cleared one.
// FlyTypePauseSeperate takes two fakes, the other two splitting shots three.
const ShotCase kStoryShots[] = {
    {"Plain", "FlyTypeNormal", [](BallSprite& b, const Ctx&) { b.fly(); }, true},
    {"Unknown", "FlyTypeDemon", [](BallSprite& b, const Ctx&) { b.fly(); }, true},
    {"Fast", "FlyTypeFast", [](BallSprite& b, const Ctx&) { b.flyFast(); }, true},
    {"ZigZag", "FlyTypeZigZag", [](BallSprite& b, const Ctx&) { b.flyZigZag(); }, true},
    {"Pause", "FlyTypePause", [](BallSprite& b, const Ctx& c) { b.flyPause(c.playerAt); }, true},
    {"Number7", "FlyTypeNumber7", [](BallSprite& b, const Ctx& c) { b.flyNumber7(c.opponentAt); }, true},
    {"Seperate", "FlyTypeSeperate", [](BallSprite& b, const Ctx& c) { b.flySeperate(*c.fakes, 3, c.start); }, true},
    {"SeperateNormal", "FlyTypeSeperateNormal", [](BallSprite& b, const Ctx& c) { b.flySeperateNormal(*c.fakes, 3, c.start); }, true},
    {"Curve", "FlyTypeCurve", [](BallSprite& b, const Ctx&) { b.flyCurve(); }, true},
    {"Slider", "FlyTypeSlider", [](BallSprite& b, const Ctx&) { b.flySlider(); }, true},
    {"Spin", "FlyTypeSpin", [](BallSprite& b, const Ctx&) { b.flySpin(); }, true},
    {"N", "FlyTypeN", [](BallSprite& b, const Ctx& c) { b.flyN(c.opponentAt); }, true},
    {"ZoomIn", "FlyTypeZoomIn", [](BallSprite& b, const Ctx&) { b.flyZoomIn(); }, false},
    {"Spiral", "FlyTypeSpiral", [](BallSprite& b, const Ctx&) { b.flySpiral(); }, false},
    {"PauseSeperate", "FlyTypePauseSeperate", [](BallSprite& b, const Ctx& c) { b.flyPauseSeperate(*c.fakes, 2); }, false},
    {"BackSpin", "FlyTypeBackSpin", [](BallSprite& b, const Ctx&) { b.flyBackSpin(); }, false},
    {"HalfSpiral", "FlyTypeHalfSpiral", [](BallSprite& b, const Ctx&) { b.flyHalfSpiral(); }, false},
};

class StoryShotTest : public StoryLayerTest, public ::testing::WithParamInterface<ShotCase> {};

// The stage's one shot is launched on an idle ball whose landing index the opponent has preset.
TEST_P(StoryShotTest, ShotStartsItsFlightFromItsLandingIndex) {
    const ShotCase& c = GetParam();
    // Has to come before host(), since the layer reads its stage file while it is being set up.
    game_test::playOneShot(harness, "maps/stage_1.plist", c.move, 1.5f);
    host();
    startRally();
    // The serve has already sent ball 0 on its way. It is reset so that ball 5 is the one in play.
    ball(0)->reset();
    // Far off the screen the player cannot hit the ball, so no return cuts the flight short.
    player->setPositionX(-500.f);
    // Set only now, after set-up and serve have made their draws, so that it acts on the launch
    // below.
    game_test::scriptDraws(1);
    opponent->setCurrentBallIndex(5);
    opponent->setCurrentBallPosition(3);
    layer->enemyAfterHit();
    BallSprite* launched = ball(5);
    ASSERT_TRUE(launched->isVisible());
    game_test::TwinFlight twin(launched, layer);
    // The landing index is -1 when the shot must choose its own place, else the 3 preset above.
    // Passing the wrong one would part the two flights even with the right call.
    twin.fly(launched, c.picksLanding ? -1 : 3, opponent->getPosition(), player->getPosition(), c.call);
    EXPECT_EQ(opponent->getCurrentBallPosition(), twin.twin->getCurrentPositionIndex());
    // Compares the two balls over 120 frames, about two seconds. The value -1 is the result for
    // flights that stay together.
    EXPECT_EQ(twin.firstParting(harness, launched, 120), -1);
}

INSTANTIATE_TEST_SUITE_P(Shots, StoryShotTest, ::testing::ValuesIn(kStoryShots),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
