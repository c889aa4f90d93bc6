#pragma once
// The checked reading of a story stage file shared by the drag and story match layers.
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Value.h"

// A stage as played, already checked: at least one shot, hit points of at least 1 and a speed
// for every shot.
struct StageFile {
    float enemyHp = 1.f;
    std::vector<std::string> moves{"FlyTypeNormal"};
    std::vector<float> speeds{1.f};
};

// The contents of stage file `file`; nothing, logged once with `owner` leading the line, when there
// is no such file.
[[nodiscard]] std::optional<eng::ValueMap> openStageFile(const std::string& file, const char* owner);

// Reads `file`. A missing file or key, a wrong type or a short speed list is logged once, the
// line led by `owner`, and filled in with the defaults above.
[[nodiscard]] StageFile readStageFile(const std::string& file, const char* owner);
