// Without the host's classes (a JVM with an empty class path) or without any JVM, every call takes
// its fallback and calls nothing.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Bridge/HostCallbacks.h"
#include "Bridge/NativeInterface.h"
#include "engine/director/Director.h"
#include "engine/jni/JniHelper.h"
#include "engine/platform/System.h"
#include "game/bridge/BridgeFixture.h"
#include "harness/FreshProcess.h"

namespace {

// Calls the host functions while the host's classes are absent, lack the methods, throw or return
// null, and while there is no JVM at all, and checks the default that comes back. The broken hosts
// are class files put together byte by byte and defined in the running JVM. Those tests also look
// at the JVM's stdout and at the pending exception, because a wrong JNI call can still return the
// right value. The last test goes the other way, from a second thread into the game's natives
// while no engine exists.
void expectEveryFallback() {
    EXPECT_FALSE(showVideoAdStir());
    EXPECT_FALSE(isEnableShowVideoAdStir());
    EXPECT_EQ(getVardeluneVideoAdType(), "");
    EXPECT_FALSE(getIsConnected());
    EXPECT_FALSE(permissionCheckExternalStorage());
    EXPECT_FALSE(requestPermissionExternalStorage());
    EXPECT_FALSE(showPopAdReviewRequestWithTag("review"));
    // The one boolean here whose fallback is true.
    EXPECT_TRUE(getIsNeedToDisplay());
    // The calls from here on return nothing to compare. In the JVM tests they count through the
    // later checks for a pending exception and for WARNING output.
    setWindowSize(320.f, 480.f);
    onSceneEnter(1);
    rankingReportScore(10, 1);
    launchTwitterWithImage("text", "/a.png");
    showHintAlert("hint", 1);
}

// Each case needs a JVM that has never seen the host's classes and defines classes of its own,
// which a JVM keeps for good: among other cases it runs again in a process of its own.
class MissingHostTest : public game_test::BridgeTest {
protected:
    MissingHostTest() : BridgeTest({640.f, 960.f}, false) {}
    void SetUp() override {
        // When the case ran in another process the base SetUp is left out, so nothing it prepares
        // can be used here. Each test body therefore returns on ranElsewhere before it touches
        // env.
        ranElsewhere = !eng::test::inFreshProcess();
        if (!ranElsewhere) BridgeTest::SetUp();
    }
    bool ranElsewhere = false;
};

TEST_F(MissingHostTest, MissingClassesTakeTheFallbackWithNoPendingException) {
    if (ranElsewhere) return;
    eng::JniMethodInfo probe;
    // A successful lookup means the host is present and no fallback would be taken, so the case
    // cannot be tested here. The lookup also hands over a local reference to the class, released
    // before the skip.
    if (eng::getStaticMethodInfo(probe, "com/brindlemarsh/game/Brindlemarsh", "onSceneEnter", "(I)V")) {
        env->DeleteLocalRef(probe.classID);
        GTEST_SKIP() << "this process's JVM was started with the host classes";
    }
    // HotSpot's JNI checks, when on, print their complaints to stdout as WARNING lines. The
    // capture works on the file descriptor, so it gets the JVM's own output too.
    testing::internal::CaptureStdout();
    expectEveryFallback();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
}

// A class file of an empty public class: the host class is there, but none of its methods.
std::vector<jbyte> emptyClassFile(const std::string& name) {
    // The closing 5 is the constant pool count: one more than the four entries written below,
    // because entries are numbered from 1.
    std::vector<unsigned char> bytes = {0xCA, 0xFE, 0xBA, 0xBE, 0, 0, 0, 52, 0, 5};
    // Appends a text entry: its tag, the length as two bytes with the high one first, then the
    // characters. "java/lang/Object" gets the length bytes 0, 16.
    auto utf8 = [&bytes](const std::string& text) {
        bytes.push_back(1);
        bytes.push_back(static_cast<unsigned char>(text.size() >> 8));
        bytes.push_back(static_cast<unsigned char>(text.size() & 0xFF));
        bytes.insert(bytes.end(), text.begin(), text.end());
    };
    // Entries are numbered in the order they are written and refer to each other by number, so
    // these four cannot be reordered: #1 names its text #2, and #3 names #4.
    bytes.insert(bytes.end(), {7, 0, 2});
    utf8(name);
    bytes.insert(bytes.end(), {7, 0, 4});
    utf8("java/lang/Object");
    // public super, this #1, super #3, no interfaces, fields, methods or attributes
    bytes.insert(bytes.end(), {0x00, 0x21, 0, 1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0});
    return {bytes.begin(), bytes.end()};
}

TEST_F(MissingHostTest, MissingMethodsTakeTheFallbackWithNoPendingException) {
    if (ranElsewhere) return;
    for (const char* name : {"com/brindlemarsh/game/Brindlemarsh", "com/brindlemarsh/vardelune/VardeluneManager"}) {
        const auto bytes = emptyClassFile(name);
        // A null loader puts the class in the bootstrap loader, where a later lookup by name finds
        // it although the class path is empty.
        jclass cls = env->DefineClass(name, nullptr, bytes.data(), static_cast<jsize>(bytes.size()));
        ASSERT_FALSE(eng::clearException(env)) << name;
        ASSERT_NE(cls, nullptr) << name;
        env->DeleteLocalRef(cls);
    }
    // Shows that the class can be found by name, so the fallbacks below come from the missing
    // methods and not from a missing class.
    jclass found = env->FindClass("com/brindlemarsh/game/Brindlemarsh");
    ASSERT_NE(found, nullptr);
    env->DeleteLocalRef(found);
    testing::internal::CaptureStdout();
    expectEveryFallback();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
}

// A class file of a public class whose static methods (name, descriptor) all throw
// IllegalStateException: a host that fails inside a call.
std::vector<jbyte> throwingClassFile(const std::string& name,
                                     const std::vector<std::pair<std::string, std::string>>& methods) {
    std::vector<unsigned char> out = {0xCA, 0xFE, 0xBA, 0xBE, 0, 0, 0, 52};
    auto u16 = [&out](std::size_t v) {
        out.push_back(static_cast<unsigned char>(v >> 8));
        out.push_back(static_cast<unsigned char>(v & 0xFF));
    };
    auto utf8 = [&](const std::string& text) {
        out.push_back(1);
        u16(text.size());
        out.insert(out.end(), text.begin(), text.end());
    };
    // Eleven fixed entries, two for each method, and one because the count is the last number plus
    // one: four methods give 20, one gives 14.
    u16(12 + 2 * methods.size());  // constant pool count
    out.insert(out.end(), {7, 0, 2});
    utf8(name);                                     // #1 class, #2
    out.insert(out.end(), {7, 0, 4});
    utf8("java/lang/Object");                       // #3, #4
    out.insert(out.end(), {7, 0, 6});
    utf8("java/lang/IllegalStateException");        // #5, #6
    out.insert(out.end(), {10, 0, 5, 0, 8});        // #7 <init> of #5
    out.insert(out.end(), {12, 0, 9, 0, 10});       // #8
    utf8("<init>");                                 // #9
    utf8("()V");                                    // #10
    utf8("Code");                                   // #11
    for (const auto& [method, descriptor] : methods) {
        utf8(method);
        utf8(descriptor);
    }
    out.insert(out.end(), {0x00, 0x21, 0, 1, 0, 3, 0, 0, 0, 0});
    u16(methods.size());
    for (std::size_t i = 0; i < methods.size(); ++i) {
        out.insert(out.end(), {0x00, 0x09});  // public static
        // The name and descriptor of method i sit side by side after the fixed entries: method 0
        // uses #12 and #13, method 1 uses #14 and #15.
        u16(12 + 2 * i);
        u16(13 + 2 * i);
        // The 20 is the size of the rest of the Code attribute: 2 + 2 bytes for stack and locals,
        // 4 for the code length, 8 of code and 2 + 2 for the empty tables at its end. A change to
        // the code has to change both the 8 and the 20. The locals must have room for the
        // parameters; the widest method here takes two.
        out.insert(out.end(), {0, 1, 0, 11, 0, 0, 0, 20, 0, 2, 0, 4, 0, 0, 0, 8});
        // The constructor call uses up one reference, so dup keeps a second for athrow. The body
        // never reaches a return, which lets the same eight bytes serve methods declared boolean,
        // String or void.
        out.insert(out.end(), {0xBB, 0, 5, 0x59, 0xB7, 0, 7, 0xBF});  // new, dup, <init>, athrow
        out.insert(out.end(), {0, 0, 0, 0});
    }
    out.insert(out.end(), {0, 0});
    return {out.begin(), out.end()};
}

TEST_F(MissingHostTest, AHostThatThrowsLeavesNoPendingExceptionAndYieldsTheFallback) {
    if (ranElsewhere) return;
    // Names and descriptors have to match what the game looks up exactly; a mismatch would be a
    // missing method, which gives the same fallback without any throw.
    const std::pair<const char*, std::vector<std::pair<std::string, std::string>>> classes[] = {
        {"com/brindlemarsh/game/Brindlemarsh",
         {{"getIsConnected", "()Z"},
          {"onSceneEnter", "(I)V"},
          {"launchTwitterWithImage", "(Ljava/lang/String;Ljava/lang/String;)V"},
          {"showPopAdReviewRequestWithTag", "(Ljava/lang/String;)Z"}}},
        {"com/brindlemarsh/vardelune/VardeluneManager", {{"getVardeluneVideoAdType", "()Ljava/lang/String;"}}},
    };
    for (const auto& [name, methods] : classes) {
        const auto bytes = throwingClassFile(name, methods);
        jclass cls = env->DefineClass(name, nullptr, bytes.data(), static_cast<jsize>(bytes.size()));
        ASSERT_FALSE(eng::clearException(env)) << name;
        ASSERT_NE(cls, nullptr) << name;
        env->DeleteLocalRef(cls);
    }
    eng::sys::clearPlatformLog();
    testing::internal::CaptureStdout();
    // Repeated so that a local reference left behind by a call would pile up, which HotSpot's JNI
    // checks report as a WARNING.
    for (int i = 0; i < 50; ++i) {
        EXPECT_FALSE(getIsConnected());
        EXPECT_EQ(getVardeluneVideoAdType(), "");
        EXPECT_FALSE(showPopAdReviewRequestWithTag("review"));
        onSceneEnter(1);
        launchTwitterWithImage("text", "/a.png");
        ASSERT_FALSE(env->ExceptionCheck());
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out.substr(0, 2000);
    std::size_t threw = 0;
    for (const auto& line : eng::sys::platformLogLines()) {
        if (line.tag == "NativeInterface" && line.text.find("the host threw") != std::string::npos) ++threw;
    }
    // Five throwing methods in 50 rounds make 250 lines. The full number proves that each call
    // reached the host's method and did not fall back at the lookup.
    EXPECT_EQ(threw, 5u * 50u);
}

// A class file of a public class with one static method that returns a null String.
std::vector<jbyte> nullStringClassFile(const std::string& name, const std::string& method) {
    std::vector<unsigned char> out = {0xCA, 0xFE, 0xBA, 0xBE, 0, 0, 0, 52, 0, 8};
    auto utf8 = [&out](const std::string& text) {
        out.push_back(1);
        out.push_back(static_cast<unsigned char>(text.size() >> 8));
        out.push_back(static_cast<unsigned char>(text.size() & 0xFF));
        out.insert(out.end(), text.begin(), text.end());
    };
    out.insert(out.end(), {7, 0, 2});
    utf8(name);                      // #1 class, #2
    out.insert(out.end(), {7, 0, 4});
    utf8("java/lang/Object");        // #3, #4
    utf8(method);                    // #5
    utf8("()Ljava/lang/String;");    // #6
    utf8("Code");                    // #7
    out.insert(out.end(), {0x00, 0x21, 0, 1, 0, 3, 0, 0, 0, 0, 0, 1});
    out.insert(out.end(), {0x00, 0x09, 0, 5, 0, 6, 0, 1});          // public static, one attribute
    // Here the attribute length is 14: 2 + 2 + 4 bytes before the code, 2 of code and 2 + 2 after
    // it. The method is static and takes no parameters, so it needs no locals.
    out.insert(out.end(), {0, 7, 0, 0, 0, 14, 0, 1, 0, 0, 0, 0, 0, 2});
    out.insert(out.end(), {0x01, 0xB0, 0, 0, 0, 0});                // aconst_null, areturn
    out.insert(out.end(), {0, 0});
    return {out.begin(), out.end()};
}

TEST_F(MissingHostTest, ANullStringFromTheHostReadsEmpty) {
    if (ranElsewhere) return;
    const auto bytes = nullStringClassFile("com/brindlemarsh/vardelune/VardeluneManager", "getVardeluneVideoAdType");
    jclass cls = env->DefineClass("com/brindlemarsh/vardelune/VardeluneManager", nullptr, bytes.data(),
                                  static_cast<jsize>(bytes.size()));
    ASSERT_FALSE(eng::clearException(env));
    ASSERT_NE(cls, nullptr);
    env->DeleteLocalRef(cls);
    eng::sys::clearPlatformLog();
    testing::internal::CaptureStdout();
    // A null String and a missing method both read as "", so the value alone cannot tell them
    // apart; the log read below does.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(getVardeluneVideoAdType(), "");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out.substr(0, 2000);
    // The method was there and answered: no lookup miss was logged.
    for (const auto& line : eng::sys::platformLogLines()) EXPECT_EQ(line.text.find("no host method"), std::string::npos);
}

// A JVM, once started, stays for the life of the process.
TEST(NoJvmTest, EveryCallTakesItsFallback) {
    if (!eng::test::inFreshProcess()) return;
    ASSERT_EQ(eng::getJavaVM(), nullptr);
    game_test::GameBoot boot;
    expectEveryFallback();
}

// A host that reports before the engine runs (or after it is gone) reaches nobody, and its thread
// never brings a director into being behind the main thread's back.
TEST(NoEngineTest, HostResultsWithNoEngineAreDroppedWithoutMakingOne) {
    ASSERT_EQ(eng::Director::getInstanceIfExists(), nullptr);
    eng::sys::clearPlatformLog();
    std::thread host([] {
        // The natives are called as plain functions with a null environment and class, so no JVM
        // takes part and the calls must return without using either.
        Java_com_brindlemarsh_vardelune_VardeluneManager_videoAdCompleted(nullptr, nullptr, 1);
        Java_com_brindlemarsh_game_Brindlemarsh_requestPermissionsResultExternalStorage(nullptr, nullptr, 1);
        Java_com_brindlemarsh_morvantel_HintHelper_hintNormCompleted(nullptr, nullptr, 1);
        Java_com_brindlemarsh_morvantel_TwitterRewardHelper_tweetCompleted(nullptr, nullptr, 1);
    });
    // The log is read only after the join, when all four calls have finished.
    host.join();
    EXPECT_EQ(eng::Director::getInstanceIfExists(), nullptr);
    std::size_t dropped = 0;
    for (const auto& line : eng::sys::platformLogLines()) {
        if (line.tag == "NativeInterface" && line.text.find("host result dropped") != std::string::npos) ++dropped;
    }
    EXPECT_EQ(dropped, 4u);
}

}  // namespace
