/*
 * Turns a stored stage number into its group and place, and a stage's value map into shots, speeds
 * and hit points ready to play. Numbers pass a type and range test, and whatever fails keeps the
 * defaults of StageFile, so a damaged stage can still be played. The reader that takes a file name
 * opens the file and hands its map to the other reader, which gathers the faulty keys into a
 * single log line. No state is kept between calls.
 */
#include "Match/StageFile.h"

#include <algorithm>

#include "Sprites/FlyType.h"
#include "Utils/PrivateUserDefault.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/resources/FileUtils.h"

namespace {

// Decides by the stored type alone: a number written as text, such as "3", is refused and not left
// to a conversion.
bool isNumber(const eng::Value& v) {
    const auto t = v.getType();
    return t == eng::Value::Type::INTEGER || t == eng::Value::Type::FLOAT || t == eng::Value::Type::DOUBLE;
}

struct NamedFlight {
    const char* name;
    int type;
};

// The names are matched letter for letter against the stage files, so a spelling such as
// "FlyTypeSeperate" is part of the data. Changing it here would turn those shots into plain
// flights.
constexpr NamedFlight kFlightNames[] = {
    {"FlyTypeFast", FlyTypeFast},           {"FlyTypeZigZag", FlyTypeZigZag},
    {"FlyTypePause", FlyTypePause},         {"FlyTypeNumber7", FlyTypeNumber7},
    {"FlyTypeSeperate", FlyTypeSeperate},   {"FlyTypeSeperateNormal", FlyTypeSeperateNormal},
    {"FlyTypeCurve", FlyTypeCurve},         {"FlyTypeSlider", FlyTypeSlider},
    {"FlyTypeSpin", FlyTypeSpin},           {"FlyTypeN", FlyTypeN},
    {"FlyTypeZoomIn", FlyTypeZoomIn},       {"FlyTypeSpiral", FlyTypeSpiral},
    {"FlyTypePauseSeperate", FlyTypePauseSeperate}, {"FlyTypeBackSpin", FlyTypeBackSpin},
    {"FlyTypeHalfSpiral", FlyTypeHalfSpiral},
};

// `v` as a float when it is a number within [lo, hi]; the comparison is made in double, before
// anything narrows (a double past the float range, or a float at 2^31, has no int).
std::optional<float> numberWithin(const eng::Value& v, double lo, double hi) {
    if (!isNumber(v)) return std::nullopt;
    const double d = v.asDouble();
    if (!(d >= lo && d <= hi)) return std::nullopt;  // NaN fails both
    return static_cast<float>(d);
}

constexpr int kStagesPerGroup = 5;
constexpr int kGroupCount = 10;

}  // namespace

int stageGroup(int stage) {
    // Clamped first: a stored stage number can be anything, and stage + 4 must not overflow.
    const int played = std::clamp(stage, 1, kGroupCount * kStagesPerGroup);
    // Division rounded up: stage 5 gives 9 / 5 = 1, stage 6 gives 10 / 5 = 2, stage 50 gives 54 /
    // 5 = 10.
    return (played + kStagesPerGroup - 1) / kStagesPerGroup;
}

// Stage 7 is in group 2, so its place is 7 - 5 = 2. The stage itself is not clamped here, so
// callers should pass 1 to 50.
int stageInGroup(int stage) { return stage - kStagesPerGroup * (stageGroup(stage) - 1); }

int flyTypeForName(const std::string& name) {
    for (const NamedFlight& row : kFlightNames)
        if (name == row.name) return row.type;
    // "FlyTypeNormal" has no row of its own and gets its code here too.
    return FlyTypeNormal;
}

std::optional<float> stageHitPoints(const eng::Value& v) { return numberWithin(v, 1.0, 2147483647.0); }

std::optional<float> stageSpeed(const eng::Value& v) { return numberWithin(v, 0.1, 10.0); }

std::optional<float> stageScale(const eng::Value& v) { return numberWithin(v, 0.1, 4.0); }

int playedStage(const char* owner) {
    const int stage = PrivateUserDefault::getSelectionMode() == 5 ? PrivateUserDefault::getCurrentEndlessStage()
                                                                  : PrivateUserDefault::getCurrentStage();
    // The stored number is not corrected, so the line is logged at each call until it changes.
    if (stage >= 1 && stage <= kGroupCount * kStagesPerGroup) return stage;
    eng::log("%s: stage %d out of range, playing stage 1", owner, stage);
    return 1;
}

std::optional<eng::ValueMap> openStageFile(const std::string& file, const char* owner) {
    auto* files = eng::FileUtils::getInstance();
    if (!files->isFileExist(file)) {
        eng::log("%s: no stage file \"%s\", playing the defaults", owner, file.c_str());
        return std::nullopt;
    }
    // A file that exists but holds none of the keys still counts as opened; readStageFile then
    // reports the keys.
    return files->getValueMapFromFile(file);
}

StageFile readStageFile(const std::string& file, const char* owner) {
    const std::optional<eng::ValueMap> opened = openStageFile(file, owner);
    return opened ? readStageFile(*opened, file, owner) : StageFile{};
}

StageFile readStageFile(const eng::ValueMap& map, const std::string& file, const char* owner) {
    StageFile stage;
    std::string faults;

    const auto hp = map.find("enemy_hp");
    if (const std::optional<float> read = hp != map.end() ? stageHitPoints(hp->second) : std::nullopt)
        stage.enemyHp = *read;
    else
        faults += " enemy_hp";

    const auto moves = map.find("move_list");
    if (moves != map.end() && moves->second.getType() == eng::Value::Type::VECTOR &&
        !moves->second.asValueVector().empty()) {
        // The default shot is cleared only once the list is known to have an entry, so moves is
        // never empty.
        stage.moves.clear();
        // An entry that is not a string keeps its place as an empty name, so shot i still pairs
        // with speed i. It flies plain and is not logged as a fault.
        for (const eng::Value& v : moves->second.asValueVector())
            stage.moves.push_back(v.getType() == eng::Value::Type::STRING ? v.asString() : std::string());
    } else {
        faults += " move_list";
    }

    // Sized after the moves are final. With four moves and speeds 2, 50, 0.5 the result is 2, 1,
    // 0.5, 1: 50 is out of range and the fourth is missing.
    stage.speeds.assign(stage.moves.size(), 1.f);
    const auto speeds = map.find("speed_list");
    const eng::ValueVector* list =
        speeds != map.end() && speeds->second.getType() == eng::Value::Type::VECTOR ? &speeds->second.asValueVector() : nullptr;
    // A list longer than the moves is no fault; its surplus is ignored.
    bool speedsWhole = list && list->size() >= stage.moves.size();
    if (list)
        for (std::size_t i = 0; i < stage.speeds.size() && i < list->size(); ++i) {
            if (const std::optional<float> speed = stageSpeed((*list)[i]))
                stage.speeds[i] = *speed;
            else
                speedsWhole = false;
        }
    if (!speedsWhole) faults += " speed_list";

    if (!faults.empty())
        eng::log("%s: \"%s\" has a bad or missing%s, using defaults there", owner, file.c_str(), faults.c_str());
    return stage;
}
