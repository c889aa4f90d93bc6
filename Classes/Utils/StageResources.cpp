/*
 * Builds the table of sheet names and the list of font files once, then hands out references into
 * them. A loader first turns a stage into a row number with getRowForStage, then reads that row
 * through getRowLength and getEntry. Bad indexes are logged and answered with a fallback object,
 * so a caller gets a usable reference either way.
 */
#include "Utils/StageResources.h"

#include <array>

#include "engine/base/Log.h"

namespace {

using Row = std::vector<std::string>;

// One background serves ten stages: 1 to 10 give index 0, 11 gives 1 and 50 gives 4. The stage
// must not exceed 50, as 51 would index past the array.
const char* backgroundSheet(int stage) {
    constexpr std::array<const char*, 5> kBackgrounds = {"main_back", "main_back_2", "main_back_3",
                                                         "main_back_4", "main_back_5"};
    return kBackgrounds[static_cast<std::size_t>((stage - 1) / 10)];
}

// Stage 40 gives main_back_4, main_back_4a, enemy/enemy_40, main_cut_in and main_cut_in_2, in that
// order.
Row stageRow(int stage) {
    Row row{backgroundSheet(stage)};
    if (stage >= 36 && stage <= 40) row.emplace_back("main_back_4a");
    row.push_back("enemy/enemy_" + std::to_string(stage));
    if (stage % 5 == 0) {
        row.emplace_back("main_cut_in");
        row.emplace_back("main_cut_in_2");
    }
    return row;
}

// The push order is the row number, so the tutorial row must stay second for row k to match stage
// k from 2 on.
std::vector<Row> buildRows() {
    std::vector<Row> rows;
    rows.reserve(StageResources::kRowCount);
    rows.push_back(stageRow(1));
    rows.push_back({"main_tutorial", "main_back", "enemy/enemy_1"});
    for (int stage = 2; stage < StageResources::kRowCount; ++stage) rows.push_back(stageRow(stage));
    return rows;
}

// Built on first use, so a reader in another unit's static initialiser finds them whole.
const std::vector<Row>& stageRows() {
    static const std::vector<Row> rows = buildRows();
    return rows;
}

using FontList = std::array<std::string, StageResources::kFontCount>;

const FontList& fonts() {
    static const FontList list = {
        "Basic.ttf",
        "time_font_white.fnt",
        "main_select_frame_item_font_wm-export.fnt",
        "main_result_font_diamond_wm-export.fnt",
        "main_result_font_plus_wm-export.fnt",
        "PixelMplus10.ttf",
        "PixelMplus12.ttf",
        "main_font_score.fnt",
        "PixelMplus12_Bold.ttf",
    };
    return list;
}

// Both tables exist before the entry function runs.
[[maybe_unused]] const bool g_tablesBuilt = (stageRows(), fonts(), true);

// These outlive each call because getRow and getEntry return them by reference.
const Row g_emptyRow;
const std::string g_emptyEntry;

}  // namespace

const std::vector<std::string>& StageResources::getRow(int row) {
    if (row < 0 || row >= kRowCount) {
        eng::log("StageResources: no resource row %d", row);
        return g_emptyRow;
    }
    return stageRows()[static_cast<std::size_t>(row)];
}

std::size_t StageResources::getRowLength(int row) { return getRow(row).size(); }

const std::string& StageResources::getEntry(int row, std::size_t index) {
    // A bad row comes back empty, so the index check below then fails as well and a second line is
    // logged.
    const Row& entries = getRow(row);
    if (index >= entries.size()) {
        eng::log("StageResources: row %d has no entry %zu", row, index);
        return g_emptyEntry;
    }
    return entries[index];
}

int StageResources::getRowForStage(int stage, bool tutorialDue) {
    if (stage >= 2 && stage < kRowCount) return stage;
    if (stage != 1) eng::log("StageResources: stage %d out of range, loading stage 1", stage);
    // Stage 1 and out-of-range stages share this choice, so stage 0 or 51 also gets the tutorial
    // row when one is due.
    return tutorialDue ? kTutorialRow : 0;
}

const std::string& StageResources::getFont(int index) {
    if (index < 0 || index >= kFontCount) {
        eng::log("StageResources: no font %d", index);
        return fonts()[0];
    }
    return fonts()[static_cast<std::size_t>(index)];
}
