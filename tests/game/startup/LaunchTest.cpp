// Launch: view and design size, search paths, preloads, the settings it writes and the first scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Screens/OpeningAnimationSprite.h"
#include "Screens/TitleLayer.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/platform/System.h"
#include "engine/resources/SpriteFrameCache.h"
#include "game/startup/GameBoot.h"

namespace {

// Boots a headless game through GameBoot, launches it and checks the state left behind in the
// engine singletons and in the settings store. The frame-shape cases build their own GameBoot,
// because the frame must be known before launch; the other tests share a fixture with the default
// 640 by 960 frame. Stored settings have to be written before launch() to influence it. Audio is
// judged from the recorded calls of SimpleAudioEngine, so both the order and the repetition of
// calls can be compared.
struct FrameCase {
    const char* name;
    eng::Size frame;
    eng::Size design;
    eng::Size window;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

// Holds no GameBoot member, since the frame comes from GetParam() and the test body has to pass it
// to the constructor.
class LaunchFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(LaunchFrameTest, DesignSizeFollowsTheFrameShapeWithFixedWidthAndScaleTwo) {
    const FrameCase& c = GetParam();
    game_test::GameBoot boot(c.frame);
    ASSERT_TRUE(boot.launch());
    auto* director = eng::Director::getInstance();
    auto* view = director->getOpenGLView();
    // The fixed-width policy keeps the design width and stretches the height to the frame.
    EXPECT_EQ(view->getDesignResolutionSize().width, c.design.width);
    // Only the width of the design size is compared above, because under this policy the height
    // follows the frame and shows up in the window size instead.
    EXPECT_EQ(view->getResolutionPolicy(), eng::ResolutionPolicy::FIXED_WIDTH);
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 2.f);
    EXPECT_FLOAT_EQ(director->getWinSize().width, c.window.width);
    EXPECT_FLOAT_EQ(director->getWinSize().height, c.window.height);
    char line[64];
    // %f prints six decimals, so the tall portrait case looks for "windowSize 320.000000 x
    // 568.000000".
    std::snprintf(line, sizeof line, "windowSize %f x %f", c.window.width, c.window.height);
    EXPECT_TRUE(boot.harness().logs().contains(line)) << line;
}

// With a fixed width the window height is frame height * design width / frame width. Square gives
// 800 * 480 / 800 = 480 rather than the design's 320, and TallPortrait gives 1136 * 320 / 640 =
// 568. The first two frames have the shape of their design size, so nothing is stretched.
INSTANTIATE_TEST_SUITE_P(Frames, LaunchFrameTest,
                         ::testing::Values(FrameCase{"Portrait", {640, 960}, {320, 480}, {320, 480}},
                                           FrameCase{"Landscape", {960, 640}, {480, 320}, {480, 320}},
                                           FrameCase{"Square", {800, 800}, {480, 320}, {480, 480}},
                                           FrameCase{"TallPortrait", {640, 1136}, {320, 480}, {320, 568}}),
                         [](const auto& row) { return std::string(row.param.name); });

class LaunchTest : public ::testing::Test {
protected:
    // Declared before audio so that the harness is up when the audio singleton is fetched.
    game_test::GameBoot boot;
    eng::SimpleAudioEngine* audio = eng::SimpleAudioEngine::getInstance();
};

// Launch sets the show-animation flag; the first title it runs takes the flag (clearing it) and
// plays the opening, so the flag's effect is the opening on the title.
TEST_F(LaunchTest, FreshInstallReachesTheTitleWithPreviousStageAndTheOpening) {
    ASSERT_TRUE(boot.launch());
    boot.step(2);
    auto* running = eng::Director::getInstance()->getRunningScene();
    ASSERT_NE(dynamic_cast<TitleLayer*>(running), nullptr);
    EXPECT_NE(dynamic_cast<OpeningAnimationSprite*>(running->getChildByTag(TitleLayer::TagOpening)), nullptr);
    EXPECT_EQ(PrivateUserDefault::getPreviousStage(), PrivateUserDefault::getCurrentStage());
    // A fresh store reads 0 for the previous stage and 1 for the current one, so 1 here can only
    // come from the launch copying it.
    EXPECT_EQ(PrivateUserDefault::getPreviousStage(), 1);
    EXPECT_FALSE(PrivateUserDefault::getShowAnimation());
    // Both were flushed: a relaunch sees them.
    boot.store()->simulateCrashLosingUnflushed();
    EXPECT_EQ(PrivateUserDefault::getPreviousStage(), 1);
    EXPECT_FALSE(PrivateUserDefault::getShowAnimation());
}

TEST_F(LaunchTest, EveryLaunchPlaysTheOpeningWhateverWasStored) {
    // Stores the opposite of what launch sets, so the opening appears only if launch overwrites
    // the flag. No frame is stepped afterwards: the opening must already be on the title when
    // launch() returns.
    PrivateUserDefault::setShowAnimation(false);
    ASSERT_TRUE(boot.launch());
    auto* running = eng::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_NE(running->getChildByTag(TitleLayer::TagOpening), nullptr);
}

TEST_F(LaunchTest, PreviousStageCopiesTheStoredCurrentStage) {
    // The two stored stages differ, so a launch that left the previous stage alone would still
    // read 19.
    PrivateUserDefault::setCurrentStage(23);
    PrivateUserDefault::setPreviousStage(19);
    ASSERT_TRUE(boot.launch());
    EXPECT_EQ(PrivateUserDefault::getPreviousStage(), 23);
}

TEST_F(LaunchTest, PreloadsTheTunesThenEveryEffectInListOrderAndSetsFullVolume) {
    ASSERT_TRUE(boot.launch());
    std::vector<std::string> music;
    for (const auto& call : audio->getCalls("preloadBackgroundMusic")) music.emplace_back(call.path);
    EXPECT_EQ(music, (std::vector<std::string>{"BGM_InGame.mp3", "BGM_Result.mp3", "BGM_Title.mp3"}));

    // SE_Jump.mp3 and SE_Coin.mp3 are listed twice, giving 22 calls for 20 different files. The
    // vectors are compared element by element, so removing a repeat or reordering the preloads
    // fails the test.
    const std::vector<std::string> effects = {
        "SE_Enter.mp3",     "SE_Jump.mp3",  "SE_Coin.mp3",    "SE_clear.mp3",        "SE_countup.mp3",
        "SE_ITEMef.mp3",    "SE_ITEMget.mp3", "SE_Move_1.mp3", "SE_sc_chance.mp3",    "SE_Shot.mp3",
        "SE_smash_charge.mp3", "SE_smash.mp3", "SE_Boss.mp3", "SE_Bound.mp3",        "SE_Cheer.mp3",
        "SE_Coin.mp3",      "SE_Fall.mp3",  "SE_Flame_Loop.mp3", "SE_Hit.mp3",        "SE_Jump.mp3",
        "SE_Lose3.mp3",     "SE_win2.mp3"};
    std::vector<std::string> preloaded;
    for (const auto& call : audio->getCalls("preloadEffect")) preloaded.emplace_back(call.path);
    EXPECT_EQ(preloaded, effects);

    // Music preloads come before effect preloads, and nothing is played at launch.
    const auto& all = audio->getCalls();
    // all.size() stands for "no effect seen yet", which lets the loop keep the first effect index
    // while the music index moves on to the last one.
    std::size_t lastMusic = 0, firstEffect = all.size();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].call == "preloadBackgroundMusic") lastMusic = i;
        if (all[i].call == "preloadEffect" && firstEffect == all.size()) firstEffect = i;
    }
    EXPECT_LT(lastMusic, firstEffect);
    EXPECT_TRUE(audio->getCalls("playEffect").empty());
    const auto volume = audio->getCalls("setBackgroundMusicVolume");
    // Must stop the test on a wrong count, because the next line indexes the first element.
    ASSERT_EQ(volume.size(), 1u);
    EXPECT_FLOAT_EQ(volume[0].volume, 1.f);
}

TEST_F(LaunchTest, SetsTheViewUpAndTheSearchPathsInOrder) {
    ASSERT_TRUE(boot.launch());
    auto* director = eng::Director::getInstance();
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.f / 60.f);
    const auto paths = eng::FileUtils::getInstance()->getSearchPaths();
    const std::vector<std::string> expected = {"particle", "images", "data", "fonts", "sounds"};
    // Checked with ASSERT because the loop uses the index of the expected list on paths as well.
    ASSERT_EQ(paths.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Looks for the directory name anywhere in the path, so a prefix or a trailing slash added
        // by the file utilities does not matter.
        EXPECT_NE(paths[i].find(expected[i]), std::string::npos) << paths[i];
    }
}

TEST_F(LaunchTest, AddsTheEightStartUpSheets) {
    ASSERT_TRUE(boot.launch());
    auto* frames = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : {"main_select_2.plist", "main_select_3.plist", "main_select.plist", "help_gameimage.plist",
                              "main_gameimage1.plist", "main_gameimage2.plist", "main_gameimage3.plist",
                              "animation_gameimage.plist"}) {
        // Checks loading by file name only; the order in which the sheets were added is left open.
        EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(sheet)) << sheet;
    }
}

TEST_F(LaunchTest, EntryLogsUnderMainAndMakesTheSingleApplication) {
    game_app_init(nullptr);
    auto* first = eng::Application::getInstance();
    ASSERT_NE(first, nullptr);
    // The second call must keep the existing application, which the pointer comparison shows.
    game_app_init(nullptr);
    EXPECT_EQ(eng::Application::getInstance(), first);
    bool logged = false;
    // One matching line is enough; the lines of the two entry calls are not told apart.
    for (const auto& line : eng::sys::platformLogLines()) {
        if (line.tag == "main" && line.priority == eng::sys::LOG_DEBUG) logged = true;
    }
    EXPECT_TRUE(logged);
}

}  // namespace
