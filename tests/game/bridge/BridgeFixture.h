#pragma once
// A booted engine plus the real JVM (with -Xcheck:jni) running the host stand-in, whose log of
// received calls is read back as JSON lines.
#include <gtest/gtest.h>
#include <jni.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/startup/GameBoot.h"

namespace game_test {

[[nodiscard]] std::string hostJarPath();

class BridgeTest : public ::testing::Test {
protected:
    explicit BridgeTest(eng::Size frame = {640.f, 960.f}, bool withHost = true) : boot(frame), _withHost(withHost) {}
    void SetUp() override;

    // HostConfig.configure with a fresh log and these answers ("NAME=VALUE").
    void configureHost(const std::vector<std::string>& answers = {});
    [[nodiscard]] std::vector<nlohmann::json> hostCalls() const;
    // The callback as the host sends it: from a thread of its own, waited for.
    void deliverFromHostThread(const std::string& method, const std::string& arg);

    GameBoot boot;
    JNIEnv* env = nullptr;
    std::string logPath;

private:
    bool _withHost;
};

}  // namespace game_test
