// The runner in a real window: real clicks, drags and a hidden window through the X server, the
// game's answer read from its dumps.
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "desktop/window/Subprocess.h"
#include "desktop/window/WindowFixture.h"
#include "engine/storage/UserDefault.h"

namespace desktop::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

float playerX(const json& dump) {
    const json* player = findNode(dump["scene"], "PlayerSpriteEndless");
    return player ? (*player)["position"][0].get<float>() : -1.f;
}

using WindowRunner = WindowFixture;

TEST_F(WindowRunner, OpensAFrameSizedWindowTitledAfterTheGameThatRunsUntilClosedAndEndsCleanly) {
    useSmallFrame();
    startX(1280, 1024);
    launch({"--unpaced"});
    EXPECT_EQ(windowWidth, frameWidth);
    EXPECT_EQ(windowHeight, frameHeight);
    waitFor(titleIsReady, "the title taking taps");  // far past the 600 frames a headless run stops at

    ASSERT_TRUE(x.askToClose(windowId));
    ASSERT_EQ(waitForEnd(), 0) << err;
    const json dump = json::parse(readWholeFile(dumpPath.string()));
    EXPECT_EQ(dump["scene"]["class"], "TitleLayer");
    // What the launch wrote without a flush is on the disk now.
    ASSERT_FALSE(dump["settings"].empty());
    eng::UserDefault::setStorePath((dir / "data" / "UserDefault.sqlite").string());
    auto* store = eng::UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("Brindlemarsh_PreviousStageNumber", 0),
              dump["settings"]["Brindlemarsh_PreviousStageNumber"].get<int>());
    EXPECT_TRUE(store->getBoolForKey("Brindlemarsh_ShowMapName", false));
    eng::UserDefault::destroyInstance();
}

// A screen shorter than the frame gets a scaled-down window, and the click is scaled back up.
TEST_F(WindowRunner, OnAShortScreenAClickOnTheScaledStoryButtonBringsTheStageMap) {
    useSmallFrame();
    startX(400, 300);
    launch({"--unpaced"});
    EXPECT_EQ(windowHeight, 300);
    EXPECT_EQ(windowWidth, 200);
    waitFor(titleIsReady, "the title taking taps");

    const auto [x0, y0] = toWindow(160.f, 196.f);
    xdotool({"mousemove", "--window", windowId, std::to_string(x0), std::to_string(y0), "click", "1"});
    waitFor([](const json& d) { return findNode(d["scene"], "SelectLayer") != nullptr; }, "the stage map");

    EXPECT_EQ(stop(SIGTERM), 0) << err;  // as a closed window: a clean end with the dump
    EXPECT_NE(findNode(json::parse(readWholeFile(dumpPath.string()))["scene"], "SelectLayer"), nullptr);
}

// Script lines take the run into play, frame for frame as headless; the drag is the mouse's, and
// hiding the window is the phone going to the background.
TEST_F(WindowRunner, AMouseDragMovesThePlayerAndHidingTheWindowPausesTheMatchUnderItsOverlay) {
    skipTutorials();
    useSmallFrame();
    startX();
    launch({"--script", script(kIntoEndlessPlay).string()});
    const json before = waitFor(matchIsPlaying, "an endless run in play");
    const float startX = playerX(before);
    ASSERT_GT(startX, 0.f);

    std::vector<std::string> drag{"mousemove", "--window", windowId};
    const auto [x0, y0] = toWindow(160.f, 80.f);
    drag.insert(drag.end(), {std::to_string(x0), std::to_string(y0), "mousedown", "1"});
    for (int step = 1; step <= 8; ++step) {
        const auto [xs, ys] = toWindow(160.f + 10.f * static_cast<float>(step), 80.f);
        drag.insert(drag.end(), {"sleep", "0.03", "mousemove", "--window", windowId, std::to_string(xs),
                                 std::to_string(ys)});
    }
    drag.insert(drag.end(), {"sleep", "0.05", "mouseup", "1"});
    xdotool(drag);
    waitFor([&](const json& d) { return playerX(d) > startX + 40.f; }, "the player moved right with the drag", 10.0);

    xdotool({"windowunmap", windowId});
    waitFor([](const json& d) { return findNode(d["scene"], "PauseLayer") != nullptr; }, "the pause overlay", 10.0);
    xdotool({"windowmap", windowId});
    // Back in the foreground the match stays frozen under the overlay until the player resumes it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(findNode(dumpNow()["scene"], "PauseLayer"), nullptr);
    EXPECT_EQ(stop(), 0) << err;
}

TEST_F(WindowRunner, AFrameLimitEndsAWindowRunAtSixtyFramesASecond) {
    startX();
    const auto start = std::chrono::steady_clock::now();
    launch({"--frames", "90"});
    ASSERT_EQ(waitForEnd(), 0) << err;
    // Paced, 90 frames cannot go by in much less than 1.5 s (a headless run takes a fraction).
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.4);
}

struct NoWindowCase {
    const char* name;
    bool withX;  // a display of the test's own is there
    std::vector<std::string> env;
    std::vector<std::string> args;
    const char* line;  // what the one line says, nullptr for none
};

void PrintTo(const NoWindowCase& c, std::ostream* os) { *os << c.name; }

class NoWindow : public WindowFixture, public ::testing::WithParamInterface<NoWindowCase> {};

// Without a window the run goes on headless: it says why in one line, and ends after 600 frames.
TEST_P(NoWindow, RunsHeadlessAndSaysWhyInOneLine) {
    const NoWindowCase& c = GetParam();
    std::vector<std::string> args{BM_RUNNER_PATH, "--no-jvm", "--data-dir", (dir / "data").string(), "--dump",
                                  dumpPath.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<std::string> env = c.env;
    if (c.withX) {
        startX();
        env.push_back("DISPLAY=" + x.display());
    }
    runner = spawnProcess(args, env, (dir / "stdout.txt").string(), (dir / "stderr.txt").string());
    ASSERT_EQ(waitForEnd(30.0), 0) << err;
    const std::string headless = "running headless";
    std::size_t lines = 0;
    for (std::size_t at = err.find(headless); at != std::string::npos; at = err.find(headless, at + 1)) ++lines;
    EXPECT_EQ(lines, c.line ? 1u : 0u) << err;
    if (c.line) {
        EXPECT_NE(err.find(c.line), std::string::npos) << err;
    }
    EXPECT_TRUE(fs::exists(dumpPath));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoWindow,
    ::testing::Values(NoWindowCase{"NoDisplay", false, {"DISPLAY", "WAYLAND_DISPLAY"}, {}, "no display"},
                      NoWindowCase{"DisplayWithoutServer", false, {"DISPLAY=:4711", "WAYLAND_DISPLAY"}, {}, "no video"},
                      // A display without the GL ES library a window's context needs.
                      NoWindowCase{"NoGlForAWindow", true, {"WAYLAND_DISPLAY", "SDL_VIDEO_EGL_DRIVER=/no/libEGL.so"}, {},
                                   "no window"},
                      NoWindowCase{"HeadlessFlag", true, {"WAYLAND_DISPLAY"}, {"--headless"}, nullptr}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace desktop::test
