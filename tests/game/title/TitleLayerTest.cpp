// The title: layout by frame shape, the opening gate, the start buttons and what they store, the
// sound toggle, ranking and share, and the permission answer.
#include <filesystem>

#include "Bridge/NativeInterface.h"
#include "Screens/LoadingScene.h"
#include "Screens/OpeningAnimationSprite.h"
#include "Screens/SelectLayer.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/SoundManager.h"
#include "Utils/VisibleRect.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Capture.h"
#include "engine/resources/SpriteFrameCache.h"
#include "game/title/TitleFixture.h"

namespace {

using title_test::TitleHostTest;
using title_test::TitleTest;

// Drives the title screen on a booted engine and reads back what it leaves behind: node positions,
// stored preferences, the running scene, the audio call log and the host's log of received calls.
// A typical host case puts the title up with runTitle, clears the host log so that the entry
// report isn't counted, triggers one action and steps some frames before checking. Cases that read
// host calls build on TitleHostTest, which starts the JVM. The layout and landscape cases boot
// their own engine, because they need other frame sizes.
struct LayoutCase {
    const char* name;
    eng::Size frame;
    float buttonScale;
    float backgroundTopShare;  // how much of the background's height hangs below the visible top
};

// GoogleTest finds this overload through the struct's namespace and prints the row's name instead
// of its raw bytes, so it must stay beside the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Doesn't build on TitleTest, whose engine is booted before the test body runs; here the body
// boots one with the row's frame.
class TitleLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TitleLayoutTest, ButtonsScaleByFrameShapeAndSitAboveTheAdvertisement) {
    const LayoutCase& c = GetParam();
    game_test::GameBoot boot(c.frame);
    title_test::preloadStartupSheets();
    // Creation alone finishes the layout, so the title is measured without being run as a scene.
    auto* title = TitleLayer::create();
    ASSERT_NE(title, nullptr);
    auto* row = title->getChildByTag<eng::Menu*>(TitleLayer::TagRowMenu);
    auto* start = title->getChildByTag<eng::Menu*>(TitleLayer::TagStartMenu);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(start, nullptr);
    auto* sound = row->getChildByTag(TitleLayer::TagSoundItem);
    auto* ranking = row->getChildByTag(TitleLayer::TagRankingItem);
    auto* twitter = row->getChildByTag(TitleLayer::TagTwitterItem);
    ASSERT_TRUE(sound && ranking && twitter);
    EXPECT_FLOAT_EQ(ranking->getScale(), c.buttonScale);
    EXPECT_FLOAT_EQ(sound->getScale(), 1.f);
    EXPECT_FLOAT_EQ(twitter->getScale(), 1.f);
    ASSERT_EQ(start->getChildrenCount(), 2u);
    // Both start buttons carry the same tag, so a tag lookup can't tell them apart. The tests pick
    // them by child index, 0 for story and 1 for endless, which makes the order they are added in
    // matter.
    for (auto* button : start->getChildren()) {
        EXPECT_FLOAT_EQ(button->getScale(), c.buttonScale);
        EXPECT_EQ(button->getTag(), TitleLayer::TagStartItem);
    }
    // Sound, ranking, Twitter from left to right.
    EXPECT_LT(sound->getPositionX(), ranking->getPositionX());
    EXPECT_LT(ranking->getPositionX(), twitter->getPositionX());

    const float s = c.buttonScale;
    const float toggleHeight = sound->getContentSize().height;
    // The row sits at its centre height, and the toggle isn't scaled while the gap is. With a
    // toggle 100 high and a scale of 0.8 that is 50 + 50 + 6.4 = 106.4.
    EXPECT_FLOAT_EQ(row->getPositionY(), 50.f + 0.5f * toggleHeight + 8.f * s);
    // The endless button's bottom is 15 s above the row's top line.
    auto* endless = start->getChildren()[1];
    // The bounding box is in the menu's own coordinates, so the menu's y is added. With the same
    // toggle of 100 and scale of 0.8, the row's top line is 156.4 and the button's bottom 12
    // higher, at 168.4.
    const float endlessBottom = start->getPositionY() + endless->getBoundingBox().getMinY();
    EXPECT_NEAR(endlessBottom, 50.f + toggleHeight + 8.f * s + 15.f * s, 0.01f);

    auto* back = title->getChildByTag(TitleLayer::TagBackground);
    ASSERT_NE(back, nullptr);
    const float top = VisibleRect::top().y;
    EXPECT_NEAR(back->getPositionY(), top - c.backgroundTopShare * back->getBoundingBox().size.height, 0.01f);
}

// The scale doesn't fall steadily as frames get squarer: 640 by 960, exactly two to three, gets
// 0.8, while the squarer 768 by 1024 gets 0.9.
INSTANTIATE_TEST_SUITE_P(Frames, TitleLayoutTest,
                         ::testing::Values(LayoutCase{"TallNineBySixteen", {640, 1136}, 1.f, 0.5f},
                                           LayoutCase{"ExactlyTwoByThree", {640, 960}, 0.8f, 0.5f},
                                           // Its visible top is 427: the picture is raised.
                                           LayoutCase{"SquarerThreeByFour", {768, 1024}, 0.9f, 0.4f}),
                         [](const auto& row) { return std::string(row.param.name); });

// The flag is cleared first, so a true afterwards can only come from creating the title.
TEST_F(TitleTest, CreationLetsTheStageMapShowItsBanner) {
    PrivateUserDefault::setShowMapName(false);
    ASSERT_NE(TitleLayer::create(), nullptr);
    EXPECT_TRUE(PrivateUserDefault::getShowMapName());
}

// The stored flag is used up as soon as the title is up, not when the opening ends. The waits add
// up to 4 seconds, which outlasts the opening, and both menus must then be enabled again.
TEST_F(TitleTest, FirstTitleAfterLaunchPlaysTheOpeningWithMenusHeldUntilItEnds) {
    PrivateUserDefault::setShowAnimation(true);
    auto* title = runTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(PrivateUserDefault::getShowAnimation());
    auto* opening = title->getChildByTag(TitleLayer::TagOpening);
    ASSERT_NE(dynamic_cast<OpeningAnimationSprite*>(opening), nullptr);
    EXPECT_EQ(opening->getLocalZOrder(), TitleLayer::TagOpening);
    EXPECT_FALSE(menu(title, TitleLayer::TagStartMenu)->isEnabled());
    EXPECT_FALSE(menu(title, TitleLayer::TagRowMenu)->isEnabled());

    // A tap on the story button meanwhile does nothing.
    tapItem(dynamic_cast<eng::MenuItem*>(menu(title, TitleLayer::TagStartMenu)->getChildren()[0]));
    // One second is also what the start button tests allow for reaching the next screen, so a tap
    // that got through would show up here as a changed scene or a stored mode.
    boot.harness().advance(1.f);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), title);
    EXPECT_EQ(PrivateUserDefault::getSelectionMode(), 0);

    boot.harness().advance(3.f);
    EXPECT_EQ(title->getChildByTag(TitleLayer::TagOpening), nullptr);
    EXPECT_TRUE(menu(title, TitleLayer::TagStartMenu)->isEnabled());
    EXPECT_TRUE(menu(title, TitleLayer::TagRowMenu)->isEnabled());
    EXPECT_EQ(eng::SimpleAudioEngine::getInstance()->getBackgroundMusicPath(), "BGM_Title.mp3");
}

// The first title uses up the flag merely by being created, without running, so the second one
// finds nothing to play.
TEST_F(TitleTest, LaterTitlesShowNoOpeningAndEnabledMenus) {
    PrivateUserDefault::setShowAnimation(true);
    ASSERT_NE(TitleLayer::create(), nullptr);
    auto* second = TitleLayer::create();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getChildByTag(TitleLayer::TagOpening), nullptr);
    EXPECT_TRUE(menu(second, TitleLayer::TagStartMenu)->isEnabled());
}

TEST_F(TitleTest, DestroyedTitleTakesItsSheetAndTheOpeningSheetAway) {
    {
        // This reference keeps the title alive through the step; leaving the block drops it, and
        // the sheets are looked up one frame later.
        eng::RefPtr<TitleLayer> title(TitleLayer::create());
        ASSERT_NE(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("title_title.png"), nullptr);
        boot.step();
    }
    boot.step();
    auto* frames = eng::SpriteFrameCache::getInstance();
    EXPECT_EQ(frames->getSpriteFrameByName("title_title.png"), nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("opening_enemy_1.png"), nullptr);
    // The other start-up sheets stay.
    EXPECT_NE(frames->getSpriteFrameByName("loading_start.png"), nullptr);
}

struct StartCase {
    const char* name;
    bool endless;
    int selectionMode;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

// The parameter comes in through WithParamInterface because TestWithParam would bring a second
// ::testing::Test base beside the one in TitleHostTest.
class TitleStartTest : public TitleHostTest, public ::testing::WithParamInterface<StartCase> {};

// The seeded stages show what each button may touch: story leaves 7 and 3 alone, while endless
// keeps 7 and replaces 3 with 50.
TEST_P(TitleStartTest, StartButtonStoresTheModeReportsAndFadesToTheNextScreen) {
    const StartCase& c = GetParam();
    PrivateUserDefault::setCurrentStage(7);
    PrivateUserDefault::setCurrentEndlessStage(3);
    PrivateUserDefault::setShowEndlessTutorial(false);
    auto* title = runTitle();
    ASSERT_NE(title, nullptr);
    clearHostCalls();
    tapItem(dynamic_cast<eng::MenuItem*>(menu(title, TitleLayer::TagStartMenu)->getChildren()[c.endless ? 1 : 0]));
    EXPECT_EQ(PrivateUserDefault::getSelectionMode(), c.selectionMode);
    EXPECT_EQ(PrivateUserDefault::getCurrentStage(), 7);
    EXPECT_EQ(PrivateUserDefault::getCurrentEndlessStage(), c.endless ? 50 : 3);
    EXPECT_EQ(argsOf("reportFlurryWithEvent"), std::vector<std::string>{R"(["T_GAME_START"])"});
    EXPECT_EQ(eng::SimpleAudioEngine::getInstance()->getCalls("playEffect").back().path, "SE_Enter.mp3");
    boot.harness().advance(1.f);
    auto* running = eng::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    if (c.endless) {
        EXPECT_NE(dynamic_cast<LoadingScene*>(running), nullptr);
    } else {
        // The map is a layer inside the running scene, so its children are searched, whereas
        // LoadingScene is the running scene itself.
        bool hasMap = false;
        for (auto* child : running->getChildren()) hasMap = hasMap || dynamic_cast<SelectLayer*>(child);
        EXPECT_TRUE(hasMap);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, TitleStartTest,
                         ::testing::Values(StartCase{"Story", false, 4}, StartCase{"Endless", true, 5}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(TitleHostTest, EnteringReportsTheTitleToTheHost) {
    ASSERT_NE(runTitle(), nullptr);
    EXPECT_EQ(argsOf("onSceneEnter"), std::vector<std::string>{"[1]"});
}

// The whole method list is compared, so an extra host call or a changed order fails as well as a
// missing one.
TEST_F(TitleHostTest, RankingShowsTheStoryBoardReportsAndAsksForAnAdvertisement) {
    auto* title = runTitle();
    ASSERT_NE(title, nullptr);
    clearHostCalls();
    tapItem(item(title, TitleLayer::TagRowMenu, TitleLayer::TagRankingItem));
    std::vector<std::string> methods;
    for (const auto& call : hostCalls()) methods.push_back(call.method);
    EXPECT_EQ(methods, (std::vector<std::string>{"rankingShowLeaderBoard", "reportFlurryWithEvent", "showOptionalAdRank"}));
    EXPECT_EQ(argsOf("rankingShowLeaderBoard"), std::vector<std::string>{"[1]"});
    EXPECT_EQ(argsOf("reportFlurryWithEvent"), std::vector<std::string>{R"(["T_WORLD_RANKING"])"});
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), title);
}

// Holds one argument as it stands in the host's JSON log, quotes included. In a raw string the \n
// is a backslash and an n, matching the escaped text in the log rather than a real line break. The
// tests add the square brackets.
const std::string kShareArgs = R"("伝説の#ブリンドルマーシュが今ここに見参!!#ブリンドルマーシュ\n")";

TEST_F(TitleHostTest, TwitterSharesTheTextWithTheHashtagLineAndNoPicture) {
    auto* title = runTitle();
    ASSERT_NE(title, nullptr);
    clearHostCalls();
    tapItem(item(title, TitleLayer::TagRowMenu, TitleLayer::TagTwitterItem));
    boot.step(3);
    EXPECT_EQ(argsOf("reportFlurryWithEvent"), std::vector<std::string>{R"(["T_TWITTER"])"});
    EXPECT_EQ(argsOf("launchTwitterWithMessage"), std::vector<std::string>{"[" + kShareArgs + "]"});
    EXPECT_TRUE(argsOf("launchTwitterWithImage").empty());
    EXPECT_TRUE(argsOf("showIndicator").empty());
}

struct PermissionCase {
    const char* name;
    bool granted;
    bool captureFails;
};

void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.name; }

class TitlePermissionTest : public TitleHostTest, public ::testing::WithParamInterface<PermissionCase> {};

// Each answer ends in exactly one share: with the picture when it is granted and captured,
// otherwise with the text alone. A refusal never shows the busy indicator, while a failed capture
// must still hide it.
TEST_P(TitlePermissionTest, PermissionAnswerDecidesWhetherThePictureIsShared) {
    const PermissionCase& c = GetParam();
    auto* title = runTitle();
    ASSERT_NE(title, nullptr);
    // Set on every row, false included, so a failure switched on by an earlier row can't carry
    // over.
    eng::utils::setCaptureFailureForTests(c.captureFails);
    clearHostCalls();
    eng::Value answer(c.granted);
    // The listener gets the address of a local value, which has to outlive the dispatch.
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kEventPermissionsResultExternalStorage,
                                                                            &answer);
    boot.step(4);
    const std::string path = eng::utils::captureOutputPath("result.png");
    if (c.granted && !c.captureFails) {
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(argsOf("launchTwitterWithImage"),
                  std::vector<std::string>{"[" + kShareArgs + ", \"" + path + "\"]"});
        EXPECT_TRUE(argsOf("launchTwitterWithMessage").empty());
    } else {
        EXPECT_TRUE(argsOf("launchTwitterWithImage").empty());
        EXPECT_EQ(argsOf("launchTwitterWithMessage"), std::vector<std::string>{"[" + kShareArgs + "]"});
    }
    // The busy indicator is hidden whenever it was shown.
    EXPECT_EQ(argsOf("showIndicator").size(), c.granted ? 1u : 0u);
    EXPECT_EQ(argsOf("hideIndicator").size(), c.granted ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, TitlePermissionTest,
                         ::testing::Values(PermissionCase{"Granted", true, false},
                                           PermissionCase{"GrantedCaptureFails", true, true},
                                           PermissionCase{"Refused", false, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// With no value there is no answer to act on, so not even the text share or the indicator may
// reach the host.
TEST_F(TitleHostTest, PermissionEventWithoutAValueIsIgnored) {
    ASSERT_NE(runTitle(), nullptr);
    clearHostCalls();
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kEventPermissionsResultExternalStorage,
                                                                            nullptr);
    boot.step(3);
    EXPECT_TRUE(hostCalls().empty());
}

struct SoundCase {
    const char* name;
    bool effectsOn;
    bool musicOn;
    // Index 0 is the on state. The toggle starts there only when effects and music are both on; a
    // mixed setting shows as off.
    unsigned initialState;
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class TitleSoundTest : public TitleHostTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(TitleSoundTest, ToggleSwitchesEffectsAndMusicTogether) {
    const SoundCase& c = GetParam();
    // The stored keys hold the opposite of their names' sense, true meaning switched off, hence
    // the negation. They are written before the title is built, since its toggle takes its
    // starting state from them.
    boot.store()->setBoolForKey("sound_state", !c.effectsOn);
    boot.store()->setBoolForKey("music_state", !c.musicOn);
    auto* title = runTitle();
    ASSERT_NE(title, nullptr);
    auto* toggle = dynamic_cast<eng::MenuItemToggle*>(item(title, TitleLayer::TagRowMenu, TitleLayer::TagSoundItem));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getSelectedIndex(), c.initialState);
    auto* sound = SoundManager::getInstance();
    auto* audio = eng::SimpleAudioEngine::getInstance();

    // Two taps cover both directions from either start: index 0 goes to 1 and back, and 1 goes to
    // 0 and back. From a mixed setting the first tap turns both on.
    for (int tap = 0; tap < 2; ++tap) {
        clearHostCalls();
        audio->clearCalls();
        const auto flushes = boot.store()->flushCount();
        tapItem(toggle);
        const bool on = toggle->getSelectedIndex() == 0;
        EXPECT_EQ(sound->isSoundEnable(), on);
        EXPECT_EQ(sound->isBackgroundMusicEnable(), on);
        // One flush for both: a kill right after the tap keeps them as the toggle shows them.
        EXPECT_EQ(boot.store()->flushCount(), flushes + 1);
        // Dropping unflushed writes leaves just what the tap really saved. The reads below pass
        // the wrong answer as their default, so a key that was never saved fails the check instead
        // of passing by luck.
        boot.store()->simulateCrashLosingUnflushed();
        EXPECT_EQ(boot.store()->getBoolForKey("sound_state", on), !on);
        EXPECT_EQ(boot.store()->getBoolForKey("music_state", on), !on);
        EXPECT_EQ(argsOf("reportFlurryWithEvent"),
                  std::vector<std::string>{on ? R"(["T_SOUND_ON"])" : R"(["T_SOUND_OFF"])"});
        // Neither direction may play a click, not even the tap that has just turned effects on.
        EXPECT_TRUE(audio->getCalls("playEffect").empty());
        if (on) {
            const auto plays = audio->getCalls("playBackgroundMusic");
            ASSERT_EQ(plays.size(), 1u);
            EXPECT_EQ(plays[0].path, "BGM_Title.mp3");
            EXPECT_TRUE(plays[0].loop);
            EXPECT_TRUE(audio->isBackgroundMusicPlaying());
        } else {
            EXPECT_FALSE(audio->isBackgroundMusicPlaying());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Switches, TitleSoundTest,
                         ::testing::Values(SoundCase{"BothOn", true, true, 0}, SoundCase{"MusicOff", true, false, 1},
                                           SoundCase{"EffectsOff", false, true, 1},
                                           SoundCase{"BothOff", false, false, 1}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(TitleHostTest, HelpViewerOpensOverTheTitleAndReportsTheTitleAgainWhenClosed) {
    auto* title = runTitle();
    ASSERT_NE(title, nullptr);
    clearHostCalls();
    title->helpTouched(nullptr);
    boot.step();
    auto* help = title->getChildByTag(TitleLayer::TagHelp);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getLocalZOrder(), TitleLayer::TagHelp);
    EXPECT_EQ(argsOf("reportFlurryWithEvent"), std::vector<std::string>{R"(["T_HELP"])"});
    EXPECT_EQ(argsOf("onSceneEnter"), std::vector<std::string>{"[3]"});

    // While it is open, the title's buttons underneath get nothing.
    tapItem(item(title, TitleLayer::TagRowMenu, TitleLayer::TagTwitterItem));
    EXPECT_TRUE(argsOf("launchTwitterWithMessage").empty());
    // That tap landed on the backdrop and closed the viewer.
    boot.harness().advance(0.2f);
    // The title is reported again only when the viewer has finished closing: 0.2 seconds after the
    // tap the log still holds just the viewer's own entry, and by 0.4 the title's has followed.
    EXPECT_EQ(argsOf("onSceneEnter"), std::vector<std::string>{"[3]"});
    boot.harness().advance(0.2f);
    EXPECT_EQ(argsOf("onSceneEnter"), (std::vector<std::string>{"[3]", "[1]"}));
    EXPECT_EQ(title->getChildByTag(TitleLayer::TagHelp), nullptr);
}

}  // namespace

namespace {

// A frame wider than it is high leaves the opening as the title's sole child. The opening still
// has to end and remove itself although there are no menus to hand back, so after 4 seconds the
// title is empty.
TEST(TitleLandscapeTest, LandscapeTitleBuildsNoLayoutAndStillRunsItsOpening) {
    game_test::GameBoot boot({960.f, 640.f});
    title_test::preloadStartupSheets();
    PrivateUserDefault::setShowAnimation(true);
    auto* title = TitleLayer::create();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->isPortrait());
    ASSERT_EQ(title->getChildrenCount(), 1u);
    EXPECT_NE(title->getChildByTag(TitleLayer::TagOpening), nullptr);
    eng::Director::getInstance()->replaceScene(title);
    boot.harness().advance(4.f);
    EXPECT_EQ(title->getChildrenCount(), 0u);
}

}  // namespace
