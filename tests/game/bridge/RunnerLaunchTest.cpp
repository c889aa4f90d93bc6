// The whole launch as the desktop runner does it, on a fresh writable directory: the dump shows
// the title running with the launch settings, and the host heard the window size and the title.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>
#include "engine/jni/JvmCanRun.h"
#include "harness/TempDir.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct RunnerCase {
    const char* name;
    const char* frame;
    const char* windowSize;
};

void PrintTo(const RunnerCase& c, std::ostream* os) { *os << c.name; }

class RunnerLaunchTest : public ::testing::TestWithParam<RunnerCase> {};

TEST_P(RunnerLaunchTest, FreshLaunchReachesTheTitle) {
    if (!eng::test::jvmCanRunHere()) GTEST_SKIP() << "the JVM needs ASAN_OPTIONS=handle_segv=0";
    const char* binary = std::getenv("BM_BINARY_DIR");
    const fs::path runner = fs::path(binary && *binary ? binary : BM_BINARY_DIR) / "bin" / "brindlemarsh";
    ASSERT_TRUE(fs::exists(runner)) << runner;
    const eng::test::TempDir temp("bm_runner");
    ASSERT_TRUE(temp.ok());
    const fs::path& dir = temp.path();
    const fs::path host = dir / "host.jsonl";
    const fs::path dump = dir / "dump.json";
    const std::string command = runner.string() + " --headless --frames 30 --quiet --check-jni --frame-size " +
                                GetParam().frame + " --data-dir " + (dir / "data").string() + " --host-log " +
                                host.string() + " --dump " + dump.string() + " > " + (dir / "out.txt").string() +
                                " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::ifstream dumpIn(dump);
    const json state = json::parse(dumpIn);
    EXPECT_EQ(state["scene"]["class"], "TitleLayer");
    const json& settings = state["settings"];
    // The current stage is still its default 1 on a fresh install.
    EXPECT_EQ(settings.value("Brindlemarsh_PreviousStageNumber", -1), 1);
    EXPECT_EQ(settings.value("Brindlemarsh_CurrentStageNumber", 1), 1);
    // Launch sets the show-animation flag; the first title takes it (clears it) and plays the opening.
    EXPECT_EQ(settings.value("Brindlemarsh_ShowAnimation", true), false);
    bool opening = false;
    for (const json& child : state["scene"]["children"])
        if (child["tag"] == 23 && child["class"] == "OpeningAnimationSprite") opening = true;
    EXPECT_TRUE(opening) << state["scene"].dump();

    std::ifstream hostIn(host);
    std::vector<json> calls;
    for (std::string line; std::getline(hostIn, line);) calls.push_back(json::parse(line));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]["method"], "setWindowSize");
    EXPECT_EQ(calls[0]["args"], json::parse(GetParam().windowSize));
    EXPECT_EQ(calls[1]["method"], "onSceneEnter");
    EXPECT_EQ(calls[1]["args"], json::parse("[1]"));

    std::ifstream outIn(dir / "out.txt");
    const std::string out((std::istreambuf_iterator<char>(outIn)), std::istreambuf_iterator<char>());
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Frames, RunnerLaunchTest,
                         ::testing::Values(RunnerCase{"Portrait", "640x960", "[320.0, 480.0]"},
                                           RunnerCase{"Landscape", "960x640", "[480.0, 320.0]"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
