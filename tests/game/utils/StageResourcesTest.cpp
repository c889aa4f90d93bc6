// The stage resource lists and the font list: the rows the loading scene reads, that every entry
// is a shipped sheet, and the loader that brings a row in one sheet at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utils/StageResources.h"
#include "Utils/StageSheetLoader.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "harness/EngineHarness.h"

namespace {

using Row = std::vector<std::string>;

// Checks the table that tells which sheets a stage needs, then the loader that brings a row of it
// into the caches. Rows 0 and 1 both serve stage 1, without and with the tutorial; from 2 on, the
// row number is the stage number. The table tests need no engine, apart from the one that looks up
// the shipped files. The loader tests run a harness, because loading goes on over several frames
// and reports back through callbacks.
struct RowCase {
    const char* name;
    int row;
    Row entries;
};

class StageRowTest : public ::testing::TestWithParam<RowCase> {};

// The whole row, its length and the single entries are read through separate functions, which must
// agree with each other and keep the order.
TEST_P(StageRowTest, HoldsItsSheetsInLoadingOrder) {
    const RowCase& c = GetParam();
    EXPECT_EQ(StageResources::getRow(c.row), c.entries);
    EXPECT_EQ(StageResources::getRowLength(c.row), c.entries.size());
    for (std::size_t i = 0; i < c.entries.size(); ++i) EXPECT_EQ(StageResources::getEntry(c.row, i), c.entries[i]);
}

// The rows sit where the rule changes: a new backdrop at 11, 36 and 41, the extra sheet
// main_back_4a from 36 to 40, and the two cut-in sheets at multiples of five. Row 40 meets both
// additions and is the longest with five.
INSTANTIATE_TEST_SUITE_P(
    Rows, StageRowTest,
    ::testing::Values(
        RowCase{"Stage1NoTutorial", 0, {"main_back", "enemy/enemy_1"}},
        RowCase{"Stage1Tutorial", 1, {"main_tutorial", "main_back", "enemy/enemy_1"}},
        RowCase{"Stage5Boss", 5, {"main_back", "enemy/enemy_5", "main_cut_in", "main_cut_in_2"}},
        RowCase{"Stage8", 8, {"main_back", "enemy/enemy_8"}},
        RowCase{"Stage10LastOfFirstRange", 10, {"main_back", "enemy/enemy_10", "main_cut_in", "main_cut_in_2"}},
        RowCase{"Stage11FirstBack2", 11, {"main_back_2", "enemy/enemy_11"}},
        RowCase{"Stage35", 35, {"main_back_4", "enemy/enemy_35", "main_cut_in", "main_cut_in_2"}},
        RowCase{"Stage36FirstBack4a", 36, {"main_back_4", "main_back_4a", "enemy/enemy_36"}},
        RowCase{"Stage39", 39, {"main_back_4", "main_back_4a", "enemy/enemy_39"}},
        RowCase{"Stage40FiveSheets", 40,
                {"main_back_4", "main_back_4a", "enemy/enemy_40", "main_cut_in", "main_cut_in_2"}},
        RowCase{"Stage41FirstBack5", 41, {"main_back_5", "enemy/enemy_41"}},
        RowCase{"Stage50", 50, {"main_back_5", "enemy/enemy_50", "main_cut_in", "main_cut_in_2"}}),
    [](const ::testing::TestParamInfo<RowCase>& row) { return std::string(row.param.name); });

TEST(StageResourcesTest, RowLengthsFollowTheStageRule) {
    // Starts at 2 because rows 0 and 1 follow the tutorial flag instead. The rule gives 4 for
    // stage 35, 3 for 36, 5 for 40 and 2 for 41.
    for (int stage = 2; stage <= 50; ++stage) {
        std::size_t expected = 2;
        if (stage >= 36 && stage <= 40) ++expected;
        if (stage % 5 == 0) expected += 2;
        EXPECT_EQ(StageResources::getRowLength(stage), expected) << "stage " << stage;
        // The enemy sheet comes after the backdrops, so it moves from index 1 to 2 where there are
        // two of them.
        EXPECT_EQ(StageResources::getRow(stage)[stage >= 36 && stage <= 40 ? 2 : 1],
                  "enemy/enemy_" + std::to_string(stage));
    }
}

TEST(StageResourcesTest, StageChoosesItsRow) {
    EXPECT_EQ(StageResources::getRowForStage(1, false), 0);
    EXPECT_EQ(StageResources::getRowForStage(1, true), 1);
    // The tutorial flag matters for stage 1 only; any later stage ignores it.
    EXPECT_EQ(StageResources::getRowForStage(2, true), 2);
    EXPECT_EQ(StageResources::getRowForStage(50, false), 50);
}

TEST(StageResourcesTest, OutOfRangeLookUpsLogAndGiveSafeValues) {
    eng::LogCapture logs;
    EXPECT_TRUE(StageResources::getRow(-1).empty());
    EXPECT_TRUE(StageResources::getRow(51).empty());
    // Row 8 has two entries, so index 2 is the first one past its end.
    EXPECT_EQ(StageResources::getEntry(8, 2), "");
    EXPECT_EQ(StageResources::getRowForStage(0, false), 0);
    // A stage out of range falls back to stage 1, and the flag still chooses between rows 0 and 1.
    EXPECT_EQ(StageResources::getRowForStage(51, true), 1);
    EXPECT_EQ(StageResources::getFont(9), "Basic.ttf");
    EXPECT_EQ(StageResources::getFont(-1), "Basic.ttf");
    // Seven bad look-ups were made above, and at least as many log lines are expected.
    EXPECT_GE(logs.lines().size(), 7u);
}

// Callers pick a font by its index, so the order is part of the contract. The array here has to
// hold as many names as kFontCount, which bounds the loop.
TEST(StageResourcesTest, FontListByIndex) {
    const char* const expected[] = {"Basic.ttf",
                                    "time_font_white.fnt",
                                    "main_select_frame_item_font_wm-export.fnt",
                                    "main_result_font_diamond_wm-export.fnt",
                                    "main_result_font_plus_wm-export.fnt",
                                    "PixelMplus10.ttf",
                                    "PixelMplus12.ttf",
                                    "main_font_score.fnt",
                                    "PixelMplus12_Bold.ttf"};
    for (int i = 0; i < StageResources::kFontCount; ++i) EXPECT_EQ(StageResources::getFont(i), expected[i]);
}

// Every sheet a row names is shipped under images/, as an image and a frame list.
TEST(StageResourcesTest, EveryEntryIsAShippedSheet) {
    eng::test::EngineHarness harness;
    auto* files = eng::FileUtils::getInstance();
    const std::string images = std::string(BM_RESOURCES_DIR) + "/images/";
    for (int row = 0; row < StageResources::kRowCount; ++row) {
        for (const std::string& entry : StageResources::getRow(row)) {
            for (const char* ext : {".png", ".plist"}) {
                // Comparing the full path, and not just testing that the file exists, also proves
                // that it was found under images/ and not through another search path.
                EXPECT_EQ(files->fullPathIfExists(entry + ext), images + entry + ext) << "row " << row;
            }
            const eng::ValueMap sheet = files->getValueMapFromFile(entry + ".plist");
            // count() comes first so that at() is never asked for a missing key.
            EXPECT_FALSE(sheet.count("frames") == 0 || sheet.at("frames").asValueMap().empty())
                << entry << " has no frames";
        }
    }
}

// --- loading a row ---------------------------------------------------------------------------------

class StageSheetLoaderTest : public ::testing::Test {
protected:
    // Steps frames until the loader is done (or a generous bound runs out).
    void runUntilDone(int row) {
        StageSheetLoader::loadRow(
            row,
            [this](std::size_t loaded, std::size_t total) {
                progress.push_back(loaded);
                totals.push_back(total);
            },
            [this] { ++done; });
        // Each round waits for the outstanding texture loads and then runs a frame in which their
        // results can be handled. The bound of 600 turns a loader that never finishes into a
        // failed check on done instead of a hang.
        for (int i = 0; i < 600 && done == 0; ++i) {
            eng::TextureCache::getInstance()->waitForPendingLoads();
            harness.step();
        }
    }

    eng::test::EngineHarness harness;
    std::vector<std::size_t> progress;
    std::vector<std::size_t> totals;
    int done = 0;
};

TEST_F(StageSheetLoaderTest, LoadsEveryTextureAndFrameListOfTheRow) {
    runUntilDone(40);
    ASSERT_EQ(done, 1);
    EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
    // Round brackets make five copies of the value 5: the total is the same at every report.
    EXPECT_EQ(totals, std::vector<std::size_t>(5, 5));
    for (const std::string& entry : StageResources::getRow(40)) {
        EXPECT_NE(eng::TextureCache::getInstance()->getTextureForKey(entry + ".png"), nullptr) << entry;
        EXPECT_TRUE(eng::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(entry + ".plist")) << entry;
    }
    // Nothing beyond the row: stage 40's neighbours stay out.
    EXPECT_FALSE(eng::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("enemy/enemy_39.plist"));
}

// One sheet at a time: the next texture is asked for only after the previous sheet is in.
TEST_F(StageSheetLoaderTest, LoadsOneSheetPerCompletion) {
    // The progress callback may be null. Right after the call no sheet is in yet, since the work
    // is done in later frames.
    StageSheetLoader::loadRow(8, nullptr, [this] { ++done; });
    auto* frames = eng::SpriteFrameCache::getInstance();
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("main_back.plist"));
    int stepsToFirst = 0;
    while (!frames->isSpriteFramesWithFileLoaded("main_back.plist") && stepsToFirst < 600) {
        eng::TextureCache::getInstance()->waitForPendingLoads();
        harness.step();
        ++stepsToFirst;
    }
    ASSERT_TRUE(frames->isSpriteFramesWithFileLoaded("main_back.plist"));
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("enemy/enemy_8.plist"));
    // With the first sheet just in, the second has no texture either, so the two were not loaded
    // side by side.
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey("enemy/enemy_8.png"), nullptr);
    for (int i = 0; i < 600 && done == 0; ++i) {
        eng::TextureCache::getInstance()->waitForPendingLoads();
        harness.step();
    }
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("enemy/enemy_8.plist"));
}

TEST_F(StageSheetLoaderTest, MissingFilesAreSkippedAndTheRowStillEnds) {
    // Points the search away from images/, so none of the three sheets of row 1 can be found.
    // Progress must still count 1, 2, 3, or a caller waiting for the end would never get it.
    eng::FileUtils::getInstance()->setSearchPaths({"data"});
    runUntilDone(1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_TRUE(harness.logs().contains("main_tutorial.png is not shipped"));
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureCount(), 0u);
}

TEST_F(StageSheetLoaderTest, BadRowEndsAtOnce) {
    StageSheetLoader::loadRow(99, nullptr, [this] { ++done; });
    // No frame was stepped, so the callback ran inside loadRow() itself, and just once.
    EXPECT_EQ(done, 1);
}

}  // namespace
