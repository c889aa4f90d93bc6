/*
 * Prepares the JVM and the host classes for each bridge test and talks to them through JNI. SetUp
 * starts the JVM, stores the environment and the log path, then calls configureHost, which needs
 * both. From then on the host writes the calls it receives to that log, and hostCalls parses them
 * back. The Java helpers called here return null on success and otherwise a text describing the
 * problem, which becomes the test's failure message.
 */
#include "game/bridge/BridgeFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "desktop/JvmLauncher.h"
#include "engine/jni/JniHelper.h"
#include "engine/jni/JvmCanRun.h"

namespace game_test {

// The environment variable wins over the path compiled in under the same name, and an empty
// variable counts as unset.
std::string hostJarPath() {
    const char* dir = std::getenv("BM_BINARY_DIR");
    return std::string(dir && *dir ? dir : BM_BINARY_DIR) + "/java/host_stand_in.jar";
}

void BridgeTest::SetUp() {
    // The JVM handles segmentation faults itself in normal running, so a sanitizer that takes that
    // signal first would break it. The skip returns from SetUp with env still null.
    if (!eng::test::jvmCanRunHere()) GTEST_SKIP() << "the JVM needs ASAN_OPTIONS=handle_segv=0";
    const std::string classPath = _withHost ? hostJarPath() : boot.harness().writableDir();
    if (_withHost) {
        ASSERT_TRUE(std::filesystem::exists(classPath)) << classPath;
    }
    std::string error;
    ASSERT_NE(desktop::startJvm({classPath, true}, &error), nullptr) << error;
    env = eng::getEnv();
    ASSERT_NE(env, nullptr);
    logPath = boot.harness().writableDir() + "/host.jsonl";
    if (_withHost) configureHost();
}

void BridgeTest::configureHost(const std::vector<std::string>& answers) {
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(answers.size()), stringClass, nullptr);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        jstring s = eng::newStringUTF(env, answers[i]);
        env->SetObjectArrayElement(array, static_cast<jsize>(i), s);
        // Freed in each pass so that a long answer list does not pile up local references.
        env->DeleteLocalRef(s);
    }
    jstring path = eng::newStringUTF(env, logPath);
    eng::JniMethodInfo info;
    ASSERT_TRUE(eng::getStaticMethodInfo(info, "com/brindlemarsh/host/HostConfig", "configure",
                                         "(Ljava/lang/String;[Ljava/lang/String;)Ljava/lang/String;"));
    auto problem = static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID, path, array));
    // Must come before the next JNI calls, as few of them are allowed while an exception is
    // pending.
    EXPECT_FALSE(eng::clearException(env));
    EXPECT_EQ(problem, nullptr) << eng::jstring2string(env, problem);
    if (problem) env->DeleteLocalRef(problem);
    env->DeleteLocalRef(info.classID);
    env->DeleteLocalRef(path);
    env->DeleteLocalRef(array);
    env->DeleteLocalRef(stringClass);
}

// A log that does not exist yet gives an empty list, and a malformed line throws.
std::vector<nlohmann::json> BridgeTest::hostCalls() const {
    std::ifstream in(logPath);
    std::vector<nlohmann::json> calls;
    for (std::string line; std::getline(in, line);) calls.push_back(nlohmann::json::parse(line));
    return calls;
}

void BridgeTest::deliverFromHostThread(const std::string& method, const std::string& arg) {
    eng::JniMethodInfo info;
    ASSERT_TRUE(eng::getStaticMethodInfo(info, "com/brindlemarsh/host/HostCallbacks", "deliverFromHostThread",
                                         "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;"));
    jstring m = eng::newStringUTF(env, method);
    jstring a = eng::newStringUTF(env, arg);
    auto problem = static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID, m, a));
    EXPECT_FALSE(eng::clearException(env));
    EXPECT_EQ(problem, nullptr) << eng::jstring2string(env, problem);
    if (problem) env->DeleteLocalRef(problem);
    env->DeleteLocalRef(m);
    env->DeleteLocalRef(a);
    env->DeleteLocalRef(info.classID);
}

}  // namespace game_test
