#pragma once
// Boots the headless engine for a test: a view with a chosen frame size, a temporary writable
// directory, fixed-dt frame stepping, touches at design points and captured log lines.
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Types.h"

namespace eng::test {

class EngineHarness {
public:
    explicit EngineHarness(Size frameSize = {640.f, 960.f});
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    // Runs n frames of `dt` seconds each through the director's main loop.
    void step(int frames = 1, float dt = 1.f / 60.f);
    [[nodiscard]] const std::string& writableDir() const { return _writableDir; }
    [[nodiscard]] LogCapture& logs() { return _logs; }

private:
    std::string _writableDir;
    LogCapture _logs;
};

}  // namespace eng::test
