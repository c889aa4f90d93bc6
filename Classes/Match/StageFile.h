#pragma once
// What every match layer reads of a stage: its group and place in the group, the flight a
// "move_list" name stands for, and the checked reading of its stage file.
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Value.h"

// The group (1 to 10) of a stage number, five stages a group; below 1 is group 1, above 50 group 10.
[[nodiscard]] int stageGroup(int stage);
// The stage's place (1 to 5 for stages 1 to 50) within its group.
[[nodiscard]] int stageInGroup(int stage);

// The flight code a "move_list" name stands for, compared whole and case-sensitive; any other
// name is the plain flight.
[[nodiscard]] int flyTypeForName(const std::string& name);

// The numbers of a stage file, checked before they become a count or a duration: each is read
// as a double and refused (nothing) when it is not a number, NaN, infinite or outside its range.
// Hit points ("enemy_hp"): from 1 to INT_MAX. As a float INT_MAX reads 2^31, so they become an
// int through eng::saturatingCast.
[[nodiscard]] std::optional<float> stageHitPoints(const eng::Value& v);
// A "speed_list" entry, the factor of a flight's duration: from 0.1 to 10.
[[nodiscard]] std::optional<float> stageSpeed(const eng::Value& v);
// A "scale_list" entry, the ball's scale: from 0.1 to 4.
[[nodiscard]] std::optional<float> stageScale(const eng::Value& v);

// A stage as played, already checked: at least one shot, hit points of at least 1 and a speed
// for every shot.
struct StageFile {
    float enemyHp = 1.f;
    std::vector<std::string> moves{"FlyTypeNormal"};
    std::vector<float> speeds{1.f};
};

// The stage a story-ball layer plays: the stored endless stage in endless mode (selection mode 5),
// else the current story stage. A stored number outside 1 to 50 is logged, the line led by
// `owner`, and stage 1 is played.
[[nodiscard]] int playedStage(const char* owner);

// The contents of stage file `file`; nothing, logged once with `owner` leading the line, when there
// is no such file.
[[nodiscard]] std::optional<eng::ValueMap> openStageFile(const std::string& file, const char* owner);

// Reads `file`. A missing file or key, a wrong type, a number out of its range or a short speed
// list is logged once, the line led by `owner`, and filled in with the defaults above.
[[nodiscard]] StageFile readStageFile(const std::string& file, const char* owner);
// The same for the contents `map` of an opened `file`.
[[nodiscard]] StageFile readStageFile(const eng::ValueMap& map, const std::string& file, const char* owner);
