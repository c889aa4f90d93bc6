// Every host call as the Java host stand-in receives it: class, method (found only under its JNI
// signature) and arguments, the answers it hands back, and a burst that must not leak local refs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Bridge/NativeInterface.h"
#include "engine/jni/JniHelper.h"
#include "engine/platform/Application.h"
#include "game/bridge/BridgeFixture.h"

namespace {

using nlohmann::json;

// One host call and the log entry it must produce. The native name and the host method are
// separate fields because they can differ: showInterstitialAdWithCount arrives as showOptionalAd
// and closeWebViewJNI as closeWebView.
struct HostCallCase {
    const char* name;
    std::function<void()> call;
    const char* hostClass;
    const char* hostMethod;
    // Parsed and compared as JSON values, so spacing does not matter. Null skips the comparison,
    // as in the two rows that send kShare.
    const char* args;  // JSON
};

// Text chosen to be hard to carry. The emoji takes four bytes in UTF-8, but JNI's modified UTF-8
// writes it as two three-byte surrogates, so passing the bytes straight through would not work.
// The quotes test the escaping in the log. The space after \x93 also ends the hex escape, which
// would otherwise swallow a following digit.
const std::string kShare = "勝ったよ！ \xF0\x9F\x8F\x93 \"100\"";

// Some arguments are picked to show the type that crosses. The score 5000000000 does not fit in 32
// bits, so it would arrive changed if it were narrowed to an int, and 426.5 is exact as a float,
// so it can be compared for equality.
const std::vector<HostCallCase>& hostCallTable() {
    static const std::vector<HostCallCase> table = {
        {"showVideoAdStir", [] { (void)showVideoAdStir(); }, "VardeluneManager", "showVideoAdStir", "[]"},
        {"isEnableShowVideoAdStir", [] { (void)isEnableShowVideoAdStir(); }, "VardeluneManager",
         "isEnableShowVideoAdStir", "[]"},
        {"getVardeluneVideoAdType", [] { (void)getVardeluneVideoAdType(); }, "VardeluneManager",
         "getVardeluneVideoAdType", "[]"},
        {"setWindowSize", [] { setWindowSize(320.f, 426.5f); }, "Brindlemarsh", "setWindowSize", "[320.0, 426.5]"},
        {"onSceneEnter", [] { onSceneEnter(6); }, "Brindlemarsh", "onSceneEnter", "[6]"},
        {"rankingShowLeaderBoard", [] { rankingShowLeaderBoard(2); }, "Brindlemarsh", "rankingShowLeaderBoard",
         "[2]"},
        {"rankingReportScore", [] { rankingReportScore(5'000'000'000LL, 2); }, "Brindlemarsh", "rankingReportScore",
         "[5000000000, 2]"},
        {"launchWebView", [] { launchWebView("appinfo"); }, "Brindlemarsh", "launchWebView", R"(["appinfo"])"},
        {"addWebViewJNI", [] { addWebViewJNI("appinfo"); }, "Brindlemarsh", "addWebView", R"(["appinfo"])"},
        {"closeWebViewJNI", [] { closeWebViewJNI(); }, "Brindlemarsh", "closeWebView", "[]"},
        {"launchTwitterWithMessage", [] { launchTwitterWithMessage(kShare.c_str()); }, "Brindlemarsh",
         "launchTwitterWithMessage", nullptr},
        {"launchTwitterWithImage", [] { launchTwitterWithImage(kShare.c_str(), "/data/result.png"); },
         "Brindlemarsh", "launchTwitterWithImage", nullptr},
        {"oauthLaunchTwitterWithMessage", [] { oauthLaunchTwitterWithMessage("hi"); }, "Brindlemarsh",
         "oauthLaunchTwitterWithMessage", R"(["hi"])"},
        {"oauthLaunchTwitterWithImage", [] { oauthLaunchTwitterWithImage("hi", "/a.png"); }, "Brindlemarsh",
         "oauthLaunchTwitterWithImage", R"(["hi", "/a.png"])"},
        {"showReviewPopup", [] { showReviewPopup(); }, "Brindlemarsh", "showReviewPopup", "[]"},
        {"showReviewWithoutPopup", [] { showReviewWithoutPopup(); }, "Brindlemarsh", "showReview", "[]"},
        {"reportFlurryWithGameCount", [] { reportFlurryWithGameCount(12); }, "Brindlemarsh",
         "reportFlurryWithGameCount", "[12]"},
        {"reportFlurryWithEvent", [] { reportFlurryWithEvent("T_GAME_START"); }, "Brindlemarsh",
         "reportFlurryWithEvent", R"(["T_GAME_START"])"},
        {"showInterstitialAdWithCount", [] { showInterstitialAdWithCount(12); }, "Brindlemarsh", "showOptionalAd",
         "[12]"},
        {"showInterstitialAdEveryTime", [] { showInterstitialAdEveryTime(); }, "Brindlemarsh", "showOptionalAdRank",
         "[]"},
        {"showIndicator", [] { showIndicator(); }, "Brindlemarsh", "showIndicator", "[]"},
        {"hideIndicator", [] { hideIndicator(); }, "Brindlemarsh", "hideIndicator", "[]"},
        {"showHintAlert", [] { showHintAlert("hint", -3); }, "Brindlemarsh", "showHintAlert", R"(["hint", -3])"},
        {"showPopAdInterstitialWithTag", [] { showPopAdInterstitialWithTag("end"); }, "Brindlemarsh",
         "showPopAdInterstitialWithTag", R"(["end"])"},
        {"showPopAdReviewRequestWithTag", [] { (void)showPopAdReviewRequestWithTag("review"); }, "Brindlemarsh",
         "showPopAdReviewRequestWithTag", R"(["review"])"},
        {"getIsConnected", [] { (void)getIsConnected(); }, "Brindlemarsh", "getIsConnected", "[]"},
        {"permissionCheckExternalStorage", [] { (void)permissionCheckExternalStorage(); }, "Brindlemarsh",
         "permissionCheckExternalStorage", "[]"},
        {"requestPermissionExternalStorage", [] { (void)requestPermissionExternalStorage(); }, "Brindlemarsh",
         "requestPermissionExternalStorage", "[]"},
    };
    return table;
}

class HostCallsTest : public game_test::BridgeTest {};

TEST_F(HostCallsTest, EachCallReachesItsHostMethodWithItsArguments) {
    for (const auto& c : hostCallTable()) {
        // Starts a fresh log for each row, which is why exactly one call is expected below.
        // Without it the entries of earlier rows would add up.
        configureHost();
        c.call();
        const auto calls = hostCalls();
        // Has to be an assertion that stops the test, because the next lines read calls[0].
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0]["class"], c.hostClass) << c.name;
        EXPECT_EQ(calls[0]["method"], c.hostMethod) << c.name;
        if (c.args) {
            EXPECT_EQ(calls[0]["args"], json::parse(c.args)) << c.name;
        }
    }
}

TEST_F(HostCallsTest, TextsCrossUnchangedAndANullTextArrivesEmpty) {
    launchTwitterWithImage(kShare.c_str(), "/data/result.png");
    launchTwitterWithMessage(nullptr);
    launchTwitterWithImage(nullptr, nullptr);
    // A broken byte sequence must not abort the JVM; it arrives as the replacement character.
    launchTwitterWithMessage("ok \xC3 end");
    // The log was not restarted between the calls, so the indexes follow the order in which they
    // were made.
    const auto calls = hostCalls();
    ASSERT_EQ(calls.size(), 4u);
    // The three bytes EF BF BD are U+FFFD in UTF-8. Only the broken byte is replaced, and the text
    // on both sides survives.
    EXPECT_EQ(calls[3]["args"], json({"ok \xEF\xBF\xBD end"}));
    EXPECT_EQ(calls[0]["args"], json({kShare, "/data/result.png"}));
    EXPECT_EQ(calls[1]["args"], json({""}));
    // Two null texts still arrive as two arguments, each an empty string.
    EXPECT_EQ(calls[2]["args"], json({"", ""}));
}

TEST_F(HostCallsTest, ResultsAreTheHostsAnswers) {
    // SetUp configured the host without answers, so these are the defaults: false, or an empty
    // text.
    EXPECT_FALSE(showVideoAdStir());
    EXPECT_FALSE(isEnableShowVideoAdStir());
    EXPECT_EQ(getVardeluneVideoAdType(), "");
    EXPECT_FALSE(getIsConnected());
    EXPECT_FALSE(permissionCheckExternalStorage());
    EXPECT_FALSE(requestPermissionExternalStorage());
    EXPECT_FALSE(showPopAdReviewRequestWithTag("review"));

    // Gives each call an answer that differs from its default. The first half alone would also
    // pass if a call never reached the host.
    configureHost({"showVideoAdStir=true", "isEnableShowVideoAdStir=true", "getVardeluneVideoAdType=S",
                   "getIsConnected=true", "permissionCheckExternalStorage=true",
                   "requestPermissionExternalStorage=true", "showPopAdReviewRequestWithTag=true"});
    EXPECT_TRUE(showVideoAdStir());
    EXPECT_TRUE(isEnableShowVideoAdStir());
    EXPECT_EQ(getVardeluneVideoAdType(), "S");
    EXPECT_TRUE(getIsConnected());
    EXPECT_TRUE(permissionCheckExternalStorage());
    EXPECT_TRUE(requestPermissionExternalStorage());
    EXPECT_TRUE(showPopAdReviewRequestWithTag("review"));
}

// A host that loads the library and calls the entry with its JNIEnv gives the bridge its JVM.
TEST_F(HostCallsTest, EntryTakesTheJavaVmFromTheEnvItIsGiven) {
    // Kept for the comparison below, since the next line clears the stored pointer. After that,
    // the right value can only have come from the environment passed to game_app_init.
    JavaVM* vm = eng::getJavaVM();
    eng::setJavaVM(nullptr);
    game_app_init(env);
    EXPECT_EQ(eng::getJavaVM(), vm);
    // A real host call shows that the restored JVM is usable and not merely equal.
    onSceneEnter(5);
    EXPECT_EQ(hostCalls().size(), 1u);
}

TEST_F(HostCallsTest, NeedToDisplayAsksNoHost) {
    // This answer comes from the native side alone, so the log must stay empty.
    EXPECT_TRUE(getIsNeedToDisplay());
    EXPECT_TRUE(hostCalls().empty());
}

// Every call made from a native thread keeps its local references until deleted; -Xcheck:jni
// reports any growth past the default capacity, and a pending exception left behind.
TEST_F(HostCallsTest, ABurstOfCallsLeavesNoLocalReferenceBehind) {
    // With an answer set, each query hands back a Java string, one more local reference that the
    // bridge has to release.
    configureHost({"getVardeluneVideoAdType=S"});
    // The JVM's JNI checker prints its warnings instead of failing the call, so both output
    // streams are captured and searched afterwards.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Three calls in each of 2000 rounds make the 6000 log entries expected below. Even one
    // reference left per round would go far past the default capacity of 16.
    for (int i = 0; i < 2000; ++i) {
        launchTwitterWithImage(kShare.c_str(), "/data/result.png");
        ASSERT_EQ(getVardeluneVideoAdType(), "S");
        onSceneEnter(i % 7);
    }
    // Both captures end before the checks, so that failure messages reach the normal output again.
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // The failure message is cut to 2000 characters, as a leak could print a warning for each
    // call.
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(hostCalls().size(), 6000u);
    // A fresh local frame of the default size still fits.
    ASSERT_EQ(env->PushLocalFrame(16), JNI_OK);
    // Closes the frame pushed above. Null means that no reference is carried over to the outer
    // frame.
    env->PopLocalFrame(nullptr);
}

}  // namespace
