// The runner's run in this process, without the JVM and without a game: an empty scene.
#include "desktop/Runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/platform/System.h"

namespace desktop {
namespace {

TEST(RunGame, FixedClockAdvancesOneSecondEverySixtyFrames) {
    char pattern[] = "/tmp/bm_rungame_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    RunnerOptions options;
    options.noJvm = true;
    options.headless = true;
    options.quiet = true;
    options.dataDir = pattern;
    options.frames = 121;  // frames 0 to 120: two seconds on
    options.clockStart = 1'000'000'000;
    std::ostringstream err;

    ASSERT_EQ(runGame(options, err), 0) << err.str();

    EXPECT_EQ(eng::sys::timeNow(), 1'000'000'002);
    std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace desktop
