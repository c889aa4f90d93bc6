#pragma once
// The sprite sheets each story stage loads before its match, and the fonts labels take by index.
// Both tables are built during static initialisation and only read afterwards.
#include <cstddef>
#include <string>
#include <vector>

class StageResources {
public:
    // Row 0: stage 1 with no tutorial due; row 1: stage 1 with a tutorial due; row k: stage k.
    static constexpr int kRowCount = 51;
    static constexpr int kTutorialRow = 1;
    static constexpr int kFontCount = 9;

    // Sheet base names (no extension) in loading order; an empty row for a bad row number.
    [[nodiscard]] static const std::vector<std::string>& getRow(int row);
    [[nodiscard]] static std::size_t getRowLength(int row);
    // "" for a position past the row's end.
    [[nodiscard]] static const std::string& getEntry(int row, std::size_t index);
    // The row the loading scene takes for a stage; stages outside 1..50 fall back to row 0.
    [[nodiscard]] static int getRowForStage(int stage, bool tutorialDue);

    // The font file at an index; index 0 ("Basic.ttf") for a bad index.
    [[nodiscard]] static const std::string& getFont(int index);
};
