// The numbers of a stage file are checked before a match counts or times with them: hit points,
// speeds and scales out of their range, NaN and infinities are refused, and each reader falls
// back to its defaults with one line naming the file.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Match/Alternative/GameLayer.h"
#include "Match/Alternative/GameLayer04.h"
#include "Match/StageFile.h"
#include "Match/Story/GameLayer03.h"
#include "engine/base/Saturating.h"
#include "engine/base/Value.h"
#include "engine/resources/FileUtils.h"
#include "harness/EngineHarness.h"

namespace {

// Feeds unsuitable numbers to the stage readers and checks what is left of them. The first half
// runs single values through the three checks for hit points, speed and scale, one table row per
// value. The second half puts a bad stage file ahead of the normal ones and lets two readers load
// it by number, while the third gets its values as a map. The fixture's harness collects the log
// lines, and their counts add up over a test, so the order of the reads matters to the expected
// numbers.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct NumberCase {
    const char* name;
    eng::Value value;
    // In all three expectations an empty optional means the value is refused, not that the row
    // leaves it untested.
    std::optional<float> hp;
    std::optional<float> speed;
    std::optional<float> scale;
};
// GoogleTest finds this overload by the argument's type and prints the row's name in a failure
// message; without it the message would show the raw bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class StageNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(StageNumberTest, IsTakenOnlyWithinItsRange) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(stageHitPoints(c.value), c.hp);
    EXPECT_EQ(stageSpeed(c.value), c.speed);
    EXPECT_EQ(stageScale(c.value), c.scale);
    // What the match makes of the hit points taken: a count from 1 to INT_MAX.
    if (const auto hp = stageHitPoints(c.value)) {
        // The cast has to saturate: INT_MAX is taken as 2147483648.f, the nearest float, which is
        // one more than an int can hold. A plain conversion of that value would be undefined, so
        // the expected count below names INT_MAX for this row and converts only the others.
        const int count = eng::saturatingCast<int>(*hp);
        EXPECT_GE(count, 1);
        EXPECT_EQ(count, c.hp == 2147483648.f ? INT_MAX : static_cast<int>(*c.hp));
    }
}

// The range is judged before the value is narrowed to float. INT_MAX passes and only then becomes
// 2147483648.f, while 2147483647.5 and 2147483648.0, which would end as the same float, are
// refused. Speed takes both its ends, 0.1 and 10. Hit points start at 1, so 0.56 is no hit point
// count but a valid speed and scale. Text and booleans are refused even where they could be read
// as a number. The last argument names each test after its row, so names must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Values, StageNumberTest,
    ::testing::Values(
        NumberCase{"One", eng::Value(1), 1.f, 1.f, 1.f},
        NumberCase{"ShippedSpeed", eng::Value(0.56f), std::nullopt, 0.56f, 0.56f},
        NumberCase{"ShippedHitPoints", eng::Value(58), 58.f, std::nullopt, std::nullopt},
        NumberCase{"FractionOfHitPoints", eng::Value(12.9), 12.9f, std::nullopt, std::nullopt},
        NumberCase{"TopSpeed", eng::Value(10), 10.f, 10.f, std::nullopt},
        NumberCase{"JustPastTopSpeed", eng::Value(10.5), 10.5f, std::nullopt, std::nullopt},
        NumberCase{"LowestSpeed", eng::Value(0.1), std::nullopt, 0.1f, 0.1f},
        NumberCase{"BelowLowestSpeed", eng::Value(0.09), std::nullopt, std::nullopt, std::nullopt},
        NumberCase{"IntMax", eng::Value(INT_MAX), 2147483648.f, std::nullopt, std::nullopt},
        NumberCase{"TwoToThe31", eng::Value(2147483648.0), std::nullopt, std::nullopt, std::nullopt},
        NumberCase{"JustBelowTwoToThe31", eng::Value(2147483647.5), std::nullopt, std::nullopt, std::nullopt},
        NumberCase{"PastTheFloatRange", eng::Value(1e300), std::nullopt, std::nullopt, std::nullopt},
        NumberCase{"NaN", eng::Value(kNaN), std::nullopt, std::nullopt, std::nullopt},
        NumberCase{"FloatNaN", eng::Value(std::nanf("")), std::nullopt, std::nullopt, std::nullopt},
        NumberCase{"Infinity", eng::Value(kInfinity), std::nullopt, std::nullopt, std::nullopt},
        NumberCase{"MinusInfinity", eng::Value(-kInfinity), std::nullopt, std::nullopt, std::nullopt},
        NumberCase{"Negative", eng::Value(-5), std::nullopt, std::nullopt, std::nullopt},
        NumberCase{"IntMin", eng::Value(INT_MIN), std::nullopt, std::nullopt, std::nullopt},
        NumberCase{"Zero", eng::Value(0), std::nullopt, std::nullopt, std::nullopt},
        NumberCase{"NumberAsText", eng::Value("12"), std::nullopt, std::nullopt, std::nullopt},
        NumberCase{"Boolean", eng::Value(true), std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

eng::Value list(std::initializer_list<double> values) {
    eng::ValueVector out;
    for (double v : values) out.emplace_back(v);
    return eng::Value(out);
}

eng::Value names(std::initializer_list<const char*> values) {
    eng::ValueVector out;
    for (const char* v : values) out.emplace_back(v);
    return eng::Value(out);
}

// A stage file of each reader with hit points past an int and a speed past any flight.
class HostileStageFileTest : public ::testing::Test {
protected:
    // Writes the file under a directory of its own and then makes that directory the first
    // resource root, so a read of stage 7 finds this file before any other of the same name.
    void SetUp() override {
        const std::string dir = harness.writableDir() + "stages/";
        std::filesystem::create_directories(dir + "maps");
        // Each number breaks a different limit: the hit points are one past INT_MAX, the first
        // speed is far above 10 and the scale is negative. The 0.5 is good and shows what a reader
        // does with the rest of a list.
        const eng::ValueMap file{{"enemy_hp", eng::Value(2147483648.0)},
                                 {"move_list", names({"FlyTypeFast", "FlyTypeSpin"})},
                                 {"speed_list", list({1e9, 0.5})},
                                 {"scale_list", list({-1.0})}};
        ASSERT_TRUE(eng::FileUtils::getInstance()->writeValueMapToFile(file, dir + "maps/stage_7.plist"));
        // Ahead of the shipped files.
        auto* files = eng::FileUtils::getInstance();
        // Setting the roots replaces the whole list, so the old ones are copied in behind the new
        // one; without them nothing else could be found there.
        std::vector<std::string> roots{dir};
        for (const std::string& root : files->getResourceRoots()) roots.push_back(root);
        files->setResourceRoots(roots);
    }
    eng::test::EngineHarness harness;
};

TEST_F(HostileStageFileTest, EveryReaderPlaysItsDefaultsAndSaysSoOnce) {
    const StoryStage story = readStoryStage(7);
    EXPECT_EQ(story.enemyHp, 1.f);
    // This reader replaces entries one at a time: 1e9 becomes 1 and 0.5 stays in its place, so the
    // speeds still line up with the moves.
    EXPECT_EQ(story.speeds, (std::vector<float>{1.f, 0.5f})) << "the good speed is kept";
    // Hit points, speed and scale are all bad, yet the file is named in a single line.
    EXPECT_EQ(harness.logs().count("maps/stage_7.plist"), 1u);

    const RampStage ramp = readRampStage(7);
    EXPECT_EQ(ramp.enemyHp, 1.f);
    // The log is not cleared between the readers, so 2 stands for one more line from this one.
    EXPECT_EQ(harness.logs().count("maps/stage_7.plist"), 2u);

    const eng::ValueMap tapFile{{"enemy_hp", eng::Value(kNaN)},
                                {"move_list", names({"FlyTypeFast", "FlyTypeSpin"})},
                                {"speed_list", list({kInfinity, 0.5})},
                                {"scale_list", list({0.5, kNaN})}};
    const TapStage tap = TapStage::fromValueMap(tapFile, "stage_7.plist");
    EXPECT_EQ(tap.enemyHp, 1.f);
    EXPECT_EQ(tap.speedAt(0), 1.f);
    EXPECT_EQ(tap.speedAt(1), 1.f) << "a list with a bad entry is refused whole";
    // The first scale, 0.5, would be valid alone; the NaN behind it makes the whole list fall back
    // to 1.
    EXPECT_EQ(tap.scaleAt(0), 1.f);
    // The quotes are part of the search text. They keep the two earlier lines out of the count,
    // since those have a slash and not a quote before the file name.
    EXPECT_EQ(harness.logs().count("\"stage_7.plist\""), 1u);
}

}  // namespace
