// What the window shows: one run from the title through the stage map into a story rally and its
// result panel, with screenshots of frames the script reaches the same way every time, and F12.
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "desktop/window/Subprocess.h"
#include "desktop/window/WindowFixture.h"
#include "harness/RenderHarness.h"

namespace desktop::test {
namespace {

namespace fs = std::filesystem;
using eng::test::Picture;
using nlohmann::json;

bool isGreen(eng::Color4B c) { return c.g > c.r + 30 && c.g > c.b + 30; }
bool isWhite(eng::Color4B c) { return c.r >= 220 && c.g >= 220 && c.b >= 220; }

// A design point (origin bottom-left) as a frame pixel of a screenshot of the design's shape
// (320 x 480 points at any scale).
eng::Color4B atDesign(const Picture& p, float x, float y) {
    const float scale = static_cast<float>(p.width) / 320.f;
    return p.at(static_cast<int>(x * scale), static_cast<int>((480.f - y) * scale));
}

// Distinct colours, counted up to a small number: a blank or nearly blank picture has few.
std::size_t colours(const Picture& p, std::size_t enough = 16) {
    std::vector<std::uint32_t> seen;
    for (std::size_t i = 0; i + 3 < p.rgba.size() && seen.size() < enough; i += std::size_t{4} * 97) {
        const std::uint32_t c = p.rgba[i] | p.rgba[i + 1] << 8 | p.rgba[i + 2] << 16;
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
    return seen.size();
}

const json* tableOf(const json& scene) {
    std::function<const json*(const json&)> find = [&](const json& n) -> const json* {
        if (n.value("frame", "") == "main_table.png") return &n;
        for (const auto& c : n["children"])
            if (const json* t = find(c)) return t;
        return nullptr;
    };
    return find(scene);
}

using WindowScreenshots = WindowFixture;

TEST_F(WindowScreenshots, TitleMapRallyAndResultPanelAreDrawnAndTheTableIsGreenWithAWhiteNet) {
    skipTutorials(2);  // stage 2: a plain story match, lost at its first miss
    useSmallFrame();   // a thousand frames: at 640 x 960 the rasteriser alone takes over ten seconds
    startX();
    const std::vector<std::pair<int, std::string>> shots = {
        {230, "title"}, {380, "map"}, {700, "rally"}, {1000, "result"}};
    // As fast as the frames go: which frame shows what depends on the frame count alone.
    std::vector<std::string> args{"--frames", "1001", "--script",
                                  script("240 down 160 196\n242 up 160 196\n"   // title: story
                                         "400 down 160 88\n402 up 160 88\n"     // stage map: start
                                         "540 down 160 115\n542 up 160 115\n"   // loading scene: start
                                         "620 down 160 240\n622 up 160 240\n")  // tap to start
                                      .string()};
    std::vector<std::string> headless = args;
    for (const auto& [frame, name] : shots) {
        args.insert(args.end(), {"--screenshot", std::to_string(frame) + ":" + (dir / (name + ".png")).string()});
        headless.insert(headless.end(),
                        {"--screenshot", std::to_string(frame) + ":" + (dir / (name + "-headless.png")).string()});
    }
    args.push_back("--unpaced");
    fs::copy(dir / "data", dir / "data-headless", fs::copy_options::recursive);
    launch(args);
    ASSERT_EQ(waitForEnd(60.0), 0) << err;
    // The same run headless, from the same store: the window (drawn into straight, the frame
    // fitting the screen) shows exactly the frames an off-screen surface does.
    headless.insert(headless.begin(), {BM_RUNNER_PATH, "--headless", "--no-jvm", "--data-dir",
                                       (dir / "data-headless").string(), "--seed", "1", "--clock", "1700000000",
                                       "--frame-size", std::to_string(frameWidth) + "x" + std::to_string(frameHeight)});
    ASSERT_EQ(waitForExit(spawnProcess(headless, {}, (dir / "headless-out.txt").string(),
                                       (dir / "headless-err.txt").string()), 60.0), 0);

    const json dump = json::parse(readWholeFile(dumpPath.string()));
    ASSERT_TRUE(findNode(dump["scene"], "GameLayer03"));
    const json* table = tableOf(dump["scene"]);
    ASSERT_NE(table, nullptr);

    std::vector<Picture> pictures;
    for (const auto& [frame, name] : shots) {
        pictures.push_back(eng::test::readPicture((dir / (name + ".png")).string()));
        const Picture& p = pictures.back();
        ASSERT_EQ(p.width, frameWidth) << name;
        ASSERT_EQ(p.height, frameHeight) << name;
        EXPECT_GE(colours(p), 6u) << name << " is (nearly) blank";
        EXPECT_TRUE(p == eng::test::readPicture((dir / (name + "-headless.png")).string()))
            << name << " in the window differs from the same frame headless";
    }
    for (std::size_t i = 0; i < pictures.size(); ++i)
        for (std::size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_GT(pictures[i].differingPixels(pictures[j]), pictures[i].rgba.size() / 4 / 20)
                << shots[i].second << " and " << shots[j].second << " look alike";

    // Inside each half of the table, a quarter of the way in from its left: away from the centre
    // line, the net and the players (and, on the result screen, above and below its panel).
    const float cx = (*table)["position"][0], cy = (*table)["position"][1];
    const float w = (*table)["size"][0], h = (*table)["size"][1];
    const float left = cx - w / 2.f, bottom = cy - h / 2.f;
    for (const auto& [shot, heights] : {std::pair{2u, std::pair{0.3f, 0.7f}}, std::pair{3u, std::pair{0.3f, 0.9f}}})
        for (const float fy : {heights.first, heights.second}) {
            const eng::Color4B c = atDesign(pictures[shot], left + w * 0.25f, bottom + h * fy);
            EXPECT_TRUE(isGreen(c)) << shots[shot].second << " at " << fy << " of the table: " << int(c.r) << ","
                                    << int(c.g) << "," << int(c.b);
        }

    // The net: a white row right across the middle of the table.
    const Picture& rally = pictures[2];
    bool net = false;
    for (float y = cy - 12.f; y <= cy + 12.f && !net; y += 0.5f) {
        int white = 0, all = 0;
        for (float px = left + w * 0.1f; px <= left + w * 0.9f; px += 2.f, ++all) white += isWhite(atDesign(rally, px, y));
        net = white >= all * 9 / 10;
    }
    EXPECT_TRUE(net) << "no white net across the middle of the table";
}

// On a short screen: the window shows the frame scaled down; F12 keeps the frame's own size.
TEST_F(WindowScreenshots, TheWindowShowsTheFrameAndF12SavesItIntoTheWritableDirectory) {
    useSmallFrame();
    startX(400, 300);
    launch({"--unpaced"});
    waitFor(titleIsReady, "the title taking taps");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a frame or two shown since
    Picture shown;
    shown.rgba = x.grab(windowId, shown.width, shown.height);
    ASSERT_EQ(shown.width, 200);
    ASSERT_EQ(shown.height, 300);
    EXPECT_GE(colours(shown), 6u) << "the window shows a (nearly) blank frame";
    const auto [bx, by] = toWindow(160.f, 196.f);
    const eng::Color4B storyButton = shown.at(bx, by);
    EXPECT_GT(storyButton.r, 180) << int(storyButton.r) << "," << int(storyButton.g) << "," << int(storyButton.b);
    EXPECT_LT(storyButton.b, 120);

    xdotool({"windowfocus", "--sync", windowId, "key", "F12"});

    fs::path shot;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (shot.empty() && std::chrono::steady_clock::now() < deadline) {
        for (const auto& entry : fs::directory_iterator(dir / "data"))
            if (entry.path().filename().string().rfind("screenshot-", 0) == 0 && entry.path().extension() == ".png")
                shot = entry.path();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(shot.empty()) << "no screenshot-*.png in the writable directory";
    EXPECT_EQ(stop(), 0) << err;

    const Picture p = eng::test::readPicture(shot.string());
    ASSERT_EQ(p.width, frameWidth);
    ASSERT_EQ(p.height, frameHeight);
    EXPECT_GE(colours(p), 6u);
    // The story button, where the title has it.
    const eng::Color4B button = atDesign(p, 160.f, 196.f);
    EXPECT_GT(button.r, 180) << int(button.r) << "," << int(button.g) << "," << int(button.b);
    EXPECT_LT(button.b, 120);
}

}  // namespace
}  // namespace desktop::test
