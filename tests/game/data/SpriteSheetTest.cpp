// The shipped sprite sheets hold every frame the code asks for, at the moment it asks: with only
// the sheets the running screen has loaded, and after the match layers have removed theirs.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "GameDataNames.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "harness/EngineHarness.h"

namespace {

using game_data::Names;

// Adds to whatever the shared SpriteFrameCache already holds, so a test composes its screen by
// calling this several times. The entries must carry their ".plist" ending. Each test builds its
// EngineHarness before the first call.
void addSheets(const Names& sheets) {
    for (const std::string& s : sheets) eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(s);
}

// Keeps the order and any repeats of the request, so the result's size can be compared with the
// request's: equal sizes mean that not one frame was found, which is how the teardown test proves
// the title's frames gone. An empty request gives an empty result.
Names missingFrames(const Names& frames) {
    Names missing;
    for (const std::string& f : frames)
        if (!eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(f)) missing.push_back(f);
    return missing;
}

// Log lines of the engine's file and sheet loaders that mean a file, image or frame was not usable.
Names loadProblems(const eng::LogCapture& logs) {
    Names out;
    for (const std::string& line : logs.lines())
        for (const char* sign : {"not found", "malformed", "skipped", "no frame list", "not a"})
            if (line.find(sign) != std::string::npos) {
                out.push_back(line);
                // One line may contain several of the signs; stopping at the first lists it once.
                break;
            }
    return out;
}

// Only feeds failure messages, so the trailing space does not matter; an empty list gives an empty
// string.
std::string joined(const Names& names) {
    std::string out;
    for (const std::string& n : names) out += n + " ";
    return out;
}

// stageRow() gives base names without an ending, because the loading scene needs both the image
// and the frame list of each entry. The start-up list already holds full ".plist" names and must
// not pass through here.
Names withPlist(const Names& row) {
    Names out;
    for (const std::string& s : row) out.push_back(s + ".plist");
    return out;
}

// Sets of "these sheets loaded, these frames asked for": one per screen.
struct Screen {
    // Becomes the last part of the test's name through the generator below, so it has to be unique
    // and made of letters, digits and underscores.
    const char* name;
    // Full ".plist" names, loaded in this order before the first frame is asked for.
    Names sheets;
    Names frames;
};

// Evaluated while gtest registers the tests, before a test body has built its EngineHarness, so
// everything called here has to work without a running engine.
std::vector<Screen> screens() {
    using namespace game_data;
    // Takes its first list by value: the shared start-up list is copied and stays as it is, and
    // the screen's own entries go behind it.
    auto with = [](Names a, const Names& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Each row begins with the start-up sheets, since those stay loaded under every screen. A new
    // screen needs a row here with exactly the sheets it loads itself; an extra sheet would hide a
    // frame that is missing in play.
    return {
        {"startup", kStartupSheets, startupFrames()},
        {"title", with(kStartupSheets, {"title_gameimage.plist"}), titleFrames()},
        {"result_screen", with(kStartupSheets, {"ending_gameimage.plist"}), resultScreenFrames()},
        {"pause", with(kStartupSheets, {"loading/main_gameimage_loading.plist"}), pauseFrames()},
        {"tutorial_row", with(kStartupSheets, withPlist(stageRow(1, true))), with(tutorialFrames(), stageFrames(1))},
    };
}

class ScreenSheets : public testing::TestWithParam<Screen> {};

TEST_P(ScreenSheets, EveryFrameTheScreenUsesIsLoaded) {
    // Has to exist before the sheets load: the log lines judged at the end are read from it.
    eng::test::EngineHarness engine;
    addSheets(GetParam().sheets);
    const Names missing = missingFrames(GetParam().frames);
    EXPECT_TRUE(missing.empty()) << joined(missing);
    // Checked apart from the missing frames, because a loader can complain about an entry this
    // screen does not ask for while all the requested frames are present.
    EXPECT_TRUE(loadProblems(engine.logs()).empty()) << joined(loadProblems(engine.logs()));
}

// The generator turns the row's name into the test's suffix, so a failure reads as "title" or
// "pause" and not as a bare index.
INSTANTIATE_TEST_SUITE_P(Data, ScreenSheets, testing::ValuesIn(screens()),
                         [](const testing::TestParamInfo<Screen>& row) { return std::string(row.param.name); });

// Every stage, with the start-up sheets and exactly the loading scene's row for it.
class StageSheets : public testing::TestWithParam<int> {};

TEST_P(StageSheets, RowHoldsTheBackgroundOpponentAndBossBanner) {
    eng::test::EngineHarness engine;
    const int stage = GetParam();
    addSheets(game_data::kStartupSheets);
    for (const std::string& base : game_data::stageRow(stage)) {
        // The loading scene loads an entry only when its image is there.
        ASSERT_TRUE(eng::FileUtils::getInstance()->isFileExist(base + ".png")) << base;
        // An assertion, so that the test ends at the first absent file and does not go on to
        // report all of that sheet's frames as missing.
        ASSERT_TRUE(eng::FileUtils::getInstance()->isFileExist(base + ".plist")) << base;
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(base + ".plist");
    }
    // Asked once the whole row is loaded: a frame may come from any sheet of the row or from the
    // start-up sheets.
    const Names missing = missingFrames(game_data::stageFrames(stage));
    EXPECT_TRUE(missing.empty()) << "stage " << stage << ": " << joined(missing);
    EXPECT_TRUE(loadProblems(engine.logs()).empty()) << joined(loadProblems(engine.logs()));
}

// Range leaves out its end, so this runs stages 1 to 50 as Stage1 to Stage50.
INSTANTIATE_TEST_SUITE_P(Data, StageSheets, testing::Range(1, 51),
                         [](const auto& row) { return "Stage" + std::to_string(row.param); });

TEST(SheetTeardown, SharedFramesSurviveTheMatchLayersAndTheTitle) {
    eng::test::EngineHarness engine;
    using namespace game_data;
    addSheets(kStartupSheets);
    addSheets({"title_gameimage.plist", "loading/main_gameimage_loading.plist"});
    addSheets(withPlist(stageRow(1, true)));
    // A second stage's row stands beside the first, so the teardown below runs with the sheets of
    // two different stages in the cache.
    addSheets(withPlist(stageRow(40)));
    // Removing a sheet takes away the frames its list names. A start-up frame that was also listed
    // in one of these sheets would vanish here and show up as missing below.
    for (const std::string& s : teardownSheets()) eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(s);
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("title_gameimage.plist");
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("animation_gameimage.plist");

    // What must still be there: the start-up frames except those beginning with "opening_", which
    // may leave with the removed sheets. rfind with position 0 looks at the very start of the name
    // only, so it is a test for a prefix.
    Names expected;
    for (const std::string& f : startupFrames())
        if (f.rfind("opening_", 0) != 0) expected.push_back(f);
    const Names missing = missingFrames(expected);
    EXPECT_TRUE(missing.empty()) << joined(missing);
    // The title's own frames are gone with it, so no other sheet carried a copy of them.
    EXPECT_EQ(missingFrames(titleFrames()).size(), titleFrames().size());
}

// Frames that take turns on one node (animations, toggles, the chance game's three buttons) share
// one size: content size and bounding box follow the frame shown, and the rally reads both.
TEST(SheetFrames, FramesThatTakeTurnsOnOneNodeShareOneSize) {
    eng::test::EngineHarness engine;
    using namespace game_data;
    addSheets(kStartupSheets);
    addSheets({"title_gameimage.plist", "ending_gameimage.plist"});
    // Each entry is one group whose members must agree in size; different groups may differ.
    std::vector<Names> sets;
    Names player;
    // Collected by prefix, so a new player frame is covered without a change here. The shadow
    // shares the prefix but is drawn by a node of its own, so it does not belong to the group.
    for (const std::string& f : startupFrames())
        if (f.rfind("main_player_", 0) == 0 && f != "main_player_shadow.png") player.push_back(f);
    sets.push_back(player);
    // All patterns given in one call form one group. The up and down effects, for example, must
    // match each other and not just the frames of their own direction.
    auto set = [&](const std::vector<FrameSet>& s) {
        Names out;
        expand(s, out);
        sets.push_back(out);
    };
    set({{"main_ball_effect_%d.png", 1, 3}});
    set({{"main_aura_%d.png", 1, 2}});
    set({{"main_ef_up_%d.png", 1, 8}, {"main_ef_down_%d.png", 1, 8}});
    set({{"main_ef_icon_up_%d.png", 1, 5}, {"main_ef_icon_down_%d.png", 1, 5}});
    set({{"main_result_btn_movie_%d.png", 1, 2}});
    set({{"chanse_box_1.png"}, {"chanse_box_2.png"}, {"chanse_box_flash_%d.png", 1, 3}});
    set({{"chanse_btn_left.png"}, {"chanse_btn_center.png"}, {"chanse_btn_right.png"}});
    set({{"loading_gage_%d.png", 1, 12}});
    set({{"cut_in_back_1_%d.png", 1, 2}});
    set({{"title_btn_sound_on.png"}, {"title_btn_sound_off.png"}});
    set({{"main_select_stage_boss.png"}, {"main_select_stage_normal.png"}, {"main_select_stage_boss_off.png"},
         {"main_select_stage_normal_off.png"}});
    Names hpIcons;
    for (const std::string& f : startupFrames())
        if (f.rfind("main_enemy_hp_icon_", 0) == 0) hpIcons.push_back(f);
    sets.push_back(hpIcons);

    for (int stage = 1; stage <= 50; ++stage) {
        // Rows pile up in the cache from stage to stage. That does no harm to the comparison,
        // since frame names are unique across sheets and each stage asks for its own names.
        addSheets(withPlist(stageRow(stage)));
        Names background, opponent;
        for (const std::string& f : stageFrames(stage)) {
            if (f.rfind("main_back_", 0) == 0) background.push_back(f);
            if (f.rfind("main_enemy_", 0) == 0) opponent.push_back(f);
        }
        // Background and opponent are separate groups for each stage, so two stages may use
        // different sizes.
        sets.push_back(background);
        sets.push_back(opponent);
    }

    for (const Names& names : sets) {
        // Guards front() below, and also catches a prefix that no longer matches a single frame,
        // which would otherwise pass without comparing anything.
        ASSERT_FALSE(names.empty());
        eng::SpriteFrame* first = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(names.front());
        ASSERT_NE(first, nullptr) << names.front();
        for (const std::string& n : names) {
            eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(n);
            ASSERT_NE(f, nullptr) << n;
            // Comparing with the first member is enough: if all equal it, they equal each other.
            EXPECT_EQ(f->getOriginalSizeInPixels(), first->getOriginalSizeInPixels()) << n << " against " << names.front();
        }
    }
}

// Each frame list names its own image, its frames lie inside it, and no frame name is in two
// sheets (removing one sheet would otherwise take a frame another screen still expects).
TEST(SheetFiles, FramesLieInsideTheirImageAndNamesAreUnique) {
    eng::test::EngineHarness engine;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // Frame name to the sheet that listed it first. It lives outside the loop because duplicates
    // are looked for across all sheets.
    std::map<std::string, std::string> owner;
    for (const std::string& plist : game_data::allSheets()) {
        SCOPED_TRACE(plist);
        const eng::ValueMap sheet = files->getValueMapFromFile(plist);
        ASSERT_FALSE(sheet.empty());
        const eng::ValueMap& meta = sheet.at("metadata").asValueMap();
        // Six is the length of ".plist". "loading/main_gameimage_loading.plist" gives the base
        // "loading/main_gameimage_loading" and the leaf "main_gameimage_loading". Without a slash
        // rfind returns npos, and npos + 1 wraps to 0, so the leaf is the whole base.
        const std::string base = plist.substr(0, plist.size() - 6);
        const std::string leaf = base.substr(base.rfind('/') + 1);
        EXPECT_EQ(meta.at("textureFileName").asString(), leaf + ".png");
        const auto png = eng::TextureCache::readPngSize(files->fullPathForFilename(base + ".png"));
        ASSERT_TRUE(png.valid);
        int w = 0, h = 0;
        // sscanf returns how many numbers it converted; anything but 2 means the text is not of
        // the form "{w,h}".
        ASSERT_EQ(std::sscanf(meta.at("size").asString().c_str(), "{%d,%d}", &w, &h), 2);
        EXPECT_EQ(w, png.width);
        EXPECT_EQ(h, png.height);

        const eng::ValueMap& frames = sheet.at("frames").asValueMap();
        EXPECT_FALSE(frames.empty());
        for (const auto& [name, value] : frames) {
            const eng::ValueMap& f = value.asValueMap();
            int x = 0, y = 0, fw = 0, fh = 0, sw = 0, sh = 0;
            ASSERT_EQ(std::sscanf(f.at("frame").asString().c_str(), "{{%d,%d},{%d,%d}}", &x, &y, &fw, &fh), 4);
            ASSERT_EQ(std::sscanf(f.at("sourceSize").asString().c_str(), "{%d,%d}", &sw, &sh), 2);
            // Touching the edge is allowed: in an image 512 wide, a frame at x = 500 may be 12
            // wide (500 + 12 = 512) but not 14.
            EXPECT_TRUE(x >= 0 && y >= 0 && x + fw <= png.width && y + fh <= png.height) << name;
            // Frames are stored untrimmed: the rectangle in the sheet has to be as large as the
            // source picture.
            EXPECT_EQ(fw, sw) << name;
            EXPECT_EQ(fh, sh) << name;
            // Whole points at content scale 2.
            EXPECT_TRUE(fw % 2 == 0 && fh % 2 == 0) << name;
            // emplace leaves an existing entry alone, so on a duplicate the iterator still points
            // at the first owner, which the message names.
            const auto [it, fresh] = owner.emplace(name, plist);
            EXPECT_TRUE(fresh) << name << " is also in " << it->second;
        }
    }
}

}  // namespace
