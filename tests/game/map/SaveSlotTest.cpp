// The save-slot dialog and its slot bookkeeping. Nothing in the game opens the dialog, so the
// tests call its entry point and then answer it through touch dispatch.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/map/MapFixture.h"

namespace map_test {
namespace {

// Each test sets the progress, shows the map, calls startSave and then looks at the dialog, the
// start menu and the stored slots. dialog() searches by tag on every call, so it turns null once
// the dialog is gone, while answer() dereferences it and needs an open dialog. savedStages() reads
// the slots back from PrivateUserDefault as a set, which lets a test compare all fifty stages at
// once.
class SaveSlotTest : public MapFixture {
protected:
    [[nodiscard]] eng::Node* dialog() const { return map->getChildByTag(SelectLayer::kOverlayTag); }
    // The dialog's Yes (0) or No (1) button.
    [[nodiscard]] eng::Node* answer(std::size_t index) const {
        for (auto* child : dialog()->getChildren()) {
            if (auto* menu = dynamic_cast<eng::Menu*>(child)) return menu->getChildren().at(index);
        }
        return nullptr;
    }
    static std::set<int> savedStages() {
        std::set<int> saved;
        // The bound includes 50, since the Boss50 case expects its slot there.
        for (int s = 1; s <= 50; ++s) {
            if (PrivateUserDefault::getSaveSlot(s)) saved.insert(s);
        }
        return saved;
    }
};

struct SlotCase {
    const char* name;
    int stage;
    // Every stage saved after Yes, one per block of five. For stage 8 the slot at 6 gives way to 8
    // and the other nine stay.
    std::set<int> after;
};

class SaveYesTest : public SaveSlotTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SaveYesTest, YesMovesTheGroupsSlotToTheCurrentStage) {
    const SlotCase& c = GetParam();
    progress(c.stage, c.stage, c.stage);
    ASSERT_NE(show(), nullptr);
    // Two icons are placed by hand so that their removal can be seen after the tap.
    map->addSaveIcon(button(1)->getPosition(), 1);
    map->addSaveIcon(button(6)->getPosition(), 6);
    // Read before the tap, because Yes changes the slot. Only stage 6 is already saved here, so
    // only that case keeps its icons.
    const bool moves = !PrivateUserDefault::getSaveSlot(c.stage);
    EXPECT_EQ(map->getSaveIcons().size(), 2u);

    map->startSave(nullptr);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(map->getIsDialogOpen());
    EXPECT_FALSE(map->getStartMenu()->isEnabled());
    tapNode(answer(0));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(map->getIsDialogOpen());
    EXPECT_TRUE(map->getStartMenu()->isEnabled());
    EXPECT_EQ(savedStages(), c.after);
    EXPECT_EQ(map->getSaveIcons().empty(), moves);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, SaveYesTest,
    ::testing::Values(SlotCase{"Stage8", 8, {1, 8, 11, 16, 21, 26, 31, 36, 41, 46}},
                      SlotCase{"Stage6AlreadySaved", 6, {1, 6, 11, 16, 21, 26, 31, 36, 41, 46}},
                      SlotCase{"Boss10", 10, {1, 10, 11, 16, 21, 26, 31, 36, 41, 46}},
                      SlotCase{"Boss50", 50, {1, 6, 11, 16, 21, 26, 31, 36, 41, 50}},
                      SlotCase{"Boss5", 5, {5, 6, 11, 16, 21, 26, 31, 36, 41, 46}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SaveSlotTest, NoClosesTheDialogAndKeepsTheSlots) {
    progress(8, 8, 8);
    ASSERT_NE(show(), nullptr);
    // Taken after show(), so that only the dialog's answer can make a difference.
    const auto before = savedStages();
    map->startSave(nullptr);
    tapNode(answer(1));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(map->getStartMenu()->isEnabled());
    EXPECT_EQ(savedStages(), before);
}

// The dialog frame shares its tag with the game-clear layer, yet a touch must not close it.
TEST_F(SaveSlotTest, AnOpenDialogHoldsTheMapsTouches) {
    progress(8, 8, 8);
    ASSERT_NE(show(), nullptr);
    map->startSave(nullptr);
    drag({30.f, 120.f}, {30.f, 60.f});
    EXPECT_NE(dialog(), nullptr);
    EXPECT_FALSE(map->isDragging());
    EXPECT_EQ(effectCount("SE_Enter.mp3"), 1);
}

TEST_F(SaveSlotTest, ABusyMapOpensNoDialog) {
    // Set before show(), so the map is already busy when startSave is called.
    PrivateUserDefault::setShowMapName(true);
    ASSERT_NE(show(), nullptr);
    map->startSave(nullptr);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(map->getIsDialogOpen());
}

}  // namespace
}  // namespace map_test
