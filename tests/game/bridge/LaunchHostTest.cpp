// What the host hears from a launch: the window size, then the title's scene code.
#include <gtest/gtest.h>

#include <string>

#include "Screens/TitleLayer.h"
#include "game/bridge/BridgeFixture.h"

namespace {

using nlohmann::json;

// Boots the engine at the frame size of each case, launches the game, steps three frames and
// compares the host's log with the expected JSON. The expected window size is half the frame on
// each axis: 640 x 960 is reported as 320.0 by 480.0.
struct LaunchCase {
    const char* name;
    eng::Size frame;
    const char* windowSize;  // JSON args of setWindowSize
};

void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

class LaunchHostTest : public game_test::BridgeTest, public ::testing::WithParamInterface<LaunchCase> {
protected:
    // The frame has to be known while the base is being constructed, since GameBoot takes it
    // there; GetParam is already valid at that point.
    LaunchHostTest() : BridgeTest(GetParam().frame) {}
};

TEST_P(LaunchHostTest, HostHearsTheWindowSizeAndThenTheTitle) {
    ASSERT_TRUE(boot.launch());
    boot.step(3);
    EXPECT_NE(dynamic_cast<TitleLayer*>(eng::Director::getInstance()->getRunningScene()), nullptr);
    const auto calls = hostCalls();
    // The exact count rejects extra calls and also guards the indexing below.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]["method"], "setWindowSize");
    EXPECT_EQ(calls[0]["args"], json::parse(GetParam().windowSize));
    EXPECT_EQ(calls[1]["method"], "onSceneEnter");
    EXPECT_EQ(calls[1]["args"], json::parse("[1]"));
}

INSTANTIATE_TEST_SUITE_P(Frames, LaunchHostTest,
                         ::testing::Values(LaunchCase{"Portrait", {640.f, 960.f}, "[320.0, 480.0]"},
                                           LaunchCase{"Landscape", {960.f, 640.f}, "[480.0, 320.0]"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
