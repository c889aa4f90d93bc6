// Lookups leave no local reference behind: -Xcheck:jni warns on stdout when a thread's live local
// references pass the capacity of its frame, so a small frame and a burst of lookups show a leak.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/jni/JniHelper.h"
#include "engine/jni/JvmFixture.h"
#include "harness/TempDir.h"

namespace eng::test {
namespace {

// What the JVM writes to stdout while `body` runs.
template <class Body>
std::string jvmStdout(Body body) {
    std::fflush(stdout);
    const TempDir temp("bm_jni_out");
    const std::string path = (temp / "out.txt").string();
    FILE* capture = std::fopen(path.c_str(), "w");
    const int saved = ::dup(1);
    ::dup2(::fileno(capture), 1);
    body();
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    std::fclose(capture);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(JvmTest, BurstsOfLookupsAndCallsLeaveNoLocalReference) {
    const std::string out = jvmStdout([this] {
        ASSERT_EQ(env->PushLocalFrame(8), 0);
        for (int i = 0; i < 50; ++i) {
            JniMethodInfo info;
            EXPECT_FALSE(getStaticMethodInfo(info, "com/brindlemarsh/game/Missing", "onSceneEnter", "(I)V"));
            EXPECT_FALSE(getStaticMethodInfo(info, "com/brindlemarsh/game/Brindlemarsh", "missing", "()V"));
            ASSERT_TRUE(getStaticMethodInfo(info, "com/brindlemarsh/game/Brindlemarsh", "reportFlurryWithEvent",
                                            "(Ljava/lang/String;)V"));
            jstring name = newStringUTF(info.env, "T_GAME_START");
            info.env->CallStaticVoidMethod(info.classID, info.methodID, name);
            info.env->DeleteLocalRef(name);
            info.env->DeleteLocalRef(info.classID);
        }
        env->PopLocalFrame(nullptr);
    });
    EXPECT_EQ(out.find("JNI local refs"), std::string::npos) << out;
    EXPECT_EQ(hostLogLines().size(), 50u);
}

// The same check must notice a leak, or the test above proves nothing.
TEST_F(JvmTest, LeakedLocalReferencesAreNoticed) {
    const std::string out = jvmStdout([this] {
        ASSERT_EQ(env->PushLocalFrame(8), 0);
        for (int i = 0; i < 50; ++i) {
            JniMethodInfo info;
            ASSERT_TRUE(getStaticMethodInfo(info, "com/brindlemarsh/game/Brindlemarsh", "closeWebView", "()V"));
        }
        env->PopLocalFrame(nullptr);
    });
    EXPECT_NE(out.find("JNI local refs"), std::string::npos) << out;
}

}  // namespace
}  // namespace eng::test
