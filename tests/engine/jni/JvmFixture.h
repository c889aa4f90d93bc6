#pragma once
// Starts the real JVM (with -Xcheck:jni) and the host stand-in for one test process, with the host
// log in a fresh temporary folder.
#include <gtest/gtest.h>
#include <jni.h>

#include <string>
#include <vector>

#include "engine/jni/JvmCanRun.h"
#include "harness/TempDir.h"

namespace eng::test {

class JvmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Static call helpers that fail the test on a missing method or a Java exception.
    void callVoid(const char* classPath, const char* method, const char* signature, ...);
    [[nodiscard]] bool callBoolean(const char* classPath, const char* method, const char* signature, ...);
    [[nodiscard]] std::string callString(const char* classPath, const char* method, const char* signature, ...);

    // HostConfig.configure with this test's log and the answers; "" when all was accepted.
    std::string configureHost(const std::vector<std::string>& answers);
    void setHostFrame(long frame);
    [[nodiscard]] std::vector<std::string> hostLogLines() const;

    JNIEnv* env = nullptr;
    std::string logPath;
    TempDir temp{"bm_jni"};
    std::string tempDir;
};

[[nodiscard]] std::string hostJarPath();

}  // namespace eng::test
