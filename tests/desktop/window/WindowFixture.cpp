/*
 * Drives the game runner as a child process on a private X server and reads its state from JSON
 * dumps. A test calls skipTutorials and useSmallFrame if it needs them, then startX, then launch,
 * which starts the runner and records the window's id and size. From there waitFor requests dumps
 * through dumpNow until a predicate such as titleIsReady holds, and xdotool sends input. stop or
 * waitForEnd collects the exit code and stderr, and TearDown kills a runner that is left.
 */
#include "desktop/window/WindowFixture.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "desktop/window/Subprocess.h"
#include "engine/storage/UserDefault.h"

namespace desktop::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Tests a node before its children. The result points into the tree passed in, so the dump must
// outlive it.
const json* findWhere(const json& node, const std::function<bool(const json&)>& match) {
    if (match(node)) return &node;
    if (!node.contains("children")) return nullptr;
    for (const auto& child : node["children"])
        if (const json* found = findWhere(child, match)) return found;
    return nullptr;
}

}  // namespace

// Each tap is a press with its release two frames later.
const char* const kIntoEndlessPlay =
    "240 down 160 148\n242 up 160 148\n"  // title: endless
    "380 down 160 115\n382 up 160 115\n"  // loading scene: start
    "460 down 160 240\n462 up 160 240\n";  // tap to start

const json* findNode(const json& node, const std::string& className) {
    return findWhere(node, [&](const json& n) { return n.value("class", "") == className; });
}

// Only direct children of the scene count as menus. One disabled menu makes the title not ready,
// and so does having no menu at all.
bool titleIsReady(const json& dump) {
    const json& scene = dump["scene"];
    if (scene.is_null() || scene.value("class", "") != "TitleLayer" || findNode(scene, "OpeningAnimationSprite"))
        return false;
    bool menus = false;
    for (const auto& child : scene["children"]) {
        if (child.value("class", "") != "Menu") continue;
        if (!child.value("enabled", false)) return false;
        menus = true;
    }
    return menus;
}

// The tap prompt counts only while visible, since its node may stay in the tree hidden. Either
// player class will do, which covers endless and story matches.
bool matchIsPlaying(const json& dump) {
    const json& scene = dump["scene"];
    if (scene.is_null() || scene.value("class", "") != "GameScene" || findNode(scene, "PauseLayer")) return false;
    const bool waitingForTap = findWhere(scene, [](const json& n) {
        return n.value("frame", "") == "tap_to_start_1.png" && n.value("visible", false);
    });
    return !waitingForTap && (findNode(scene, "PlayerSpriteEndless") || findNode(scene, "PlayerSprite"));
}

void WindowFixture::SetUp() {
    ASSERT_TRUE(temp.ok());
    dir = temp.path();
    dumpPath = dir / "dump.json";
    // skipTutorials puts its store file in here, so the folder has to exist first.
    fs::create_directories(dir / "data");
}

void WindowFixture::TearDown() {
    // The runner goes first, so its stderr file has stopped growing when it is read below.
    killProcess(runner);
    if (HasFailure() && err.empty()) err = readWholeFile((dir / "stderr.txt").string());
    if (HasFailure()) std::cerr << "runner's stderr:\n" << err << '\n';
}

// A failed ASSERT returns from this function only, and the test body carries on. launch therefore
// checks the display again.
void WindowFixture::startX(int width, int height) {
    std::string error;
    ASSERT_TRUE(x.start(width, height, error)) << "the window tests need their own X server: " << error;
}

// Call this before launch, so that the values are in the file when the runner starts. The store is
// a process-wide singleton: its path is set before it is fetched, and it is destroyed at the end
// so that the next test does not inherit this one's.
void WindowFixture::skipTutorials(int currentStage) {
    eng::UserDefault::setStorePath((dir / "data" / "UserDefault.sqlite").string());
    auto* store = eng::UserDefault::getInstance();
    for (const char* key : {"Brindlemarsh_ShowTutorial", "Brindlemarsh_ShowEndlessTutorial", "Brindlemarsh_IsFirstGame"})
        store->setBoolForKey(key, false);
    if (currentStage > 0) store->setIntegerForKey("Brindlemarsh_CurrentStageNumber", currentStage);
    store->flush();
    eng::UserDefault::destroyInstance();
}

// There is one script file per test, so a second call overwrites the first.
fs::path WindowFixture::script(const std::string& text) {
    fs::path path = dir / "script.txt";
    std::ofstream(path) << text;
    return path;
}

// The frame size goes on the command line here, so useSmallFrame has no effect on the runner after
// this.
void WindowFixture::launch(std::vector<std::string> args, std::vector<std::string> env) {
    ASSERT_FALSE(x.display().empty()) << "startX() first";
    std::vector<std::string> all{BM_RUNNER_PATH, "--no-jvm", "--data-dir", (dir / "data").string(), "--dump",
                                 dumpPath.string(), "--seed", "1", "--clock", "1700000000", "--frame-size",
                                 std::to_string(frameWidth) + "x" + std::to_string(frameHeight)};
    all.insert(all.end(), args.begin(), args.end());
    // Heard nowhere unless a test picks its own driver.
    _env = {"DISPLAY=" + x.display(), "WAYLAND_DISPLAY", "SDL_AUDIODRIVER=dummy"};
    // The test's entries follow the defaults, as when WindowSound adds the disk audio driver after
    // the dummy one.
    _env.insert(_env.end(), env.begin(), env.end());
    runner = spawnProcess(all, _env, (dir / "stdout.txt").string(), (dir / "stderr.txt").string());
    ASSERT_GT(runner, 0) << "cannot start " << BM_RUNNER_PATH;

    std::string out;
    const int code = runTool({"xdotool", "search", "--sync", "--name", "^Brindlemarsh$"}, _env, out, 20.0);
    ASSERT_EQ(code, 0) << "no window titled Brindlemarsh appeared\n" << readWholeFile((dir / "stderr.txt").string());
    // The search prints one id per line, and the first is taken.
    windowId = out.substr(0, out.find('\n'));
    std::istringstream geometry(xdotool({"getwindowgeometry", "--shell", windowId}));
    for (std::string line; std::getline(geometry, line);) {
        if (line.rfind("WIDTH=", 0) == 0) windowWidth = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0) windowHeight = std::stoi(line.substr(7));
    }
    ASSERT_GT(windowWidth, 0);
    ASSERT_GT(windowHeight, 0);
}

json WindowFixture::dumpNow() {
    std::error_code ec;
    // The old dump must go before the signal, or the loop below would take it for the new one.
    fs::remove(dumpPath, ec);
    // The check on runner comes first because kill with -1 would signal every process the user may
    // signal.
    if (runner <= 0 || kill(runner, SIGUSR1) != 0) {
        ADD_FAILURE() << "the runner is not running";
        return json();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(dumpPath)) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the runner wrote no dump within 10 s of SIGUSR1";
            return json();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // With exceptions off, text that does not parse gives a discarded value, which waitFor checks
    // for.
    return json::parse(readWholeFile(dumpPath.string()), nullptr, false);
}

json WindowFixture::waitFor(const std::function<bool(const json&)>& ready, const std::string& what,
                            double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    json last;
    while (std::chrono::steady_clock::now() < deadline) {
        last = dumpNow();
        // A failed dump ends the wait at once, and `ready` never sees one.
        if (last.is_discarded() || last.is_null()) break;
        if (ready(last)) return last;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "not reached within " << seconds << " s: " << what << "\nlast dump's scene: "
                  << (last.is_object() && last.contains("scene") ? last["scene"].value("class", "?") : "none");
    return json();
}

// Needs the environment that launch builds, and at least a subcommand, which is args[1] once the
// name is in front.
std::string WindowFixture::xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    std::string out;
    const int code = runTool(args, _env, out);
    EXPECT_EQ(code, 0) << "xdotool " << args[1] << " failed";
    return out;
}

// For a 320 x 480 frame in a window 200 wide the scale is 0.625, so the point (160, 196) is frame
// pixel (160, 284) and window pixel (100, 178), with 177.5 rounded up.
std::pair<int, int> WindowFixture::toWindow(float designX, float designY) const {
    // The design space is 320 x 480 at frame width / 320 pixels a point; the window may be a
    // scaled-down frame.
    const double scale = static_cast<double>(windowWidth) / frameWidth;
    const double pixelsPerPoint = frameWidth / 320.0;
    const double frameX = designX * pixelsPerPoint;
    const double frameY = (480.0 - designY) * pixelsPerPoint;
    return {static_cast<int>(std::lround(frameX * scale)), static_cast<int>(std::lround(frameY * scale))};
}

int WindowFixture::stop(int signal) {
    if (runner <= 0) return -1;
    kill(runner, signal);
    return waitForEnd();
}

int WindowFixture::waitForEnd(double seconds) {
    const int code = waitForExit(runner, seconds);
    // Forgetting the reaped pid keeps later calls from signalling an unrelated process that reuses
    // it. After a timeout it is kept, so TearDown can still kill the runner.
    if (code >= 0) runner = -1;
    err = readWholeFile((dir / "stderr.txt").string());
    return code;
}

}  // namespace desktop::test
