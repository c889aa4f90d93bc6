// The host calling the game's natives back, resolved by their exported symbol names, from a Java
// thread of the host's own. This executable exports two of the natives; the others are missing.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/jni/JniHelper.h"
#include "engine/jni/JvmFixture.h"

namespace {
// The natives are free functions with no access to the test object, so they leave what they saw in
// globals. These outlive a test and must be reset or compared with an earlier value.
std::atomic<int> g_videoCalls{0};
// -1 is neither JNI_TRUE nor JNI_FALSE, so a flag that was never delivered cannot pass for one.
std::atomic<int> g_lastFlag{-1};
std::thread::id g_videoThread;
JNIEnv* g_videoEnv = nullptr;
}  // namespace

// The JVM finds this by its name, built from Java_, the class path with underscores and the method
// name. Renaming it, or dropping extern "C" or the export, breaks the link.
extern "C" JNIEXPORT void JNICALL Java_com_brindlemarsh_vardelune_VardeluneManager_videoAdCompleted(
    JNIEnv* env, jclass, jboolean finished) {
    g_videoThread = std::this_thread::get_id();
    g_videoEnv = env;
    g_lastFlag = finished;
    // Raised last, so a reader that sees the new count also sees the thread, env and flag stored
    // before it.
    ++g_videoCalls;
}

extern "C" JNIEXPORT jfloat JNICALL Java_com_brindlemarsh_game_Brindlemarsh_windowSizeX(JNIEnv*, jclass) {
    return 320.f;
}

namespace eng::test {
namespace {

constexpr const char* kCallbacks = "com/brindlemarsh/host/HostCallbacks";
constexpr const char* kDeliverSignature = "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;";

class NativeCallbackTest : public JvmTest {
protected:
    // "" when delivered, otherwise the host's reason.
    std::string deliver(const std::string& method, const std::string& arg) {
        jstring m = newStringUTF(env, method);
        jstring a = newStringUTF(env, arg);
        // Goes through callString, so a Java exception fails the test, while a refusal comes back
        // as text.
        std::string problem = callString(kCallbacks, "deliverFromHostThread", kDeliverSignature, m, a);
        env->DeleteLocalRef(m);
        env->DeleteLocalRef(a);
        return problem == "<null>" ? "" : problem;
    }
};

TEST_F(NativeCallbackTest, VideoResultArrivesOnAHostThreadWithItsFlag) {
    g_videoCalls = 0;
    ASSERT_EQ(deliver("videoAdCompleted", "1"), "");
    EXPECT_EQ(g_videoCalls, 1);
    EXPECT_EQ(g_lastFlag, JNI_TRUE);
    EXPECT_NE(g_videoThread, std::this_thread::get_id());
    EXPECT_NE(g_videoEnv, nullptr);
    // Each attached thread has its own JNIEnv, so a different one confirms the call came from
    // another thread.
    EXPECT_NE(g_videoEnv, env);

    ASSERT_EQ(deliver("videoAdCompleted", "false"), "");
    EXPECT_EQ(g_videoCalls, 2);
    EXPECT_EQ(g_lastFlag, JNI_FALSE);
}

TEST_F(NativeCallbackTest, FloatNativeIsFoundByItsSymbol) {
    JniMethodInfo info;
    ASSERT_TRUE(getStaticMethodInfo(info, "com/brindlemarsh/game/Brindlemarsh", "windowSizeX", "()F"));
    // The lookup needs only the Java declaration; the symbol is resolved at the first call, and a
    // missing one would throw here.
    EXPECT_EQ(env->CallStaticFloatMethod(info.classID, info.methodID), 320.f);
    EXPECT_FALSE(clearException(env));
    env->DeleteLocalRef(info.classID);
    EXPECT_EQ(deliver("windowSizeX", ""), "");
}

TEST_F(NativeCallbackTest, MissingNativeOrBadRequestIsReportedNotThrown) {
    struct Case {
        const char* method;
        const char* arg;
        const char* reason;
    };
    // The cases cover a callback with no exported native, a name the host does not know, and a
    // flag it cannot parse.
    const Case cases[] = {
        {"tweetCompleted", "1", "no native tweetCompleted"},  // not exported by this program
        {"hintNormCompleted", "0", "no native hintNormCompleted"},
        {"noSuchCallback", "1", "no host callback"},
        {"videoAdCompleted", "yes", "0/1 or true/false"},
    };
    const int videoCallsBefore = g_videoCalls;
    for (const auto& c : cases) {
        const std::string problem = deliver(c.method, c.arg);
        // Matches part of the message, so the wording around it may change.
        EXPECT_NE(problem.find(c.reason), std::string::npos) << c.method << ": " << problem;
        EXPECT_FALSE(env->ExceptionCheck());
    }
    // The unreadable flag "yes" is refused before the native runs, so the count has not moved.
    EXPECT_EQ(g_videoCalls, videoCallsBefore);
}

}  // namespace
}  // namespace eng::test
