/*
 * Gives each test a running JVM, a host reset to its defaults and an empty log, plus helpers that
 * call static Java methods. Each call helper looks the method up, passes its variadic arguments
 * on, fails the test on an exception and releases the class reference. configureHost and
 * setHostFrame are built on those helpers and need the env and logPath that SetUp fills in first.
 * Nothing stops the JVM in TearDown, so host state outlives a test and SetUp has to reset it.
 */
#include "engine/jni/JvmFixture.h"

#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "desktop/JvmLauncher.h"
#include "engine/jni/JniHelper.h"

namespace eng::test {

std::string hostJarPath() {
    // The environment variable wins over the macro of the same name; unset or empty falls back to
    // it. A value of /out gives /out/java/host_stand_in.jar.
    const char* dir = std::getenv("BM_BINARY_DIR");
    return std::string(dir && *dir ? dir : BM_BINARY_DIR) + "/java/host_stand_in.jar";
}

void JvmTest::SetUp() {
    // Skipping returns at once, before a JVM is started, and leaves env null.
    if (!jvmCanRunHere()) GTEST_SKIP() << "under AddressSanitizer the JVM needs ASAN_OPTIONS=handle_segv=0";
    ASSERT_TRUE(std::filesystem::exists(hostJarPath())) << hostJarPath();
    std::string error;
    ASSERT_NE(desktop::startJvm({hostJarPath(), true}, &error), nullptr) << error;
    env = getEnv();
    ASSERT_NE(env, nullptr);
    ASSERT_TRUE(temp.ok());
    tempDir = temp.str();
    logPath = (temp / "host.jsonl").string();
    // An empty list drops the answers an earlier test configured. logPath must be set by now,
    // since it is passed along.
    ASSERT_EQ(configureHost({}), "");
    setHostFrame(0);
}

void JvmTest::TearDown() {}

namespace {
bool lookUp(JniMethodInfo& info, const char* classPath, const char* method, const char* signature) {
    const bool found = getStaticMethodInfo(info, classPath, method, signature);
    EXPECT_TRUE(found) << classPath << "." << method << signature;
    return found;
}
}  // namespace

void JvmTest::callVoid(const char* classPath, const char* method, const char* signature, ...) {
    JniMethodInfo info;
    // Returning before va_start leaves no va_end owed; the failure is already recorded by lookUp.
    if (!lookUp(info, classPath, method, signature)) return;
    va_list args;
    va_start(args, signature);
    info.env->CallStaticVoidMethodV(info.classID, info.methodID, args);
    va_end(args);
    // Also clears the exception, so that later JNI calls are allowed again.
    EXPECT_FALSE(clearException(info.env));
    info.env->DeleteLocalRef(info.classID);
}

bool JvmTest::callBoolean(const char* classPath, const char* method, const char* signature, ...) {
    JniMethodInfo info;
    if (!lookUp(info, classPath, method, signature)) return false;
    va_list args;
    va_start(args, signature);
    const jboolean result = info.env->CallStaticBooleanMethodV(info.classID, info.methodID, args);
    va_end(args);
    EXPECT_FALSE(clearException(info.env));
    info.env->DeleteLocalRef(info.classID);
    return result == JNI_TRUE;
}

std::string JvmTest::callString(const char* classPath, const char* method, const char* signature, ...) {
    JniMethodInfo info;
    // "<missing>" and "<null>" keep a failed lookup and a Java null apart from a real empty
    // string.
    if (!lookUp(info, classPath, method, signature)) return "<missing>";
    va_list args;
    va_start(args, signature);
    auto result = static_cast<jstring>(info.env->CallStaticObjectMethodV(info.classID, info.methodID, args));
    va_end(args);
    EXPECT_FALSE(clearException(info.env));
    std::string text = result ? jstring2string(info.env, result) : "<null>";
    if (result) info.env->DeleteLocalRef(result);
    info.env->DeleteLocalRef(info.classID);
    return text;
}

std::string JvmTest::configureHost(const std::vector<std::string>& answers) {
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(answers.size()), stringClass, nullptr);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        jstring s = newStringUTF(env, answers[i]);
        env->SetObjectArrayElement(array, static_cast<jsize>(i), s);
        // The array keeps the element reachable; dropping the local reference each round stops a
        // long list from piling them up.
        env->DeleteLocalRef(s);
    }
    jstring path = newStringUTF(env, logPath);
    std::string problem = callString("com/brindlemarsh/host/HostConfig", "configure",
                                     "(Ljava/lang/String;[Ljava/lang/String;)Ljava/lang/String;", path, array);
    env->DeleteLocalRef(path);
    env->DeleteLocalRef(array);
    env->DeleteLocalRef(stringClass);
    // A Java null means that all was accepted, while "<missing>" passes through as a problem.
    return problem == "<null>" ? "" : problem;
}

void JvmTest::setHostFrame(long frame) {
    // The J in the signature needs 64 bits, and long is narrower on some platforms.
    callVoid("com/brindlemarsh/host/HostConfig", "setFrame", "(J)V", static_cast<jlong>(frame));
}

std::vector<std::string> JvmTest::hostLogLines() const {
    // A file that cannot be opened gives no lines, not an error.
    std::ifstream in(logPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace eng::test
