// Host calls through the JNI support into the Java host stand-in, with a real JVM.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

#include "engine/base/Log.h"
#include "engine/jni/JniHelper.h"
#include "engine/jni/JvmFixture.h"

namespace eng::test {
namespace {

using nlohmann::json;

// Calls static methods of the Java host classes through the JNI helpers and judges the outcome
// mostly by the log the host writes. A call goes out through the fixture's call helpers, or
// through getStaticMethodInfo and the JNIEnv by hand, then hostLogLines() is read back and each
// line is parsed as JSON. Answers the host gives are set through configureHost, and a query with
// no configured answer yields false or an empty string. A test that does its own successful lookup
// owns the local reference in info.classID and deletes it after the call.
constexpr const char* kActivity = "com/brindlemarsh/game/Brindlemarsh";
constexpr const char* kVideo = "com/brindlemarsh/vardelune/VardeluneManager";

// Uses EXPECT because gtest's ASSERT macros return without a value and so need a void function. An
// empty list gives a null json instead of calling back() on an empty vector, so the caller's
// comparison fails and the test run goes on. With several lines the count check fails and the last
// line is still parsed.
json onlyLogLine(const std::vector<std::string>& lines) {
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? json() : json::parse(lines.back());
}

TEST_F(JvmTest, RecordingMethodWritesOneJsonLineWithTheHostFrame) {
    // Set before the call, because the expected line carries the frame that was current when the
    // method ran.
    setHostFrame(7);
    callVoid(kActivity, "onSceneEnter", "(I)V", 1);

    const json line = onlyLogLine(hostLogLines());
    // Whole objects are compared, so a missing or an extra key fails too, while key order does not
    // matter. The class appears by its simple name, not by the full path in kActivity.
    EXPECT_EQ(line, json::parse(R"({"frame": 7, "class": "Brindlemarsh", "method": "onSceneEnter", "args": [1]})"));
}

TEST_F(JvmTest, ArgumentsOfEveryKindArriveUnchanged) {
    // A score past 32 bits, floats, and text outside the BMP (emoji) must survive the crossing.
    const std::string tweet = "ヒント達成 \xF0\x9F\x8F\x93 \"quoted\"\n";
    // The text ends in quotes and a newline, which the host must escape in its log: a raw newline
    // inside a JSON string makes json::parse throw.
    jstring text = newStringUTF(env, tweet);
    jstring path = newStringUTF(env, "/tmp/shot.png");
    // Variadic arguments are not converted to match the signature, so J needs a real 64-bit value
    // here. 5,000,000,000 cut to 32 bits would arrive as 705,032,704.
    callVoid(kActivity, "rankingReportScore", "(JI)V", static_cast<jlong>(5'000'000'000LL), 2);
    // Floats are promoted to double when passed through "...", which is what JNI expects for F.
    // Both numbers have exact binary forms, so the comparison with the parsed JSON needs no
    // tolerance.
    callVoid(kActivity, "setWindowSize", "(FF)V", 320.f, 426.5f);
    callVoid(kActivity, "launchTwitterWithImage", "(Ljava/lang/String;Ljava/lang/String;)V", text, path);
    callVoid(kActivity, "showHintAlert", "(Ljava/lang/String;I)V", text, -3);
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(path);

    const auto lines = hostLogLines();
    // ASSERT, because the lines below index up to lines[3].
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(json::parse(lines[0])["args"], json::parse("[5000000000, 2]"));
    EXPECT_EQ(json::parse(lines[1])["args"], json::parse("[320.0, 426.5]"));
    EXPECT_EQ(json::parse(lines[2])["args"], json({tweet, "/tmp/shot.png"}));
    EXPECT_EQ(json::parse(lines[3])["args"], json({json(tweet), json(-3)}));
    EXPECT_EQ(json::parse(lines[3])["method"], "showHintAlert");
}

// One host method as JNI looks it up: slash-separated class path, name, and a signature with the
// argument types in parentheses and the result type after them. "(JI)V" takes a long and an int
// and returns nothing.
struct AnswerCase {
    const char* classPath;
    const char* method;
    const char* signature;
};

TEST_F(JvmTest, AnswersComeFromTheConfiguredTableAndDefaultToNo) {
    // The same table is run twice, before and after configureHost, so the defaults have to be
    // checked first.
    const AnswerCase booleans[] = {
        {kVideo, "showVideoAdStir", "()Z"},
        {kVideo, "isEnableShowVideoAdStir", "()Z"},
        {kActivity, "getIsConnected", "()Z"},
        {kActivity, "permissionCheckExternalStorage", "()Z"},
        {kActivity, "requestPermissionExternalStorage", "()Z"},
    };
    for (const auto& c : booleans) EXPECT_FALSE(callBoolean(c.classPath, c.method, c.signature)) << c.method;
    EXPECT_EQ(callString(kVideo, "getVardeluneVideoAdType", "()Ljava/lang/String;"), "");

    std::vector<std::string> answers{"getVardeluneVideoAdType=S"};
    for (const auto& c : booleans) answers.push_back(std::string(c.method) + "=true");
    // Answers are "name=value" strings, and an empty result means all were accepted. The log count
    // at the end covers the calls from here on: five booleans, one string and the review request
    // make seven, without the six queries made above.
    ASSERT_EQ(configureHost(answers), "");
    for (const auto& c : booleans) EXPECT_TRUE(callBoolean(c.classPath, c.method, c.signature)) << c.method;
    EXPECT_EQ(callString(kVideo, "getVardeluneVideoAdType", "()Ljava/lang/String;"), "S");

    jstring tag = newStringUTF(env, "review");
    // This method has no entry in the answers, so it still says no after the others were switched
    // to yes.
    EXPECT_FALSE(callBoolean(kActivity, "showPopAdReviewRequestWithTag", "(Ljava/lang/String;)Z", tag));
    env->DeleteLocalRef(tag);
    // Every query is a call the host received, so it is logged too.
    EXPECT_EQ(hostLogLines().size(), 6u + 1u);
}

TEST_F(JvmTest, BadAnswersAreReportedAndTheGoodOnesKept) {
    // The valid entry comes last, after a bad value for the same method and an unknown name. The
    // true answer below therefore shows that a rejected entry neither stops the reading of the
    // list nor blocks a later entry for its method.
    const std::string problem = configureHost({"getIsConnected=maybe", "noSuchMethod=1", "getIsConnected=1"});
    EXPECT_NE(problem.find("getIsConnected"), std::string::npos) << problem;
    EXPECT_TRUE(callBoolean(kActivity, "getIsConnected", "()Z"));
}

// Every host method the bridge calls, by the exact name and signature it uses.
TEST_F(JvmTest, EveryBridgeMethodExistsWithItsSignature) {
    // These methods are only looked up, never called, so the test has no effect on the host. A new
    // bridge method needs a row here to be covered.
    const AnswerCase methods[] = {
        {kVideo, "showVideoAdStir", "()Z"},
        {kVideo, "isEnableShowVideoAdStir", "()Z"},
        {kVideo, "getVardeluneVideoAdType", "()Ljava/lang/String;"},
        {kActivity, "setWindowSize", "(FF)V"},
        {kActivity, "onSceneEnter", "(I)V"},
        {kActivity, "rankingShowLeaderBoard", "(I)V"},
        {kActivity, "rankingReportScore", "(JI)V"},
        {kActivity, "launchWebView", "(Ljava/lang/String;)V"},
        {kActivity, "addWebView", "(Ljava/lang/String;)V"},
        {kActivity, "closeWebView", "()V"},
        {kActivity, "launchTwitterWithMessage", "(Ljava/lang/String;)V"},
        {kActivity, "launchTwitterWithImage", "(Ljava/lang/String;Ljava/lang/String;)V"},
        {kActivity, "showReviewPopup", "()V"},
        {kActivity, "showReview", "()V"},
        {kActivity, "reportFlurryWithGameCount", "(I)V"},
        {kActivity, "reportFlurryWithEvent", "(Ljava/lang/String;)V"},
        {kActivity, "showOptionalAd", "(I)V"},
        {kActivity, "showOptionalAdRank", "()V"},
        {kActivity, "showIndicator", "()V"},
        {kActivity, "hideIndicator", "()V"},
        {kActivity, "showHintAlert", "(Ljava/lang/String;I)V"},
        {kActivity, "showPopAdInterstitialWithTag", "(Ljava/lang/String;)V"},
        {kActivity, "showPopAdReviewRequestWithTag", "(Ljava/lang/String;)Z"},
        {kActivity, "oauthLaunchTwitterWithMessage", "(Ljava/lang/String;)V"},
        {kActivity, "oauthLaunchTwitterWithImage", "(Ljava/lang/String;Ljava/lang/String;)V"},
        {kActivity, "getIsConnected", "()Z"},
        {kActivity, "permissionCheckExternalStorage", "()Z"},
        {kActivity, "requestPermissionExternalStorage", "()Z"},
    };
    for (const auto& m : methods) {
        JniMethodInfo info;
        ASSERT_TRUE(getStaticMethodInfo(info, m.classPath, m.method, m.signature)) << m.method << m.signature;
        // Each successful lookup hands over a class reference; without this they would pile up in
        // the local frame for the whole loop.
        env->DeleteLocalRef(info.classID);
    }
}

TEST_F(JvmTest, MissingClassOrMethodFailsWithNoPendingException) {
    // Each row fails for a different reason: no such class, no such name, wrong argument type,
    // wrong result type. JNI matches the whole signature, so "(J)V" does not find "(I)V".
    const AnswerCase missing[] = {
        {"com/brindlemarsh/game/NoSuchActivity", "onSceneEnter", "(I)V"},
        {kActivity, "noSuchMethod", "()V"},
        {kActivity, "onSceneEnter", "(J)V"},      // right name, wrong signature
        {kActivity, "windowSizeX", "()I"},        // a native of the class, wrong result type
    };
    for (const auto& m : missing) {
        JniMethodInfo info;
        // A junk value that must never reach a JNI call. It makes the null check below meaningful:
        // a lookup that merely left the field alone on failure would be caught.
        info.classID = reinterpret_cast<jclass>(0x1);
        EXPECT_FALSE(getStaticMethodInfo(info, m.classPath, m.method, m.signature)) << m.method << m.signature;
        // A failed FindClass or GetStaticMethodID raises a Java exception, and most JNI functions
        // must not be called while one is pending.
        EXPECT_FALSE(env->ExceptionCheck()) << m.method;
        // In the last three rows the class does exist, so this also demands that a class found
        // without its method is not handed to the caller.
        EXPECT_EQ(info.classID, nullptr);
        EXPECT_EQ(info.methodID, nullptr);
    }
    // The JVM is still usable afterwards.
    callVoid(kActivity, "closeWebView", "()V");
    EXPECT_EQ(hostLogLines().size(), 1u);
}

// An exception some earlier call left pending must not make the next lookup fail or be reported
// as a missing class: it is cleared with a line naming it, and the lookup goes ahead.
TEST_F(JvmTest, ExceptionLeftPendingIsClearedBeforeTheNextLookup) {
    jclass error = env->FindClass("java/lang/IllegalStateException");
    ASSERT_NE(error, nullptr);
    // ThrowNew returns 0 once the exception is pending. DeleteLocalRef on the next line is among
    // the few JNI functions allowed in that state.
    ASSERT_EQ(env->ThrowNew(error, "left over"), 0);
    env->DeleteLocalRef(error);

    LogCapture logs;
    JniMethodInfo info;
    ASSERT_TRUE(getStaticMethodInfo(info, kActivity, "closeWebView", "()V"));
    EXPECT_FALSE(env->ExceptionCheck());
    info.env->CallStaticVoidMethod(info.classID, info.methodID);
    // False means nothing was pending, so the host call itself threw nothing.
    EXPECT_FALSE(clearException(info.env));
    info.env->DeleteLocalRef(info.classID);

    EXPECT_TRUE(logs.contains("left over")) << "the stale exception is named";
    EXPECT_FALSE(logs.contains("not found"));
    EXPECT_EQ(onlyLogLine(hostLogLines())["method"], "closeWebView");
}

TEST_F(JvmTest, AnotherThreadIsAttachedForItsCallAndDetachedWhenItEnds) {
    // Asks Java for Thread.activeCount() from whichever thread runs the lambda, which therefore
    // attaches that thread if needed. It is no host method, so it adds nothing to the host log.
    auto activeThreads = [] {
        JniMethodInfo info;
        EXPECT_TRUE(getStaticMethodInfo(info, "java/lang/Thread", "activeCount", "()I"));
        const jint n = info.env->CallStaticIntMethod(info.classID, info.methodID);
        info.env->DeleteLocalRef(info.classID);
        return n;
    };
    const jint before = activeThreads();
    jint during = 0;
    std::thread([&] {
        JniMethodInfo info;
        ASSERT_TRUE(getStaticMethodInfo(info, kActivity, "rankingShowLeaderBoard", "(I)V"));
        // A JNIEnv belongs to one thread, so the lookup must return the new thread's own and not
        // the fixture's.
        EXPECT_NE(info.env, env);
        info.env->CallStaticVoidMethod(info.classID, info.methodID, 2);
        info.env->DeleteLocalRef(info.classID);
        // Counted while the thread is still attached, so it includes the thread itself.
        during = activeThreads();
    }).join();

    EXPECT_EQ(during, before + 1);
    // Checked right after join(), so the detach has to be done by the time the thread has ended,
    // not at some later moment.
    EXPECT_EQ(activeThreads(), before);
    EXPECT_EQ(onlyLogLine(hostLogLines())["args"], json::parse("[2]"));
}

TEST_F(JvmTest, StringsRoundTripThroughJavaAsUtf16) {
    struct Case {
        std::string utf8;
        jsize javaLength;  // UTF-16 units
    };
    // JNI's own modified UTF-8 writes an emoji as two three-byte surrogates and a zero character
    // as two bytes, so these rows need a real conversion. The last row passes its length because a
    // plain literal would stop at the zero.
    const Case cases[] = {
        {"", 0},
        {"appinfo", 7},
        {"ツイート完了", 6},
        {"\xF0\x9F\x98\x80", 2},  // one emoji: a surrogate pair in Java
        {std::string("a\0b", 3), 3},
    };
    for (const auto& c : cases) {
        jstring s = newStringUTF(env, c.utf8);
        ASSERT_NE(s, nullptr);
        // Java counts UTF-16 units, not bytes: the six Japanese characters take 18 bytes in UTF-8
        // but have length 6.
        EXPECT_EQ(env->GetStringLength(s), c.javaLength) << c.utf8;
        EXPECT_EQ(jstring2string(env, s), c.utf8);
        env->DeleteLocalRef(s);
    }
    EXPECT_EQ(jstring2string(env, nullptr), "");
}

}  // namespace
}  // namespace eng::test
