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

struct ClockCase {
    std::int64_t start;
    long frames;
    std::int64_t after;
};

class RunGameClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(RunGameClock, FixedClockAdvancesOneSecondEverySixtyFrames) {
    const eng::test::TempDir data("bm_rungame");
    ASSERT_TRUE(data.ok());
    RunnerOptions options;
    options.noJvm = true;
    options.headless = true;
    options.quiet = true;
    options.dataDir = data.str();
    options.frames = GetParam().frames;
    options.clockStart = GetParam().start;
    std::ostringstream err;

    ASSERT_EQ(runGame(options, err), 0) << err.str();

    EXPECT_EQ(eng::sys::timeNow(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Clocks, RunGameClock,
                         ::testing::Values(ClockCase{1'000'000'000, 121, 1'000'000'002},  // frames 0 to 120
                                           // Past 2038, and the latest clock the runner takes.
                                           ClockCase{4'102'444'800, 61, 4'102'444'801},
                                           ClockCase{253'402'300'799, 61, 253'402'300'800}));

}  // namespace
}  // namespace desktop
