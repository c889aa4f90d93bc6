// What the front-end screens offer the rest of the game: their scenes and the stage map's start.
#include <gtest/gtest.h>

#include <string>

#include "Input/InputLayer.h"
#include "Screens/ClearLayer.h"
#include "Screens/SelectLayer.h"
#include "Screens/TitleLayer.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "game/startup/GameBoot.h"

namespace {

// Checks the scenes that the title, stage map and result screens hand out, then how the map reacts
// to touches, its start button and the tutorial state. The game is booted but not launched, so
// each test stores the settings it needs and creates the screen itself. Settings come before
// creation, because the map acts on the tutorial state while it is being created. Effects on the
// rest of the game are read back from the settings store and from the recorded audio calls.
class ScreensTest : public ::testing::Test {
protected:
    game_test::GameBoot boot;
    eng::SimpleAudioEngine* audio = eng::SimpleAudioEngine::getInstance();
};

TEST_F(ScreensTest, TitleIsItselfAScene) {
    auto* scene = TitleLayer::scene();
    ASSERT_NE(scene, nullptr);
    // The title is the scene, not a child of one, so callers may cast the returned pointer
    // directly.
    EXPECT_NE(dynamic_cast<TitleLayer*>(scene), nullptr);
}

TEST_F(ScreensTest, StageMapSceneHoldsOneMapWithDefaultZAndTag) {
    auto* scene = SelectLayer::scene();
    ASSERT_NE(scene, nullptr);
    // Guards the index access below: an empty scene ends the test here.
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    auto* map = dynamic_cast<SelectLayer*>(scene->getChildren()[0]);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getLocalZOrder(), 0);
    // The map carries no tag, so it has to be reached by its position among the children and not
    // with getChildByTag.
    EXPECT_EQ(map->getTag(), eng::Node::INVALID_TAG);
}

TEST_F(ScreensTest, ResultScenesHoldTheResultAsChildTagOneZOne) {
    auto* story = ClearLayer::sceneWithResult(GameModeStory, true);
    // The score is above 2147483647, so passing it through a 32-bit int anywhere on the way would
    // turn it into -1294967173 and fail the check at the end.
    auto* endless = ClearLayer::sceneWithResult(GameModeEndless, 3'000'000'123LL);
    for (auto* scene : {story, endless}) {
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->getChildrenCount(), 1u);
        auto* result = dynamic_cast<ClearLayer*>(scene->getChildByTag(1));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->getLocalZOrder(), 1);
    }
    // The loop has already confirmed with dynamic_cast that the child with tag 1 is a ClearLayer,
    // so the typed lookup is valid here.
    auto* won = story->getChildByTag<ClearLayer*>(1);
    EXPECT_EQ(won->getGameMode(), GameModeStory);
    EXPECT_TRUE(won->getIsGameClear());
    auto* run = endless->getChildByTag<ClearLayer*>(1);
    EXPECT_EQ(run->getGameMode(), GameModeEndless);
    EXPECT_EQ(run->getScorePoint(), 3'000'000'123LL);
}

// Touches reach the map through its own input layer, by the engine's real dispatch.
TEST_F(ScreensTest, StageMapGetsEveryTouchThroughItsNotGameInputLayer) {
    auto* scene = SelectLayer::scene();
    ASSERT_NE(scene, nullptr);
    auto* map = dynamic_cast<SelectLayer*>(scene->getChildren()[0]);
    auto* input = map->getChildByTag<InputLayer*>(SelectLayer::kInputLayerTag);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->getLocalZOrder(), 2);
    EXPECT_TRUE(input->getIsNotGameLayer());
    // The delegate link is what carries the layer's touches on to the map.
    EXPECT_EQ(input->getTouchDelegate(), map);

    eng::Director::getInstance()->replaceScene(scene);
    // The scene must be running before touches are sent, or the dispatch would not reach its input
    // layer.
    boot.step(2);
    auto& h = boot.harness();
    h.touchDown(0, {100.f, 200.f});
    boot.step();
    EXPECT_TRUE(map->isDragging());
    EXPECT_EQ(map->getLastTouch(), eng::Vec2(100.f, 200.f));
    h.touchMove(0, {120.f, 260.f});
    boot.step();
    EXPECT_EQ(map->getLastTouch(), eng::Vec2(120.f, 260.f));
    // Released 40 points above the last move, so a release that also updated the last touch would
    // read 300 instead of 260.
    h.touchUp(0, {120.f, 300.f});
    boot.step();
    EXPECT_FALSE(map->isDragging());
    // A release only ends the drag: the last point stays the last drag step.
    EXPECT_EQ(map->getLastTouch(), eng::Vec2(120.f, 260.f));
}

// A stage with the tutorial flag and the group that starting it should store.
struct StartCase {
    int stage;
    bool tutorial;
    int group;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << "stage " << c.stage; }

class StartLevelTest : public ScreensTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartLevelTest, StoresTheTutorialChoiceAndTheGroupAndPlaysEnter) {
    PrivateUserDefault::setCurrentStage(GetParam().stage);
    // Stores the opposite of the expected flag, so startLevel() has to write it for the test to
    // pass.
    PrivateUserDefault::setShowTutorial(!GetParam().tutorial);
    auto* map = SelectLayer::create();
    ASSERT_NE(map, nullptr);
    // Cleared after creation so that the count below covers startLevel() alone.
    audio->clearCalls();
    map->startLevel();
    EXPECT_EQ(PrivateUserDefault::getShowTutorial(), GetParam().tutorial);
    EXPECT_EQ(PrivateUserDefault::getCurrentGroup(), GetParam().group);
    const auto plays = audio->getCalls("playEffect");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, "SE_Enter.mp3");
}

// Groups hold five stages, group = (stage - 1) / 5 + 1 in integer division: stage 5 gives 4 / 5 +
// 1 = 1, stage 6 gives 5 / 5 + 1 = 2 and stage 50 gives 49 / 5 + 1 = 10. The rows sit on both
// sides of group borders, and stage 1 is the one that turns the tutorial on.
INSTANTIATE_TEST_SUITE_P(Stages, StartLevelTest,
                         ::testing::Values(StartCase{1, true, 1}, StartCase{5, false, 1}, StartCase{6, false, 2},
                                           StartCase{12, false, 3}, StartCase{45, false, 9},
                                           StartCase{46, false, 10}, StartCase{50, false, 10}),
                         [](const auto& row) { return "Stage" + std::to_string(row.param.stage); });

TEST_F(ScreensTest, StartLevelDoesNothingWhileTheItemTutorialPanelIsUp) {
    PrivateUserDefault::setCurrentStage(1);
    // Starting stage 1 would normally turn this on, so a value that stays false shows the start
    // was refused.
    PrivateUserDefault::setShowTutorial(false);
    auto* map = SelectLayer::create();
    // A bare node is enough, because the panel is recognised by its tag and not by its type.
    map->addChild(eng::Node::create(), 0, SelectLayer::kItemTutorialPanelTag);
    // Taken after the settings above, which flush themselves.
    const auto flushes = boot.store()->flushCount();
    audio->clearCalls();
    map->startLevel();
    EXPECT_FALSE(PrivateUserDefault::getShowTutorial());
    EXPECT_EQ(boot.store()->flushCount(), flushes);
    EXPECT_TRUE(audio->getCalls("playEffect").empty());
}

// The explains field drives three expectations: the map is busy, the step moves on and the start
// button stays silent.
struct TutorialCase {
    const char* name;
    bool showTutorial;
    int step;
    bool explains;
};

void PrintTo(const TutorialCase& c, std::ostream* os) { *os << c.name; }

class MapTutorialTest : public ScreensTest, public ::testing::WithParamInterface<TutorialCase> {};

TEST_P(MapTutorialTest, ItemExplanationOnlyAtTutorialStepTwo) {
    const TutorialCase& c = GetParam();
    // These settings must be in place before create(), which is where the explanation is started.
    PrivateUserDefault::setShowTutorial(c.showTutorial);
    PrivateUserDefault::setTutorialStep(c.step);
    PrivateUserDefault::setCurrentStage(2);
    auto* map = SelectLayer::create();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getIsBusy(), c.explains);
    // Showing the explanation moves the stored step from 2 to 3 at once, so it does not come up
    // again for the next map; otherwise the step stays as stored.
    EXPECT_EQ(PrivateUserDefault::getTutorialStep(), c.explains ? 3 : c.step);
    // A busy map ignores its start button.
    audio->clearCalls();
    map->startLevel();
    EXPECT_EQ(audio->getCalls("playEffect").empty(), c.explains);
}

// The last row has step 2 with the tutorial switched off, which shows that the step alone does not
// bring up the explanation.
INSTANTIATE_TEST_SUITE_P(Steps, MapTutorialTest,
                         ::testing::Values(TutorialCase{"StepTwo", true, 2, true},
                                           TutorialCase{"StepOne", true, 1, false},
                                           TutorialCase{"StepThree", true, 3, false},
                                           TutorialCase{"TutorialOver", false, 2, false}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
