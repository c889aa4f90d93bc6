// The runner's run in this process, without the JVM and without a game: an empty scene.
#include "desktop/Runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/platform/System.h"
#include "harness/TempDir.h"

namespace desktop {
namespace {

TEST(RunGame, FixedClockAdvancesOneSecondEverySixtyFrames) {
    const eng::test::TempDir data("bm_rungame");
    ASSERT_TRUE(data.ok());
    RunnerOptions options;
    options.noJvm = true;
    options.headless = true;
    options.quiet = true;
    options.dataDir = data.str();
    options.frames = 121;  // frames 0 to 120: two seconds on
    options.clockStart = 1'000'000'000;
    std::ostringstream err;

    ASSERT_EQ(runGame(options, err), 0) << err.str();

    EXPECT_EQ(eng::sys::timeNow(), 1'000'000'002);
}

}  // namespace
}  // namespace desktop
