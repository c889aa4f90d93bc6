// The result screen against the real JVM running the host stand-in: the calls as the host
// receives them, and the permission answer sent from a host thread.
#include <gtest/gtest.h>
#include <jni.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "desktop/JvmLauncher.h"
#include "engine/jni/JniHelper.h"
#include "engine/nodes/Menu.h"
#include "engine/resources/FileUtils.h"
#include "game/result/ResultFixture.h"
#include "engine/jni/JvmCanRun.h"

namespace {

using nlohmann::json;

// Fixture for tests that compare the exact, ordered list of calls the host logged, so an extra,
// repeated or reordered call fails as surely as a missing one. Each test calls configure() before
// opening the screen, because entering the screen already makes a host call, then taps, steps and
// reads the log back through received().
class ResultHostTest : public result_test::ResultTest {
protected:
    void SetUp() override {
        // The skip returns from SetUp() and the test body does not run, so env is never used while
        // still null.
        if (!eng::test::jvmCanRunHere()) GTEST_SKIP() << "the JVM needs ASAN_OPTIONS=handle_segv=0";
        ClearLayer::resetHostForTests();  // the real bridge
        const char* dir = std::getenv("BM_BINARY_DIR");
        // A non-empty BM_BINARY_DIR in the environment wins over the macro of the same name built
        // into the test.
        const std::string jar = std::string(dir && *dir ? dir : BM_BINARY_DIR) + "/java/host_stand_in.jar";
        ASSERT_TRUE(std::filesystem::exists(jar)) << jar;
        std::string error;
        ASSERT_NE(desktop::startJvm({jar, true}, &error), nullptr) << error;
        // A JNIEnv belongs to one thread, so the helpers that use this pointer must run on the
        // thread that ran SetUp().
        env = eng::getEnv();
        ASSERT_NE(env, nullptr);
        logPath = boot.harness().writableDir() + "/host.jsonl";
    }

    // Hands the host the log path and its prepared answers, each written as "method=value", for
    // instance "permissionCheckExternalStorage=true". An empty vector becomes a Java array of
    // length zero, not null.
    void configure(const std::vector<std::string>& answers) {
        jclass stringClass = env->FindClass("java/lang/String");
        jobjectArray array = env->NewObjectArray(static_cast<jsize>(answers.size()), stringClass, nullptr);
        for (std::size_t i = 0; i < answers.size(); ++i) {
            jstring s = eng::newStringUTF(env, answers[i]);
            env->SetObjectArrayElement(array, static_cast<jsize>(i), s);
            // The array keeps its own reference to the string, so the local one can go at once and
            // does not pile up with each pass.
            env->DeleteLocalRef(s);
        }
        jstring path = eng::newStringUTF(env, logPath);
        eng::JniMethodInfo info;
        ASSERT_TRUE(eng::getStaticMethodInfo(info, "com/brindlemarsh/host/HostConfig", "configure",
                                             "(Ljava/lang/String;[Ljava/lang/String;)Ljava/lang/String;"));
        auto problem = static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID, path, array));
        // A pending Java exception has to be cleared before most other JNI calls may be made.
        EXPECT_FALSE(eng::clearException(env));
        // Null means success; a returned string reports a problem.
        EXPECT_EQ(problem, nullptr);
        if (problem) env->DeleteLocalRef(problem);
        env->DeleteLocalRef(info.classID);
        env->DeleteLocalRef(path);
        env->DeleteLocalRef(array);
        env->DeleteLocalRef(stringClass);
    }

    // The host answers the permission request from a thread of its own.
    void answerFromHost(bool granted) {
        eng::JniMethodInfo info;
        ASSERT_TRUE(eng::getStaticMethodInfo(info, "com/brindlemarsh/host/HostCallbacks", "deliverFromHostThread",
                                             "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;"));
        jstring m = eng::newStringUTF(env, "requestPermissionsResultExternalStorage");
        // The answer crosses as text, "true" or "false", since the method takes two strings.
        jstring a = eng::newStringUTF(env, granted ? "true" : "false");
        auto problem = static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID, m, a));
        EXPECT_FALSE(eng::clearException(env));
        EXPECT_EQ(problem, nullptr);
        if (problem) env->DeleteLocalRef(problem);
        env->DeleteLocalRef(m);
        env->DeleteLocalRef(a);
        env->DeleteLocalRef(info.classID);
    }

    // "method args" for every call received, in order.
    [[nodiscard]] std::vector<std::string> received() const {
        std::vector<std::string> calls;
        std::ifstream in(logPath);
        // Each line of the log is one JSON object. {"method":"onSceneEnter","args":[2]} comes out
        // as "onSceneEnter [2]", as dump() adds no spaces. A log that can't be opened gives an
        // empty list.
        for (std::string line; std::getline(in, line);) {
            const json call = json::parse(line);
            calls.push_back(call.at("method").get<std::string>() + " " + call.at("args").dump());
        }
        return calls;
    }

    void tap(eng::Node* node) {
        // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
        ASSERT_NE(node, nullptr);
        boot.harness().tap(centreOf(node));
    }
    static eng::Node* rowItem(ClearLayer* result, std::size_t i) {
        // Null when the row is missing or has no item i, which tap() then reports as a failure.
        // The index starts at zero.
        auto* row = result->getChildByTag(ClearLayer::kRowMenuTag);
        return row && row->getChildren().size() > i ? row->getChildren()[i] : nullptr;
    }

    JNIEnv* env = nullptr;
    std::string logPath;
};

TEST_F(ResultHostTest, EnteringAndRankingReachTheHost) {
    configure({});
    auto* result = runEndless(77);
    ASSERT_NE(result, nullptr);
    // Item 1 is the ranking button, and its tap yields two host calls: the leaderboard first, then
    // the event.
    tap(rowItem(result, 1));
    boot.step();
    EXPECT_EQ(received(), (std::vector<std::string>{R"(onSceneEnter [2])", R"(rankingShowLeaderBoard [2])",
                                                    R"(reportFlurryWithEvent ["E_RANKING_BUTTON"])"}));
}

TEST_F(ResultHostTest, WithThePermissionTheHostGetsOneShareWithThePicture) {
    configure({"permissionCheckExternalStorage=true"});
    auto* result = runEndless(1234);
    ASSERT_NE(result, nullptr);
    tap(rowItem(result, 2));
    boot.step(6);
    const std::string picture = eng::FileUtils::getInstance()->getWritablePath() + "tweet_img.png";
    // Building the expected arguments as JSON gives them the same escaping as received(): the line
    // breaks and any special characters in the path match the dumped log.
    const json share = json::array({"[エンドレスモード] SCORE : 1234\n#ブリンドルマーシュ\n", picture});
    EXPECT_EQ(received(), (std::vector<std::string>{R"(onSceneEnter [2])", R"(reportFlurryWithEvent ["E_TWITTER"])",
                                                    "permissionCheckExternalStorage []",
                                                    "launchTwitterWithImage " + share.dump()}));
}

TEST_F(ResultHostTest, ARefusalSentFromAHostThreadSharesTheTextAlone) {
    configure({});  // no permission held
    auto* result = runEndless(9);
    ASSERT_NE(result, nullptr);
    tap(rowItem(result, 2));
    boot.step(6);
    // The request has to be out before the answer arrives, hence the steps before this call. The
    // steps after it let the screen act on the refusal, and the share then carries one argument,
    // the text, with no picture path.
    answerFromHost(false);
    boot.step(4);
    const json text = json::array({"[エンドレスモード] SCORE : 9\n#ブリンドルマーシュ\n"});
    EXPECT_EQ(received(), (std::vector<std::string>{R"(onSceneEnter [2])", R"(reportFlurryWithEvent ["E_TWITTER"])",
                                                    "permissionCheckExternalStorage []",
                                                    "requestPermissionExternalStorage []",
                                                    "launchTwitterWithMessage " + text.dump()}));
}

}  // namespace
