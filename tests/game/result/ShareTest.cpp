// The result screen's share button: the share texts, the capture and its bounded retry, and the
// storage permission answered through the host's real callback.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Bridge/HostCallbacks.h"
#include "Bridge/NativeInterface.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/render/Capture.h"
#include "engine/resources/FileUtils.h"
#include "game/result/ResultFixture.h"

namespace {

using result_test::ResultTest;
using Strings = std::vector<std::string>;

// --- texts --------------------------------------------------------------------------------------

struct TextCase {
    const char* name;
    GameMode mode;
    // Only the endless rows read the score. A story row goes through the overload that takes a
    // clear flag, so its 0 never reaches the layer.
    long long score;
    // The stage picks between the two story texts: 50 gives the last boss text and 46 the ordinary
    // boss text. The endless rows set 7, and their text shows no trace of it.
    int currentStage;
    const char* text;
};
// GoogleTest finds this overload through the argument's namespace and prints the row's name in a
// failure instead of its raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ShareTextTest : public ResultTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ShareTextTest, TextFollowsTheResultAndEndsWithAnEmptyLine) {
    const TextCase& c = GetParam();
    // Stored before the layer is created, so the stage is in place whether the layer reads it
    // while being built or later, when the text is made.
    PrivateUserDefault::setCurrentStage(c.currentStage);
    auto* result = c.mode == GameModeEndless ? ClearLayer::createWithResult(c.mode, c.score)
                                             : ClearLayer::createWithResult(c.mode, true);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->shareText(), c.text);
    // tweet() hands its path to the host as given: the empty one stays empty, and the second
    // arrives unchanged although this test creates no such file.
    result->tweet("");
    result->tweet("/data/tweet_img.png");
    // An ASSERT, because the lines below index both entries and would read past the end if a share
    // were missing.
    ASSERT_EQ(host.shares.size(), 2u);
    EXPECT_EQ(host.shares[0].text, c.text);
    EXPECT_EQ(host.shares[0].imagePath, "");
    EXPECT_EQ(host.shares[1].imagePath, "/data/tweet_img.png");
}

INSTANTIATE_TEST_SUITE_P(
    Results, ShareTextTest,
    ::testing::Values(
        TextCase{"EndlessScore", GameModeEndless, 1234, 7, "[エンドレスモード] SCORE : 1234\n#ブリンドルマーシュ\n"},
        TextCase{"EndlessBeyondThirtyTwoBits", GameModeEndless, 5'000'000'000LL, 7,
                 "[エンドレスモード] SCORE : 5000000000\n#ブリンドルマーシュ\n"},
        TextCase{"LastBoss", GameModeStory, 0, 50, "ラスボス撃破！これで俺も卓球王！！\n#ブリンドルマーシュ\n"},
        TextCase{"Boss", GameModeStory, 0, 46, "ボス撃破！また一つ卓球の腕が磨かれた。\n#ブリンドルマーシュ\n"}),
    [](const ::testing::TestParamInfo<TextCase>& row) { return std::string(row.param.name); });

// --- the share button ---------------------------------------------------------------------------

class ShareTest : public ResultTest {
protected:
    // The failure switch is global and outlives the fixture. A test that stops at a failed ASSERT
    // after turning it on would otherwise leave each later capture in the same process failing.
    ~ShareTest() override { eng::utils::setCaptureFailureForTests(false); }

    // Shows the endless result for 1234 points and keeps the third entry of the row menu as the
    // share button. The host's call list is emptied last, so tests can compare it with exactly
    // what follows the press. If the screen cannot be shown, the result is null and shareItem
    // stays null.
    ClearLayer* showEndless() {
        auto* result = runEndless(1234);
        if (result) shareItem = itemAt(result->getChildByTag(ClearLayer::kRowMenuTag), 2);
        host.calls.clear();
        return result;
    }
    // Returns null for a missing menu, for too few children (index 2 needs at least three) and for
    // a child that is not a menu item, so a changed row shows up as a failed check in press()
    // rather than a crash.
    static eng::MenuItem* itemAt(eng::Node* menu, std::size_t i) {
        return menu && menu->getChildren().size() > i ? dynamic_cast<eng::MenuItem*>(menu->getChildren()[i])
                                                      : nullptr;
    }
    // A failed ASSERT here leaves only press(); the calling test runs on and fails again at its
    // own checks.
    void press() {
        ASSERT_NE(shareItem, nullptr);
        boot.harness().tap(centreOf(shareItem));
    }
    // The player's answer as the host delivers it.
    static void answer(bool granted) {
        // The exported JNI function is called directly, with null for both the environment and the
        // class, so these tests hold only while the callback dereferences neither.
        Java_com_brindlemarsh_game_Brindlemarsh_requestPermissionsResultExternalStorage(nullptr, nullptr,
                                                                                         granted ? 1 : 0);
    }
    static std::string capturePath() { return eng::FileUtils::getInstance()->getWritablePath() + "tweet_img.png"; }
    // Counts the attempts through the log, where each capture stopped by the test switch leaves an
    // entry. The retry tests depend on that wording.
    std::size_t injectedFailures() { return boot.harness().logs().count("failure injected"); }

    eng::MenuItem* shareItem = nullptr;
};

TEST_F(ShareTest, WithThePermissionOneShareCarriesTheCapture) {
    auto* result = showEndless();
    ASSERT_NE(result, nullptr);
    // Drops whatever sounded while the screen was opening, so that the single effect expected
    // below can only come from the press.
    audio->clearCalls();
    press();
    // The picture is not ready when the tap returns; the capture and the share that follows it
    // need some frames to run.
    boot.step(6);
    // The whole list is compared, so this also proves that a permission already held leads to no
    // permissionRequest.
    EXPECT_EQ(host.calls, (Strings{"event E_TWITTER", "permissionCheck"}));
    ASSERT_EQ(host.shares.size(), 1u);
    EXPECT_EQ(host.shares[0].text, "[エンドレスモード] SCORE : 1234\n#ブリンドルマーシュ\n");
    EXPECT_EQ(host.shares[0].imagePath, capturePath());
    EXPECT_TRUE(std::filesystem::exists(capturePath()));
    EXPECT_EQ(result->getFilePath(), capturePath());
    // The tune plays on; only the enter effect sounds.
    EXPECT_TRUE(audio->getCalls("stopBackgroundMusic").empty());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    ASSERT_EQ(audio->getCalls("playEffect").size(), 1u);
    EXPECT_EQ(audio->getCalls("playEffect")[0].path, "SE_Enter.mp3");
}

struct AnswerCase {
    const char* name;
    bool granted;
    // Whether the share is expected to carry the capture: a refusal still shares, but with the
    // text alone.
    bool withPicture;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class PermissionAnswerTest : public ShareTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(PermissionAnswerTest, WithoutThePermissionTheAnswerSharesOnce) {
    const AnswerCase& c = GetParam();
    // Has to be cleared before the press, because the press is what makes the game check the
    // permission.
    host.permissionHeld = false;
    ASSERT_NE(showEndless(), nullptr);
    press();
    boot.step(6);
    EXPECT_EQ(host.calls, (Strings{"event E_TWITTER", "permissionCheck", "permissionRequest"}));
    EXPECT_TRUE(host.shares.empty()) << "the capture alone must not share while the player is asked";

    answer(c.granted);
    boot.step(4);
    ASSERT_EQ(host.shares.size(), 1u);
    // The capture has already finished in both rows, so the empty path after a refusal comes from
    // the answer and not from a missing picture.
    EXPECT_EQ(host.shares[0].imagePath, c.withPicture ? capturePath() : std::string());
    // A second answer for the same press opens no second share sheet.
    answer(c.granted);
    boot.step(4);
    EXPECT_EQ(host.shares.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Answers, PermissionAnswerTest,
                         ::testing::Values(AnswerCase{"Granted", true, true}, AnswerCase{"Refused", false, false}),
                         [](const ::testing::TestParamInfo<AnswerCase>& row) { return std::string(row.param.name); });

TEST_F(ShareTest, AGrantBeforeTheCaptureEndsWaitsForThePicture) {
    host.permissionHeld = false;
    ASSERT_NE(showEndless(), nullptr);
    press();
    // No frame runs between the press and this answer, so the grant arrives while the capture is
    // still under way. It must be remembered until the picture exists; sharing at once would send
    // an empty path, and dropping it would share nothing.
    answer(true);
    boot.step(8);
    ASSERT_EQ(host.shares.size(), 1u);
    EXPECT_EQ(host.shares[0].imagePath, capturePath());
}

TEST_F(ShareTest, AnAnswerWithoutAValueIsIgnored) {
    host.permissionHeld = false;
    ASSERT_NE(showEndless(), nullptr);
    press();
    boot.step(6);
    // Two malformed answers are sent: first an event with no data at all, then one whose Value
    // holds nothing. Neither may count as a refusal, which would share the text.
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kEventPermissionsResultExternalStorage);
    eng::Value none;
    eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kEventPermissionsResultExternalStorage,
                                                                            &none);
    boot.step(2);
    EXPECT_TRUE(host.shares.empty());
    // The request is still open after the ignored events, so the real answer shares, and does so
    // once.
    answer(true);
    boot.step(4);
    EXPECT_EQ(host.shares.size(), 1u);
}

TEST_F(ShareTest, AnAnswerNobodyAskedForSharesNothing) {
    ASSERT_NE(showEndless(), nullptr);
    // The button was not pressed, so there is no request for this grant to complete.
    answer(true);
    boot.step(4);
    EXPECT_TRUE(host.shares.empty());
}

TEST_F(ShareTest, ACaptureThatFailsOnceIsRetriedAndSharedOnce) {
    ASSERT_NE(showEndless(), nullptr);
    eng::utils::setCaptureFailureForTests(true);
    press();
    // Steps one frame at a time and stops at the first failure, so the switch can be turned off
    // before the next attempt. A fixed number of frames could use up several attempts. The limit
    // of 10 keeps the loop finite if no capture is tried.
    for (int i = 0; i < 10 && injectedFailures() == 0; ++i) boot.step();
    ASSERT_EQ(injectedFailures(), 1u);
    eng::utils::setCaptureFailureForTests(false);
    boot.step(6);
    ASSERT_EQ(host.shares.size(), 1u);
    EXPECT_EQ(host.shares[0].imagePath, capturePath());
    EXPECT_TRUE(std::filesystem::exists(capturePath()));
}

TEST_F(ShareTest, ACaptureThatKeepsFailingGivesUpAndSharesTheTextAlone) {
    auto* result = showEndless();
    ASSERT_NE(result, nullptr);
    eng::utils::setCaptureFailureForTests(true);
    press();
    boot.step(60);
    // With 60 frames to run in, equality checks both sides: every allowed attempt is made and none
    // follows the last.
    EXPECT_EQ(injectedFailures(), static_cast<std::size_t>(ClearLayer::kMaxCaptureAttempts));
    ASSERT_EQ(host.shares.size(), 1u);
    EXPECT_EQ(host.shares[0].imagePath, "");
    EXPECT_EQ(result->getFilePath(), "");
    EXPECT_TRUE(boot.harness().logs().contains("sharing without a picture"));
}

TEST_F(ShareTest, TheStoryShareButtonSharesTheBossText) {
    PrivateUserDefault::setCurrentStage(50);
    auto* result = runStory();
    ASSERT_NE(result, nullptr);
    // The story row is searched by tag, while showEndless() goes by position.
    auto* share = result->getChildByTag(ClearLayer::kRowMenuTag)->getChildByTag(ClearLayer::kShareItemTag);
    ASSERT_NE(share, nullptr);
    boot.harness().tap(centreOf(share));
    boot.step(6);
    ASSERT_EQ(host.shares.size(), 1u);
    EXPECT_EQ(host.shares[0].text, "ラスボス撃破！これで俺も卓球王！！\n#ブリンドルマーシュ\n");
    EXPECT_EQ(host.shares[0].imagePath, capturePath());
}

TEST_F(ShareTest, AfterLeavingTheScreenAnAnswerIsNotHandled) {
    host.permissionHeld = false;
    ASSERT_NE(showEndless(), nullptr);
    press();
    boot.step(6);
    eng::Director::getInstance()->replaceScene(eng::Scene::create());
    // Lets the scene change take effect before the answer comes; otherwise the old result layer
    // could still be there to handle it.
    boot.step(2);
    answer(true);
    boot.step(4);
    EXPECT_TRUE(host.shares.empty());
}

// --- kept for later use -------------------------------------------------------------------------

TEST_F(ShareTest, InterstitialCountsThePlayAndReviewAsksTheHost) {
    auto* result = showEndless();
    ASSERT_NE(result, nullptr);
    PrivateUserDefault::setPlayCount(3);
    result->showInterstitialAd();
    result->callReviewPopup(0.f);
    EXPECT_EQ(PrivateUserDefault::getPlayCount(), 4);
    // The count is raised before it is reported, so a stored 3 reaches the host as 4 in both
    // calls.
    EXPECT_EQ(host.calls, (Strings{"gameCount 4", "interstitial 4", "review"}));
}

TEST_F(ShareTest, ComposedPictureAndPlainCaptureLandInTheWritableDirectory) {
    auto* result = showEndless();
    ASSERT_NE(result, nullptr);
    const std::string dir = eng::FileUtils::getInstance()->getWritablePath();
    // Without "screenshot.png" the picture stays white and is still written.
    EXPECT_EQ(result->createResultImg(), dir + "tweet_img.png");
    // No frame is stepped before the file is looked for, so takeScreenCapture() has to have
    // written it by the time it returns.
    EXPECT_TRUE(result->takeScreenCapture());
    EXPECT_TRUE(std::filesystem::exists(dir + "screenshot.png"));
    EXPECT_EQ(result->createResultImg(), dir + "tweet_img.png");
    EXPECT_TRUE(std::filesystem::exists(dir + "tweet_img.png"));
}

TEST_F(ShareTest, ShareButtonThumbnailNeedsTheStoryShareItem) {
    auto* endless = showEndless();
    ASSERT_NE(endless, nullptr);
    // A path is set first, so that an empty path cannot be the reason why nothing is added.
    endless->setFilePath(capturePath());
    const std::size_t children = shareItem->getChildrenCount();
    endless->createShareButton();  // no item tagged 9: nothing changes
    EXPECT_EQ(shareItem->getChildrenCount(), children);

    auto* story = ClearLayer::createWithResult(GameModeStory, true);
    ASSERT_NE(story, nullptr);
    // The story layer is never put on screen, so the endless one takes the capture that gives it
    // an existing file.
    ASSERT_TRUE(endless->takeScreenCapture());
    story->setFilePath(eng::FileUtils::getInstance()->getWritablePath() + "screenshot.png");
    auto* item = dynamic_cast<eng::MenuItemSprite*>(
        story->getChildByTag(ClearLayer::kRowMenuTag)->getChildByTag(ClearLayer::kShareItemTag));
    ASSERT_NE(item, nullptr);
    story->createShareButton();
    EXPECT_FLOAT_EQ(item->getNormalImage()->getScale(), 0.01f);
    EXPECT_FLOAT_EQ(item->getSelectedImage()->getScale(), 0.15f);
    EXPECT_EQ(item->getNormalImage()->getChildrenCount(), 4u);
}

}  // namespace
