// Without the host's classes (a JVM with an empty class path) or without any JVM, every call takes
// its fallback and calls nothing.
#include <gtest/gtest.h>

#include <string>

#include "Bridge/NativeInterface.h"
#include "engine/jni/JniHelper.h"
#include "game/bridge/BridgeFixture.h"

namespace {

void expectEveryFallback() {
    EXPECT_FALSE(showVideoAdStir());
    EXPECT_FALSE(isEnableShowVideoAdStir());
    EXPECT_EQ(getVardeluneVideoAdType(), "");
    EXPECT_FALSE(getIsConnected());
    EXPECT_FALSE(permissionCheckExternalStorage());
    EXPECT_FALSE(requestPermissionExternalStorage());
    EXPECT_FALSE(showPopAdReviewRequestWithTag("review"));
    EXPECT_TRUE(getIsNeedToDisplay());
    setWindowSize(320.f, 480.f);
    onSceneEnter(1);
    rankingReportScore(10, 1);
    launchTwitterWithImage("text", "/a.png");
    showHintAlert("hint", 1);
}

class MissingHostTest : public game_test::BridgeTest {
protected:
    MissingHostTest() : BridgeTest({640.f, 960.f}, false) {}
};

TEST_F(MissingHostTest, MissingClassesTakeTheFallbackWithNoPendingException) {
    eng::JniMethodInfo probe;
    if (eng::getStaticMethodInfo(probe, "com/brindlemarsh/game/Brindlemarsh", "onSceneEnter", "(I)V")) {
        env->DeleteLocalRef(probe.classID);
        GTEST_SKIP() << "this process's JVM was started with the host classes";
    }
    testing::internal::CaptureStdout();
    expectEveryFallback();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
}

TEST(NoJvmTest, EveryCallTakesItsFallback) {
    if (eng::getJavaVM()) GTEST_SKIP() << "this process has a JVM";
    game_test::GameBoot boot;
    expectEveryFallback();
}

}  // namespace
