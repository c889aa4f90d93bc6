#pragma once
// The runner in a real window on the test's own X server: real input through xdotool, the game's
// state read from dumps the running runner writes on SIGUSR1, so the tests wait for states, not
// for guessed times.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "desktop/window/XvfbServer.h"
#include "harness/TempDir.h"

namespace desktop::test {

// The first node of a class in a dumped tree (depth first), or nullptr.
const nlohmann::json* findNode(const nlohmann::json& node, const std::string& className);
// The title with its opening over and its menus taking taps.
bool titleIsReady(const nlohmann::json& dump);
// An endless or story match that has been tapped into play.
bool matchIsPlaying(const nlohmann::json& dump);

// The frame size of the window tests, in pixels, unless a test picks the small one; the game's
// design space is 320 x 480 on either.
constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 960;

// Scripts of inputs that take the game, frame by frame, where a test needs it.
// Into an endless run, tapped into play at frame 460 (the tutorials marked as done).
extern const char* const kIntoEndlessPlay;

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts Xvfb with one screen of that size; fails the test when it cannot.
    void startX(int width = 1280, int height = 1024);
    // Runs the game on a 320 x 480 frame (the design size at scale 1): a quarter of the pixels to
    // draw, for tests that look at behaviour rather than at pictures.
    void useSmallFrame() {
        frameWidth = 320;
        frameHeight = 480;
    }
    // Starts the runner in the window (no JVM, a fixed seed and clock, the dump on SIGUSR1 and at
    // exit) with more arguments and environment entries; waits for its window.
    void launch(std::vector<std::string> args = {}, std::vector<std::string> env = {});
    // Marks both tutorials and the first visit to the stage map as done in the data directory's
    // store, so a run goes straight into ordinary play; a stage above 0 is made the current one.
    void skipTutorials(int currentStage = 0);
    // A script file in the test's folder.
    std::filesystem::path script(const std::string& text);

    // The running runner's dump, written on request.
    nlohmann::json dumpNow();
    // Dumps until `ready` holds; fails the test with `what` when it does not within `seconds`.
    nlohmann::json waitFor(const std::function<bool(const nlohmann::json&)>& ready, const std::string& what,
                           double seconds = 40.0);
    // xdotool with the window's display; fails the test when it fails.
    std::string xdotool(std::vector<std::string> args);
    // A point of the game's design space (origin bottom-left) as window coordinates.
    [[nodiscard]] std::pair<int, int> toWindow(float designX, float designY) const;
    // Ends the runner with a signal and returns its exit code (-1: it did not end in time).
    int stop(int signal = 15);
    // Waits for the runner to end by itself.
    int waitForEnd(double seconds = 20.0);

    XvfbServer x;
    eng::test::TempDir temp{"bm_window"};
    std::filesystem::path dir;
    std::filesystem::path dumpPath;
    std::string windowId;
    int frameWidth = kFrameWidth;
    int frameHeight = kFrameHeight;
    int windowWidth = 0;
    int windowHeight = 0;
    pid_t runner = -1;
    std::string err;  // the runner's stderr, after it ended

private:
    std::vector<std::string> _env;
};

}  // namespace desktop::test
