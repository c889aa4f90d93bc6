// The loading scene: which sheets a stage loads and in what order, the finish, the layout by
// frame shape and the start button.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Match/GameScene.h"
#include "Screens/LoadingScene.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/director/Director.h"
#include "engine/director/Transition.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "game/startup/GameBoot.h"

namespace {

namespace fs = std::filesystem;

// The sheets application start-up keeps cached for the whole run.
void preloadStartupSheets() {
    // Both callers have built their GameBoot by the time this runs, so the caches it fills belong
    // to a started game.
    for (const char* plist : {"main_select_2.plist", "main_select_3.plist", "main_select.plist",
                              "help_gameimage.plist", "main_gameimage1.plist", "main_gameimage2.plist",
                              "main_gameimage3.plist", "animation_gameimage.plist"})
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
}

// Google Test makes a new fixture for each test, so the game, its stored settings object and its
// log start over. LoadingLayoutTest doesn't derive from it, since there the frame size comes from
// the test parameter.
class LoadingTest : public ::testing::Test {
protected:
    // `boot` is set up in the initialiser list, so the game is running before the body preloads
    // the sheets.
    explicit LoadingTest(eng::Size frame = {640.f, 1136.f}) : boot(frame) { preloadStartupSheets(); }

    // Creates the scene and runs it until every load has completed.
    LoadingScene* runLoading() {
        auto* scene = LoadingScene::create();
        // ASSERT macros return void and can't be used in this helper; null goes back to the
        // caller, which asserts on it.
        if (!scene) return nullptr;
        eng::Director::getInstance()->replaceScene(scene);
        // Sheets load one after another, so a single wait isn't enough: each round completes what
        // is pending and steps a frame in which the next can be requested. Forty frames at 1/60 s
        // are about 0.67 s, enough for the longest row of five sheets yet short of the 1.5 s wait,
        // so the start button is still hidden on return.
        for (int i = 0; i < 40; ++i) {
            eng::TextureCache::getInstance()->waitForPendingLoads();
            boot.step();
        }
        return scene;
    }

    // The "load image" lines written so far, in order.
    std::vector<std::string> loadLines() {
        std::vector<std::string> out;
        for (const auto& line : boot.harness().logs().lines())
            if (line.rfind("load image ", 0) == 0) out.push_back(line.substr(11));
        return out;
    }

    // Expected log for sheets loaded singly: {"main_back"} becomes {"main_back.png",
    // "main_back.plist"}, with the image ahead of the frame list that refers to it.
    static std::vector<std::string> imageAndList(const std::vector<std::string>& sheets) {
        std::vector<std::string> out;
        for (const auto& s : sheets) {
            out.push_back(s + ".png");
            out.push_back(s + ".plist");
        }
        return out;
    }

    game_test::GameBoot boot;
};

// Stored settings for one run and what the scene must make of them.
struct RowCase {
    const char* name;
    // 5 is endless and 4 is story; 0 stands for a mode not yet set and is expected to act as
    // story.
    int selectionMode;
    int stage;  // story stage, or endless stage for mode 5
    bool storyTutorial;
    bool endlessTutorial;
    // Differs from `stage` only where a due endless tutorial turns stage 30 into stage 1.
    int expectedStage;
    // Names without extension, in load order; imageAndList adds the extensions.
    std::vector<std::string> sheets;
};

// Google Test finds this by argument lookup, so it has to stay in the type's namespace; failures
// then show the row's name instead of raw bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from LoadingTest.
class LoadingRowTest : public LoadingTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(LoadingRowTest, LoadsTheStageRowImageThenFrameListOneSheetAtATime) {
    const RowCase& c = GetParam();
    PrivateUserDefault::setSelectionMode(c.selectionMode);
    // The mode not under test gets stage 2, which no row expects, so reading the wrong key shows
    // up. EndlessStage50 stores story 2 and endless 50, and must report 50.
    PrivateUserDefault::setCurrentStage(c.selectionMode == 5 ? 2 : c.stage);
    PrivateUserDefault::setCurrentEndlessStage(c.selectionMode == 5 ? c.stage : 2);
    PrivateUserDefault::setShowTutorial(c.storyTutorial);
    PrivateUserDefault::setShowEndlessTutorial(c.endlessTutorial);

    // Settings must be stored before this call, because the scene can already start loading while
    // it is being created.
    auto* scene = runLoading();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getStageNumber(), c.expectedStage);
    // Comparing whole lists also catches a repeated sheet or an extra one, such as main_tutorial
    // on stage 8.
    EXPECT_EQ(loadLines(), imageAndList(c.sheets));
    for (const auto& sheet : c.sheets)
        EXPECT_NE(eng::TextureCache::getInstance()->getTextureForKey(sheet + ".png"), nullptr) << sheet;
    // Endless writes the stage it really plays back to its own key, so a stored 30 becomes 1 when
    // the tutorial forces it; story records it as the previous stage.
    if (c.selectionMode == 5) {
        EXPECT_EQ(PrivateUserDefault::getCurrentEndlessStage(), c.expectedStage);
    } else {
        EXPECT_EQ(PrivateUserDefault::getPreviousStage(), c.expectedStage);
    }
}

// Neighbouring rows pin the conditions apart. StoryStage8 has the tutorial due but no tutorial
// sheet, as it isn't stage 1. Stages 35, 40 and 50 add the cut-in sheets while 38 doesn't, and
// main_back_4a comes with 38 and 40 but not 35.
INSTANTIATE_TEST_SUITE_P(
    Rows, LoadingRowTest,
    ::testing::Values(
        RowCase{"StoryStage1TutorialDue", 4, 1, true, false, 1, {"main_tutorial", "main_back", "enemy/enemy_1"}},
        RowCase{"StoryStage1TutorialDone", 4, 1, false, true, 1, {"main_back", "enemy/enemy_1"}},
        RowCase{"EndlessTutorialDueForcesStage1", 5, 30, false, true, 1,
                {"main_tutorial", "main_back", "enemy/enemy_1"}},
        RowCase{"EndlessStage1BothTutorialsDone", 5, 1, false, false, 1, {"main_back", "enemy/enemy_1"}},
        RowCase{"EndlessStage50", 5, 50, false, false, 50,
                {"main_back_5", "enemy/enemy_50", "main_cut_in", "main_cut_in_2"}},
        RowCase{"StoryStage8", 4, 8, true, false, 8, {"main_back", "enemy/enemy_8"}},
        RowCase{"UnsetModeIsStory", 0, 12, false, false, 12, {"main_back_2", "enemy/enemy_12"}},
        RowCase{"StoryStage35Boss", 4, 35, false, false, 35,
                {"main_back_4", "enemy/enemy_35", "main_cut_in", "main_cut_in_2"}},
        RowCase{"StoryStage38", 4, 38, false, false, 38, {"main_back_4", "main_back_4a", "enemy/enemy_38"}},
        RowCase{"StoryStage40", 4, 40, false, false, 40,
                {"main_back_4", "main_back_4a", "enemy/enemy_40", "main_cut_in", "main_cut_in_2"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(LoadingTest, StartButtonShowsOnlyOneAndAHalfSecondsAfterTheLastSheet) {
    PrivateUserDefault::setSelectionMode(4);
    PrivateUserDefault::setCurrentStage(8);
    auto* scene = runLoading();
    ASSERT_NE(scene, nullptr);
    // Stage 8 has two sheets, so an index of 2 means both are behind us and only the wait remains.
    ASSERT_EQ(scene->getImageIndex(), 2);
    ASSERT_NE(scene->getSpinnerSprite(), nullptr);
    ASSERT_NE(scene->getLogoSprite(), nullptr);
    EXPECT_FALSE(scene->getStartMenu()->isVisible());
    EXPECT_TRUE(scene->getSpinnerSprite()->isVisible());
    boot.harness().advance(1.6f);
    EXPECT_TRUE(scene->getStartMenu()->isVisible());
    EXPECT_FALSE(scene->getSpinnerSprite()->isVisible());
    EXPECT_FALSE(scene->getLogoSprite()->isVisible());
}

// The wait runs from the last sheet's completion to the button, to the frame.
TEST_F(LoadingTest, StartButtonWaitsOneAndAHalfSecondsToTheFrame) {
    PrivateUserDefault::setSelectionMode(4);
    PrivateUserDefault::setCurrentStage(8);
    auto* scene = LoadingScene::create();
    ASSERT_NE(scene, nullptr);
    eng::Director::getInstance()->replaceScene(scene);
    // Frames count from 1, as the counter rises before the check. `waitFrom` keeps the first frame
    // in which the scene has a running action, taken as the start of the wait. The cap of 600
    // frames ends the loop if the button doesn't appear.
    int frame = 0;
    int waitFrom = -1;
    while (!scene->getStartMenu()->isVisible() && frame < 600) {
        eng::TextureCache::getInstance()->waitForPendingLoads();
        boot.step();
        ++frame;
        if (waitFrom < 0 && scene->getNumberOfRunningActions() > 0) waitFrom = frame;
    }
    // Without a recorded start the sum below would mean nothing. With one, a wait first seen in
    // frame 3 must show the button in frame 92: 92 - 3 + 1 = 90 frames, or 1.5 s.
    ASSERT_GE(waitFrom, 0);
    // The wait has its first tick in the frame the last sheet completes.
    EXPECT_EQ(frame - waitFrom + 1, 90);
}

// The screens open the loading scene through a fade, so its loads complete before it is on stage.
TEST_F(LoadingTest, StartButtonShowsWhenTheSceneArrivesThroughAFade) {
    PrivateUserDefault::setSelectionMode(4);
    PrivateUserDefault::setCurrentStage(8);
    auto* scene = LoadingScene::create();
    ASSERT_NE(scene, nullptr);
    eng::Director::getInstance()->replaceScene(eng::TransitionFade::create(0.8f, scene));
    // These 40 frames take about 0.67 s, less than the 0.8 s fade, so the loads finish while the
    // transition is still the running scene.
    for (int i = 0; i < 40; ++i) {
        eng::TextureCache::getInstance()->waitForPendingLoads();
        boot.step();
    }
    // Long enough even if the wait begins only when the fade is over: 0.8 + 1.5 = 2.3 s.
    boot.harness().advance(2.4f);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), scene);
    EXPECT_TRUE(scene->getStartMenu()->isVisible());
}

TEST_F(LoadingTest, StageWithNoRowLoadsNothingAndStillOffersStart) {
    PrivateUserDefault::setSelectionMode(4);
    PrivateUserDefault::setCurrentStage(50);
    // A stored stage nothing else would write.
    boot.store()->setIntegerForKey("Brindlemarsh_CurrentStageNumber", 0);
    // With no sheet there is no completion to set off the wait, so the scene has to reach the
    // start button without one.
    auto* scene = runLoading();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getStageNumber(), 0);
    EXPECT_TRUE(loadLines().empty());
    boot.harness().advance(1.6f);
    EXPECT_TRUE(scene->getStartMenu()->isVisible());
}

TEST_F(LoadingTest, MissingSheetIsSkippedAndTheRestStillLoads) {
    // Only the background sheet is shipped in this folder; the opponent sheet is missing.
    const fs::path dir = fs::path(boot.harness().writableDir()) / "partial";
    fs::create_directories(dir);
    const fs::path images = fs::path(BM_RESOURCES_DIR) / "images";
    for (const char* f : {"main_back.png", "main_back.plist"}) fs::copy_file(images / f, dir / f);
    // Set after the fixture has preloaded the start-up sheets, which need the normal folders.
    eng::FileUtils::getInstance()->setSearchPaths({dir.string()});

    PrivateUserDefault::setSelectionMode(4);
    // A due tutorial on stage 1 gives a row of three: main_tutorial, main_back, enemy/enemy_1. The
    // first and last are absent here, so a skip is tried at both ends.
    PrivateUserDefault::setShowTutorial(true);
    PrivateUserDefault::setCurrentStage(1);
    auto* scene = runLoading();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(loadLines(), imageAndList({"main_back"}));
    // Skipped sheets count too: the index reaches 3 though one sheet was loaded.
    EXPECT_EQ(scene->getImageIndex(), 3);
    boot.harness().advance(1.6f);
    EXPECT_TRUE(scene->getStartMenu()->isVisible());
}

TEST_F(LoadingTest, CachedSheetsCompleteDuringCreation) {
    eng::TextureCache::getInstance()->setCachedCompletesImmediately(true);
    // Puts the images in the cache beforehand, so the scene's own requests for them can complete
    // on the spot.
    for (const char* f : {"main_back.png", "enemy/enemy_8.png"}) eng::TextureCache::getInstance()->addImage(f);
    PrivateUserDefault::setSelectionMode(4);
    PrivateUserDefault::setCurrentStage(8);
    auto* scene = LoadingScene::create();
    ASSERT_NE(scene, nullptr);
    // Checked without stepping a frame: the whole row was finished inside create().
    EXPECT_EQ(scene->getImageIndex(), 2);
    // Each completion runs inside its request, so the lines nest; every sheet is in all the same.
    auto lines = loadLines();
    auto expected = imageAndList({"main_back", "enemy/enemy_8"});
    // Sorting both sides leaves the order out but still fails on a missing or doubled line.
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
}

TEST_F(LoadingTest, SceneDroppedWhileALoadIsPendingIsSafe) {
    PrivateUserDefault::setSelectionMode(4);
    PrivateUserDefault::setCurrentStage(8);
    {
        // Keeps the scene alive through the step below and lets go at the closing brace. The
        // director is never given this scene.
        eng::RefPtr<LoadingScene> scene(LoadingScene::create());
        ASSERT_NE(scene.get(), nullptr);
        boot.step();  // the autorelease pool lets go of it; only the pending load holds it now
    }
    for (int i = 0; i < 10; ++i) {
        eng::TextureCache::getInstance()->waitForPendingLoads();
        boot.step();
    }
    // The opponent sheet is requested only after main_back is done, so its lines show that the
    // chain went on after the test let go of the scene.
    EXPECT_EQ(loadLines(), imageAndList({"main_back", "enemy/enemy_8"}));
}

struct StartCase {
    const char* name;
    int selectionMode;
    GameMode expected;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class LoadingStartTest : public LoadingTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(LoadingStartTest, StartPlaysTheEnterSoundStopsTheMusicAndFadesIntoTheMatch) {
    const StartCase& c = GetParam();
    PrivateUserDefault::setSelectionMode(c.selectionMode);
    // A due endless tutorial would force stage 1; with both flags off the stage stays 3 in either
    // mode.
    PrivateUserDefault::setShowEndlessTutorial(false);
    PrivateUserDefault::setShowTutorial(false);
    PrivateUserDefault::setCurrentEndlessStage(3);
    PrivateUserDefault::setCurrentStage(3);
    auto* scene = runLoading();
    ASSERT_NE(scene, nullptr);
    boot.harness().advance(1.6f);
    auto* audio = eng::SimpleAudioEngine::getInstance();
    // Drops the calls recorded so far, so the counts below belong to the press alone.
    audio->clearCalls();

    scene->startTouched(nullptr);
    const auto effects = audio->getCalls("playEffect");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].path, "SE_Enter.mp3");
    EXPECT_EQ(audio->getCalls("stopBackgroundMusic").size(), 1u);
    boot.step();
    // One frame after the press the match isn't on stage yet: the cast gives null for any other
    // scene, here the fade.
    EXPECT_EQ(dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene()), nullptr);
    boot.harness().advance(0.9f);
    auto* match = dynamic_cast<GameScene*>(eng::Director::getInstance()->getRunningScene());
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->getGameMode(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, LoadingStartTest,
                         ::testing::Values(StartCase{"Endless", 5, GameModeEndless}, StartCase{"Story", 4, GameModeStory},
                                           StartCase{"Unset", 0, GameModeStory}),
                         [](const auto& row) { return std::string(row.param.name); });

// Expected layout for one frame size: the height shared by spinner and button, and the button's
// scale.
struct LayoutCase {
    const char* name;
    eng::Size frame;
    float rowY;
    float buttonScale;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LoadingLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LoadingLayoutTest, RowHeightAndButtonScaleFollowTheFrameShape) {
    const LayoutCase& c = GetParam();
    // Each case needs its own frame size, so the game is started here and before the sheets are
    // loaded.
    game_test::GameBoot boot(c.frame);
    preloadStartupSheets();
    auto* scene = LoadingScene::create();
    ASSERT_NE(scene, nullptr);
    auto* spinner = scene->getSpinnerSprite();
    ASSERT_NE(spinner, nullptr);
    EXPECT_FLOAT_EQ(spinner->getPositionY(), c.rowY);
    // Leaves a gap of one spinner width on the left: a centred spinner 40 wide sits at x 60 and
    // covers 40 to 80.
    EXPECT_FLOAT_EQ(spinner->getPositionX(), 1.5f * spinner->getBoundingBox().size.width);
    // front() on an empty list is undefined, so this has to stop the test first.
    ASSERT_FALSE(scene->getStartMenu()->getChildren().empty());
    auto* button = scene->getStartMenu()->getChildren().front();
    EXPECT_FLOAT_EQ(button->getScale(), c.buttonScale);
    EXPECT_FLOAT_EQ(button->getPositionY(), c.rowY);
    // The logo sits halfway between the spinner's right edge and the visible right edge.
    const float right = spinner->getBoundingBox().getMaxX();
    EXPECT_FLOAT_EQ(scene->getLogoSprite()->getPositionX(), right + (320.f - right) / 2.f);
}

// Exactly 2:3 is a case of its own, with the lower row and the smallest button; the squarer and
// the taller frame share height 150 and differ in scale.
INSTANTIATE_TEST_SUITE_P(Frames, LoadingLayoutTest,
                         ::testing::Values(LayoutCase{"ExactlyTwoByThree", {640, 960}, 115.f, 0.8f},
                                           LayoutCase{"SquarerThreeByFour", {768, 1024}, 150.f, 0.9f},
                                           LayoutCase{"TallNineBySixteen", {640, 1136}, 150.f, 1.f}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
