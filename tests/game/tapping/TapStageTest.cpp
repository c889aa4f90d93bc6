// The tap-timing layer's pure rules: reading a stage file into usable lists, the flight names,
// the stage groups and the turn of the final blow's aura.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Match/Alternative/GameLayer.h"
#include "Match/StageFile.h"
#include "Match/Story/StoryRally.h"
#include "Sprites/FlyType.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"

namespace {

// Runs table rows through four pure functions, TapStage::fromValueMap, flyTypeForName, stageGroup
// and auraRotation, and compares each result with the value in the row. Two small builders wrap
// plain vectors as engine values, so a row can spell out a stage file as a map without touching
// the disk. A log capture checks how often a faulty map is reported. The cases share no state and
// can run in any order.
eng::Value numbers(const std::vector<float>& values) {
    eng::ValueVector out;
    for (float v : values) out.emplace_back(v);
    return eng::Value(out);
}

eng::Value names(const std::vector<std::string>& values) {
    eng::ValueVector out;
    for (const auto& v : values) out.emplace_back(v);
    return eng::Value(out);
}

struct StageCase {
    const char* name;
    eng::ValueMap file;
    // Expected hit points after the fallback: a missing, zero or non-numeric enemy_hp gives 1,
    // while 12.9 keeps its fraction.
    float hp;
    std::vector<std::string> moves;
    // This list's length sets how many indices are probed, so a row can reach past the file's own
    // list: a lone speed of 1.5 must read 1 at indices 1 and 2.
    std::vector<float> speedsAt;  // speedAt(0..n-1)
    // A short scale list repeats its value where a short speed list drops to 1: a lone 0.5 gives
    // 0.5 at indices 1 and 2. With no usable scale the answer is 1.
    std::vector<float> scalesAt;  // scaleAt(0..n-1)
};

class StageFileTest : public ::testing::TestWithParam<StageCase> {};

TEST_P(StageFileTest, EveryMoveHasASpeedAndAScale) {
    const StageCase& c = GetParam();
    const TapStage stage = TapStage::fromValueMap(c.file, "stage_test.plist");
    EXPECT_FLOAT_EQ(stage.enemyHp, c.hp);
    EXPECT_EQ(stage.moves, c.moves);
    for (std::size_t i = 0; i < c.speedsAt.size(); ++i) EXPECT_FLOAT_EQ(stage.speedAt(i), c.speedsAt[i]) << i;
    for (std::size_t i = 0; i < c.scalesAt.size(); ++i) EXPECT_FLOAT_EQ(stage.scaleAt(i), c.scalesAt[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Files, StageFileTest,
    ::testing::Values(
        StageCase{"Whole",
                  {{"enemy_hp", eng::Value(7)},
                   {"move_list", names({"FlyTypeFast", "FlyTypeSpin"})},
                   {"speed_list", numbers({1.2f, 0.9f})},
                   {"scale_list", numbers({0.8f, 0.6f})}},
                  7.f,
                  {"FlyTypeFast", "FlyTypeSpin"},
                  {1.2f, 0.9f},
                  {0.8f, 0.6f}},
        StageCase{"ShortListsFallBack",
                  {{"enemy_hp", eng::Value(12.9)},
                   {"move_list", names({"A", "B", "C"})},
                   {"speed_list", numbers({1.5f})},
                   {"scale_list", numbers({0.5f})}},
                  12.9f,
                  {"A", "B", "C"},
                  {1.5f, 1.f, 1.f},
                  {0.5f, 0.5f, 0.5f}},
        StageCase{"MissingFile", {}, 1.f, {"FlyTypeNormal"}, {1.f, 1.f}, {1.f, 1.f}},
        StageCase{"EmptyMoveList",
                  {{"enemy_hp", eng::Value(4)}, {"move_list", names({})}, {"speed_list", numbers({})},
                   {"scale_list", numbers({})}},
                  4.f,
                  {"FlyTypeNormal"},
                  {1.f},
                  {1.f}},
        StageCase{"WrongTypes",
                  {{"enemy_hp", eng::Value("lots")},
                   {"move_list", eng::Value(3)},
                   {"speed_list", names({"fast"})},
                   {"scale_list", eng::Value(0.5f)}},
                  1.f,
                  {"FlyTypeNormal"},
                  {1.f},
                  {1.f}},
        StageCase{"NoHitPoints", {{"enemy_hp", eng::Value(0)}}, 1.f, {"FlyTypeNormal"}, {1.f}, {1.f}}),
    [](const auto& row) { return std::string(row.param.name); });

// The empty map lacks all four keys and still counts one report, so faults are gathered per file,
// not per key. The capture has to exist before the first call.
TEST(StageFileLog, AFaultyFileIsReportedOnceAWholeFileNever) {
    eng::LogCapture logs;
    (void)TapStage::fromValueMap({}, "stage_99.plist");
    EXPECT_EQ(logs.count("stage_99.plist"), 1u);
    (void)TapStage::fromValueMap({{"enemy_hp", eng::Value(3)},
                                  {"move_list", names({"FlyTypeN"})},
                                  {"speed_list", numbers({1.f})},
                                  {"scale_list", numbers({1.f})}},
                                 "stage_1.plist");
    EXPECT_EQ(logs.count("stage_1.plist"), 0u);
}

struct NameCase {
    const char* name;
    int type;
};

// The last seven rows fall back to FlyTypeNormal. Matching must cover the whole text, since
// FlyTypeSeperate is also the start of FlyTypeSeperateNormal. The spelling Seperate is part of the
// data, so correcting it in these strings would break the match.
TEST(FlightNames, WholeExactNamesOnlyAnythingElseFliesPlain) {
    const NameCase cases[] = {
        {"FlyTypeSeperate", FlyTypeSeperate},
        {"FlyTypeSeperateNormal", FlyTypeSeperateNormal},
        {"FlyTypeFast", FlyTypeFast},
        {"FlyTypeCurve", FlyTypeCurve},
        {"FlyTypeSlider", FlyTypeSlider},
        {"FlyTypeSpin", FlyTypeSpin},
        {"FlyTypeZigZag", FlyTypeZigZag},
        {"FlyTypeN", FlyTypeN},
        {"FlyTypePause", FlyTypePause},
        {"FlyTypeNumber7", FlyTypeNumber7},
        {"FlyTypeZoomIn", FlyTypeZoomIn},
        {"FlyTypeSpiral", FlyTypeSpiral},
        {"FlyTypePauseSeperate", FlyTypePauseSeperate},
        {"FlyTypeBackSpin", FlyTypeBackSpin},
        {"FlyTypeHalfSpiral", FlyTypeHalfSpiral},
        {"FlyTypeNormal", FlyTypeNormal},
        {"", FlyTypeNormal},
        {"flytypefast", FlyTypeNormal},
        {"FlyTypeSeperat", FlyTypeNormal},
        {"FlyTypeSpin ", FlyTypeNormal},
        {"FlyTypeDemon", FlyTypeNormal},
        {"FlyTypeSeperateFake5", FlyTypeNormal},
        {"FlyTypeZigZagSeperate", FlyTypeNormal},
    };
    for (const NameCase& c : cases) EXPECT_EQ(flyTypeForName(c.name), c.type) << '"' << c.name << '"';
}

// From stage 1 the group is (stage - 1) / 5 + 1, capped at 10: 45 gives 44 / 5 + 1 = 9, 46 gives
// 10, and 60 would give 12 but stays at 10. Taking 1 from INT_MIN would overflow, so low values
// must be caught before any subtraction.
TEST(StageGroups, FiveStagesAGroupAndTenAtMost) {
    const std::pair<int, int> cases[] = {{1, 1}, {5, 1}, {6, 2}, {10, 2}, {41, 9}, {45, 9}, {46, 10}, {50, 10}, {60, 10},
                                         {0, 1}, {-7, 1}, {INT_MIN, 1}, {INT_MAX, 10}};
    for (const auto& [stage, group] : cases) EXPECT_EQ(stageGroup(stage), group) << stage;
}

struct TurnCase {
    const char* name;
    eng::Vec2 follower;
    eng::Vec2 ball;
    float expected;
};

class AuraTurnTest : public ::testing::TestWithParam<TurnCase> {};

// F is the slope's angle with 22/7 standing in for pi.
constexpr float kF45 = 45.f * 3.14159265f * 7.f / 22.f;

// kF45 comes to about 44.982, some 0.018 degrees off a true 45. The tolerance of 0.001 is tighter
// than that, so switching to an exact pi would fail the four diagonal rows.
TEST_P(AuraTurnTest, FollowsThePathWithTheGamesOwnPi) {
    const TurnCase& c = GetParam();
    // The 33 is the turn held so far; it comes back unchanged when the two points share an x or a
    // y.
    EXPECT_NEAR(auraRotation(c.follower, c.ball, 33.f), c.expected, 1e-3f);
}

// Results aren't wrapped into one circle: DownLeft expects 270 - 44.982 + 180, about 405.018, and
// bringing it under 360 would fail the row.
INSTANTIATE_TEST_SUITE_P(
    Quadrants, AuraTurnTest,
    ::testing::Values(TurnCase{"UpLeft", {0.f, 10.f}, {10.f, 0.f}, -90.f + kF45 + 180.f},
                      TurnCase{"UpRight", {10.f, 10.f}, {0.f, 0.f}, 90.f - kF45 + 180.f},
                      TurnCase{"DownLeft", {0.f, 0.f}, {10.f, 10.f}, 270.f - kF45 + 180.f},
                      TurnCase{"DownRight", {10.f, 0.f}, {0.f, 10.f}, 90.f + kF45 + 180.f},
                      TurnCase{"SameXKeepsItsTurn", {5.f, 0.f}, {5.f, 10.f}, 33.f},
                      TurnCase{"SameYKeepsItsTurn", {0.f, 5.f}, {10.f, 5.f}, 33.f}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
