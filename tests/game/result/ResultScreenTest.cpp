// The result screen's two layouts, the new-record rule and the buttons, with the host calls as
// the host receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Screens/SelectLayer.h"
#include "Screens/TitleLayer.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/System.h"
#include "game/result/ResultFixture.h"

#include "Screens/LoadingScene.h"

namespace {

using result_test::ResultTest;
using Strings = std::vector<std::string>;

// A null node, a node that is no sprite and a frame that is not in the cache all give false, so
// the result of getChildByTag() can be passed in unchecked.
bool shows(const eng::Node* node, const char* frame) {
    auto* sprite = dynamic_cast<const eng::Sprite*>(node);
    auto* wanted = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
    return sprite && wanted && sprite->isFrameDisplayed(wanted);
}

// The index follows the menu's order of children. A null menu, an index past the end or a child
// that is no menu item gives null, which callers have to check.
eng::MenuItem* itemAt(eng::Node* menu, std::size_t index) {
    if (!menu || menu->getChildren().size() <= index) return nullptr;
    return dynamic_cast<eng::MenuItem*>(menu->getChildren()[index]);
}

// --- row height and button scale by frame and platform ------------------------------------------

struct RowCase {
    const char* name;
    eng::Size frame;
    // The platform code given to the layer; the rows use 3 for Android and 1 for another platform.
    int platform;
    float scale;
    float storyRowY;
    float endlessRowY;
};
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class RowTest : public ResultTest, public ::testing::WithParamInterface<RowCase> {
protected:
    // The frame goes to the base constructor and the platform is set right after it, so both are
    // fixed before the test body creates a layer that depends on them.
    RowTest() : ResultTest(GetParam().frame) { ClearLayer::setPlatformForTests(GetParam().platform); }
};

TEST_P(RowTest, RowsSitAtTheirHeightAndEveryButtonTakesTheScale) {
    const RowCase& c = GetParam();
    // Neither layer is put on stage, so the row heights and scales have to be final when
    // createWithResult() returns.
    auto* story = ClearLayer::createWithResult(GameModeStory, true);
    auto* endless = ClearLayer::createWithResult(GameModeEndless, 10LL);
    ASSERT_NE(story, nullptr);
    ASSERT_NE(endless, nullptr);

    auto* storyRow = story->getChildByTag(ClearLayer::kRowMenuTag);
    auto* endlessRow = endless->getChildByTag(ClearLayer::kRowMenuTag);
    ASSERT_NE(storyRow, nullptr);
    ASSERT_NE(endlessRow, nullptr);
    EXPECT_FLOAT_EQ(storyRow->getPositionY(), c.storyRowY);
    EXPECT_FLOAT_EQ(endlessRow->getPositionY(), c.endlessRowY);
    ASSERT_EQ(storyRow->getChildrenCount(), 2u);
    ASSERT_EQ(endlessRow->getChildrenCount(), 3u);
    // The retry button has a menu of its own, so the loop has to visit that one besides the two
    // rows.
    for (auto* menu : {storyRow, endlessRow, endless->getChildByTag(ClearLayer::kRetryMenuTag)})
        for (auto* item : menu->getChildren()) EXPECT_FLOAT_EQ(item->getScale(), c.scale);
    EXPECT_FLOAT_EQ(endless->getChildByTag(ClearLayer::kNewRecordTag)->getScale(), c.scale);
}

// In each case the story row stands at nine tenths of the endless height, such as 243 for 270. On
// the tall frame Android lowers both rows by a tenth, while at 768 by 1024 the platform makes no
// difference. The 640 by 960 case takes the smaller scale but keeps the heights of the tall
// Android frame.
INSTANTIATE_TEST_SUITE_P(
    Frames, RowTest,
    ::testing::Values(RowCase{"TallAndroid", result_test::kTallFrame, 3, 1.f, 243.f, 270.f},
                      RowCase{"TallOtherPlatform", result_test::kTallFrame, 1, 1.f, 270.f, 300.f},
                      RowCase{"WidePortraitAndroid", {768.f, 1024.f}, 3, 0.9f, 135.f, 150.f},
                      RowCase{"WidePortraitOtherPlatform", {768.f, 1024.f}, 1, 0.9f, 135.f, 150.f},
                      RowCase{"TwoByThreeAndroid", {640.f, 960.f}, 3, 0.9f, 243.f, 270.f}),
    [](const ::testing::TestParamInfo<RowCase>& row) { return std::string(row.param.name); });

// --- endless layout -----------------------------------------------------------------------------

TEST_F(ResultTest, EndlessLayoutStacksRowRetryAndFrameAndLabelsTheScores) {
    // A best score of ten digits shows that the label prints the number in full and without
    // separators.
    PrivateUserDefault::setEndlessBestScore(1, 1'234'567'890LL);
    auto* result = runEndless(1234);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getContentSize(), eng::Director::getInstance()->getWinSize());
    EXPECT_TRUE(shows(result->getChildByTag(ClearLayer::kBackgroundTag), "ending_back.png"));

    auto* row = result->getChildByTag(ClearLayer::kRowMenuTag);
    auto* retryMenu = result->getChildByTag(ClearLayer::kRetryMenuTag);
    auto* frame = result->getChildByTag(ClearLayer::kFrameTag);
    ASSERT_TRUE(row && retryMenu && frame);
    EXPECT_TRUE(shows(frame, "ending_frame.png"));
    auto* title = itemAt(row, 0);
    auto* retry = itemAt(retryMenu, 0);
    ASSERT_TRUE(title && retry);
    // Ten points between the row and the retry button, and between the retry button and the frame.
    const float rowTop = row->getPositionY() + title->getBoundingBox().size.height / 2.f;
    // A button is centred on its menu's height, so half its height leads to its edge. With the row
    // at 300 and buttons 80 high, the row's top is 340, the retry button reaches from 350 to 430
    // and the frame begins at 440.
    const float retryBottom = retryMenu->getPositionY() - retry->getBoundingBox().size.height / 2.f;
    EXPECT_NEAR(retryBottom - rowTop, 10.f, 1e-3f);
    const float retryTop = retryMenu->getPositionY() + retry->getBoundingBox().size.height / 2.f;
    EXPECT_NEAR(frame->getBoundingBox().getMinY() - retryTop, 10.f, 1e-3f);

    auto* score = result->getScoreLabel();
    auto* best = result->getBestLabel();
    ASSERT_TRUE(score && best);
    EXPECT_EQ(score->getString(), "SCORE: 1234");
    EXPECT_EQ(best->getString(), "BEST: 1234567890");
    EXPECT_EQ(score->getTextColor(), eng::Color4B(255, 255, 255, 255));
    EXPECT_EQ(best->getTextColor(), eng::Color4B(255, 186, 0, 255));
    const eng::Rect f = frame->getBoundingBox();
    // Each label sits in a holder node, so the holder's height is the one to compare. For a frame
    // that begins at 400 and is 200 high, the score goes to 540 and the best to 456.
    EXPECT_FLOAT_EQ(score->getParent()->getPositionY(), f.getMinY() + 0.7f * f.size.height);
    EXPECT_FLOAT_EQ(best->getParent()->getPositionY(), f.getMinY() + 0.28f * f.size.height);
    EXPECT_EQ(score->getParent(), result->getChildByTag(ClearLayer::kScoreHolderTag));
    EXPECT_EQ(best->getParent(), result->getChildByTag(ClearLayer::kBestHolderTag));
    // The endless layout has no separate title or point labels, as the captions are part of the
    // two score strings.
    EXPECT_EQ(result->getBestTitleLabel(), nullptr);
    EXPECT_EQ(result->getBestPtLabel(), nullptr);
}

struct RecordCase {
    const char* name;
    long long score;
    long long storedBest;
    bool tutorialDue;
    bool markShown;
};
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class NewRecordTest : public ResultTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(NewRecordTest, MarkShowsForAPositiveScoreAtLeastTheBestAfterTheTutorial) {
    const RecordCase& c = GetParam();
    PrivateUserDefault::setEndlessBestScore(1, c.storedBest);
    PrivateUserDefault::setShowEndlessTutorial(c.tutorialDue);
    // The scene is only built here and is run further down, so the mark can be checked both before
    // and after it comes on stage.
    auto* scene = ClearLayer::sceneWithResult(GameModeEndless, c.score);
    auto* mark = scene->getChildByTag(ClearLayer::kSceneChildTag)->getChildByTag(ClearLayer::kNewRecordTag);
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->isVisible());  // until the screen is on stage
    run(scene);
    EXPECT_EQ(mark->isVisible(), c.markShown);
    // The flag is cleared in all rows. A tutorial that was due therefore holds the mark back for
    // this result and not for the next.
    EXPECT_FALSE(PrivateUserDefault::getShowEndlessTutorial());
}

// The rows take the conditions one at a time. The score must be above 0, so 0 over 0 shows
// nothing; it must not be below the best, so 800 over 800 shows the mark and 799 does not; and no
// tutorial may be due, so 900 over 900 stays unmarked.
INSTANTIATE_TEST_SUITE_P(
    Scores, NewRecordTest,
    ::testing::Values(RecordCase{"ZeroScoreOverZeroBest", 0, 0, false, false},
                      RecordCase{"TieWithTheBest", 800, 800, false, true},
                      RecordCase{"BelowTheBest", 799, 800, false, false},
                      RecordCase{"FirstRunWhileTutorialDue", 900, 900, true, false}),
    [](const ::testing::TestParamInfo<RecordCase>& row) { return std::string(row.param.name); });

TEST_F(ResultTest, EnteringReportsTheResultSceneAndPlaysTheResultTuneAfterTheTransition) {
    auto* result = runEndless(5);
    ASSERT_NE(result, nullptr);
    // The whole list is compared, so a second report on entering would fail as well.
    EXPECT_EQ(host.calls, Strings{"sceneEnter 2"});
    EXPECT_EQ(audio->getBackgroundMusicPath(), "BGM_Result.mp3");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // The next line takes the last recorded call, which needs a list that is not empty.
    ASSERT_FALSE(audio->getCalls("playBackgroundMusic").empty());
    EXPECT_TRUE(audio->getCalls("playBackgroundMusic").back().loop);
}

// --- story layout -------------------------------------------------------------------------------

struct StoryCase {
    const char* name;
    int currentStage;  // as the match scene leaves it after the boss win
    const char* logo;
    const char* cutIn;
    bool gameClear;
};
void PrintTo(const StoryCase& c, std::ostream* os) { *os << c.name; }

class StoryLayoutTest : public ResultTest, public ::testing::WithParamInterface<StoryCase> {};

TEST_P(StoryLayoutTest, LogoAndBossCutInFollowTheStage) {
    const StoryCase& c = GetParam();
    PrivateUserDefault::setCurrentStage(c.currentStage);
    // The cut-in depends on this flag. It has to be set before the screen is built, and the screen
    // clears it again.
    PrivateUserDefault::setIsBossDefeat(true);
    auto* result = runStory();
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->getIsGameClear());
    EXPECT_EQ(result->getScorePoint(), 0);
    EXPECT_TRUE(shows(result->getChildByTag(ClearLayer::kLogoTag), c.logo));
    EXPECT_TRUE(shows(result->getChildByTag(ClearLayer::kCutInTag), c.cutIn));
    EXPECT_EQ(PrivateUserDefault::getShowGameClear(), c.gameClear);
    EXPECT_TRUE(PrivateUserDefault::getShowMapName());
    // The win is used up once shown, so a later story result does not repeat the cut-in.
    EXPECT_FALSE(PrivateUserDefault::getIsBossDefeat());
}

// The stored stage is already the next one, so 6 means that stage 5 was won. The number of the
// cut-in is the won stage divided by 5: 5 gives 1, 45 gives 9 and 50 gives 10. Nothing follows
// stage 50, so there the stored value stays at 50 and the game clear logo is used.
INSTANTIATE_TEST_SUITE_P(Stages, StoryLayoutTest,
                         ::testing::Values(StoryCase{"AfterStage5", 6, "ending_logo_win.png", "ending_cutin_1.png", false},
                                           StoryCase{"AfterStage45", 46, "ending_logo_win.png", "ending_cutin_9.png",
                                                     false},
                                           StoryCase{"AfterStage50", 50, "ending_logo_gameclear.png",
                                                     "ending_cutin_10.png", true}),
                         [](const ::testing::TestParamInfo<StoryCase>& row) { return std::string(row.param.name); });

TEST_F(ResultTest, StoryButtonsStandOnTheRowAndTheLogoCentresAboveThem) {
    PrivateUserDefault::setCurrentStage(11);
    auto* result = runStory();
    ASSERT_NE(result, nullptr);
    auto* row = result->getChildByTag(ClearLayer::kRowMenuTag);
    ASSERT_NE(row, nullptr);
    auto* map = itemAt(row, 0);
    auto* share = row->getChildByTag(ClearLayer::kShareItemTag);
    ASSERT_TRUE(map && share);
    EXPECT_EQ(share, itemAt(row, 1));
    // The cast gives both entries of the braced list the same type, without which the loop would
    // not compile. Item positions are relative to the menu, so they are turned into world points
    // before they are compared with the row height.
    for (auto* item : {static_cast<eng::Node*>(map), share})
        EXPECT_NEAR(item->convertToWorldSpace(eng::Vec2::ZERO).y, result->getRowY(), 1e-3f);
    EXPECT_NEAR(share->getBoundingBox().getMinX() - map->getBoundingBox().getMaxX(), 20.f, 1e-3f);

    auto* logo = result->getChildByTag(ClearLayer::kLogoTag);
    ASSERT_NE(logo, nullptr);
    // The logo is centred between b, half a button above the row height, and the top of the
    // visible area. With the row at 270, buttons 80 high and a top of 1000, b is 310 and the logo
    // goes to 655.
    const float b = result->getRowY() + map->getBoundingBox().size.height / 2.f;
    const float top = eng::Director::getInstance()->getVisibleOrigin().y +
                      eng::Director::getInstance()->getVisibleSize().height;
    EXPECT_NEAR(logo->getPositionY(), b + (top - b) / 2.f, 1e-3f);
    EXPECT_FLOAT_EQ(logo->getScale(), 1.f);
}

TEST_F(ResultTest, CutInPopsOverTheLogoThenShrinksBesideTheButtonsAndRocks) {
    PrivateUserDefault::setCurrentStage(6);
    PrivateUserDefault::setIsBossDefeat(true);
    auto* result = runStory();
    ASSERT_NE(result, nullptr);
    auto* cutIn = result->getChildByTag(ClearLayer::kCutInTag);
    auto* logo = result->getChildByTag(ClearLayer::kLogoTag);
    auto* share = result->getChildByTag(ClearLayer::kRowMenuTag)->getChildByTag(ClearLayer::kShareItemTag);
    ASSERT_TRUE(cutIn && logo && share);
    // The centre of the box is compared instead of the position, so the check does not depend on
    // the cut-in's anchor.
    EXPECT_NEAR(cutIn->getBoundingBox().getMidX(), logo->getPositionX(), 1e-3f);
    EXPECT_NEAR(cutIn->getBoundingBox().getMidY(), logo->getPositionY(), 1e-3f);

    boot.harness().advance(1.0f);  // 0.5 s wait, pop to 1.1, back to 1.0
    EXPECT_NEAR(cutIn->getScale(), 1.f, 1e-3f);
    boot.harness().advance(1.0f);  // 0.5 s wait, then the 0.35 s move and shrink
    const eng::Size shareSize = share->getBoundingBox().size;
    const float centreX = eng::Director::getInstance()->getVisibleOrigin().x +
                          eng::Director::getInstance()->getVisibleSize().width / 2.f;
    // For a share button of 100 by 60, a centre of 320 and a row height of 270, the cut-in ends at
    // x = 320 + 250 - 2.5 = 567.5 and y = 270 + 30 + 15 = 315.
    EXPECT_NEAR(cutIn->getPositionX(), centreX + 2.5f * shareSize.width - 2.5f, 1e-2f);
    EXPECT_NEAR(cutIn->getPositionY(), result->getRowY() + shareSize.height / 2.f + 15.f, 1e-2f);
    EXPECT_NEAR(cutIn->getScale(), 0.275f, 1e-4f);

    float lowest = 0.f, highest = 0.f;
    // The angle at a given step is not known beforehand, so the extremes are gathered over 180
    // steps. Steps may fall just beside a turning point, hence the half degree of tolerance below.
    for (int i = 0; i < 180; ++i) {
        boot.step();
        lowest = std::min(lowest, cutIn->getRotation());
        highest = std::max(highest, cutIn->getRotation());
    }
    EXPECT_NEAR(highest, 15.f, 0.5f);
    EXPECT_NEAR(lowest, -15.f, 0.5f);
}

TEST_F(ResultTest, StoryResultWithoutANewBossWinShowsNoCutIn) {
    // The stage is the same as in the cut-in test, but the boss flag is left unset, so the stage
    // number alone must not bring up a cut-in.
    PrivateUserDefault::setCurrentStage(6);
    auto* result = runStory();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getChildByTag(ClearLayer::kCutInTag), nullptr);
    EXPECT_NE(result->getChildByTag(ClearLayer::kLogoTag), nullptr);
}

// --- buttons ------------------------------------------------------------------------------------

struct LeaveCase {
    const char* name;
    GameMode mode;
    // The table is made before a result screen exists, so each row holds a function that finds its
    // button later and not a pointer to it.
    std::function<eng::MenuItem*(ClearLayer*)> button;
    const char* event;
    const char* musicAfter;  // nullptr: no music is started
    std::function<bool(eng::Scene*)> isNextScreen;
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

eng::MenuItem* rowItem(ClearLayer* r, std::size_t i) { return itemAt(r->getChildByTag(ClearLayer::kRowMenuTag), i); }

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid for the instantiation below.
const std::vector<LeaveCase>& leaveCases() {
    // The title and loading screens are scenes themselves and are recognised by their own type.
    // The map screen is a layer inside a plain scene, so its row looks at the first child, after
    // making sure that there is one.
    static const std::vector<LeaveCase> cases = {
        {"Title", GameModeEndless, [](ClearLayer* r) { return rowItem(r, 0); }, "E_TITLE_BUTTON", "BGM_Title.mp3",
         [](eng::Scene* s) { return dynamic_cast<TitleLayer*>(s) != nullptr; }},
        {"Map", GameModeStory, [](ClearLayer* r) { return rowItem(r, 0); }, "E_OTHER_BUTTON", "BGM_Title.mp3",
         [](eng::Scene* s) { return s && !s->getChildren().empty() && dynamic_cast<SelectLayer*>(s->getChildren()[0]); }},
        {"Retry", GameModeEndless,
         [](ClearLayer* r) { return itemAt(r->getChildByTag(ClearLayer::kRetryMenuTag), 0); }, "E_RETRY_BUTTON",
         nullptr,
         [](eng::Scene* s) { return dynamic_cast<LoadingScene*>(s) != nullptr; }},
    };
    return cases;
}

class LeaveTest : public ResultTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, ButtonStopsTheTuneReportsItsEventAndFadesToTheNextScreen) {
    const LeaveCase& c = GetParam();
    auto* result = c.mode == GameModeStory ? runStory() : runEndless(40);
    ASSERT_NE(result, nullptr);
    auto* resultScene = eng::Director::getInstance()->getRunningScene();
    auto* button = c.button(result);
    ASSERT_NE(button, nullptr);
    // Entering the screen has already reported the scene and started its tune. Both records are
    // emptied so that the checks below see just what the button causes.
    host.calls.clear();
    audio->clearCalls();

    boot.harness().tap(centreOf(button));
    boot.step();
    // Comparing the full list also rules out further events from the same press.
    EXPECT_EQ(host.calls, Strings{std::string("event ") + c.event});
    ASSERT_FALSE(audio->getCalls("stopBackgroundMusic").empty());
    const auto effects = audio->getCalls("playEffect");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].path, "SE_Enter.mp3");
    // The music is checked before the fade has run. Title and map start the title tune with the
    // press, while retry leaves silence behind.
    if (c.musicAfter) {
        EXPECT_EQ(audio->getBackgroundMusicPath(), c.musicAfter);
        EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    } else {
        EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    }
    // The wait lets the fade finish, so that the running scene is the next screen and no longer
    // the transition.
    boot.harness().advance(1.0f);
    auto* now = eng::Director::getInstance()->getRunningScene();
    EXPECT_NE(now, resultScene);
    EXPECT_TRUE(c.isNextScreen(now));
}

INSTANTIATE_TEST_SUITE_P(Buttons, LeaveTest, ::testing::ValuesIn(leaveCases()),
                         [](const ::testing::TestParamInfo<LeaveCase>& row) { return std::string(row.param.name); });

TEST_F(ResultTest, TitleButtonPressedTwiceStartsOneSceneChange) {
    auto* result = runEndless(40);
    ASSERT_NE(result, nullptr);
    auto* title = rowItem(result, 0);
    ASSERT_NE(title, nullptr);
    host.calls.clear();
    boot.harness().tap(centreOf(title));
    boot.step();
    // This second press comes one step after the first, while the change of scene is still under
    // way.
    boot.harness().tap(centreOf(title));
    boot.step();
    // The first press disables the button, and that keeps the second from adding an event or
    // another change of scene.
    EXPECT_FALSE(title->isEnabled());
    EXPECT_EQ(host.calls, Strings{"event E_TITLE_BUTTON"});
}

TEST_F(ResultTest, RankingButtonOpensBoardTwoAndTheScreenStaysSilent) {
    auto* result = runEndless(40);
    ASSERT_NE(result, nullptr);
    auto* scene = eng::Director::getInstance()->getRunningScene();
    host.calls.clear();
    boot.harness().tap(centreOf(rowItem(result, 1)));
    boot.harness().advance(2.f);
    // The extra parentheses are needed because the macro would take the comma inside the braces as
    // the start of another argument. The order counts too: the board is opened first and the event
    // follows.
    EXPECT_EQ(host.calls, (Strings{"leaderBoard 2", "event E_RANKING_BUTTON"}));
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), scene);
    // The press stops the tune, and two seconds later nothing has started it again although the
    // screen is still the same.
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(ResultTest, RetryStoresEndlessModeAndAStageDrawnFromOneToFifty) {
    struct Draw {
        std::uint32_t raw;
        int stage;
    };
    // getRandInt(1, 50) is 1 + draw % 50: both ends of the range are reachable. With the endless
    // tutorial still due the loading scene would play stage 1 instead.
    PrivateUserDefault::setShowEndlessTutorial(false);
    // The draws give 1 + 0 = 1, 1 + 49 = 50 and, wrapping round, 1 + 0 = 1 again. The last is the
    // largest 32-bit draw: its remainder is 45, so stage 46. Read as a signed number it would be
    // -1 and lead to stage 0, outside the range.
    for (const Draw& d : {Draw{0u, 1}, Draw{49u, 50}, Draw{50u, 1}, Draw{4'294'967'295u, 46}}) {
        // The value is captured by copy because the function stays installed after this pass of
        // the loop, when d no longer refers to this draw.
        eng::sys::setArc4Random([raw = d.raw] { return raw; });
        auto* result = ClearLayer::createWithResult(GameModeEndless, 1LL);
        ASSERT_NE(result, nullptr);
        // A different mode is stored first, so the 5 found afterwards can come only from the
        // retry.
        PrivateUserDefault::setSelectionMode(4);
        // The handler is called directly with a null sender, since this layer is not on stage and
        // a tap would not reach it.
        result->retryTouched(nullptr);
        EXPECT_EQ(PrivateUserDefault::getSelectionMode(), 5);
        EXPECT_EQ(PrivateUserDefault::getCurrentEndlessStage(), d.stage) << d.raw;
    }
    // An empty function removes the scripted draw, so that tests run later in the same process do
    // not receive it.
    eng::sys::setArc4Random({});
}

}  // namespace
