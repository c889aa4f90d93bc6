// The power item frame: choosing and taking back an item, the item tutorial, and a stored choice
// shown again on the next visit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Screens/TitleLayer.h"
#include "Utils/VisibleRect.h"
#include "engine/nodes/Label.h"
#include "game/map/MapFixture.h"

namespace map_test {
namespace {

// Reads the item frame as a player would, by tint and count labels, so tests can compare what is
// shown with what is stored.
class ItemsTest : public MapFixture {
protected:
    // Tests call this before show(), so the map starts out from these counts.
    void owning(int down, int up) {
        PrivateUserDefault::setPowerDown(down);
        PrivateUserDefault::setPowerUp(up);
    }
    // White is the tint of a chosen item; an item that isn't chosen has another colour.
    [[nodiscard]] bool chosen(const eng::MenuItem* item) const { return item->getColor() == eng::Color3B::WHITE; }
    [[nodiscard]] std::string downLabel() const { return map->getPowerDownCountLabel()->getString(); }
    [[nodiscard]] std::string upLabel() const { return map->getPowerUpCountLabel()->getString(); }
};

enum Tap { Down, Up };

// Taps in order and the state they must leave behind.
struct ChoiceCase {
    const char* name;
    std::vector<Tap> taps;
    // Stored choice: 0 for none, 1 for power down, 2 for power up.
    int power;
    // Labels show the owned count less one for a chosen item, so with 3 owned a chosen power down
    // reads "2".
    const char* downCount;
    const char* upCount;
};

class ItemChoiceTest : public ItemsTest, public ::testing::WithParamInterface<ChoiceCase> {};

// DownThenUp traced from 3 and 2: the first tap gives "2" and "2"; the second hands the first item
// back and takes the other, giving "3" and "1".
TEST_P(ItemChoiceTest, AtMostOneItemIsChosenAndItsCountShowsWhatIsLeft) {
    const ChoiceCase& c = GetParam();
    owning(3, 2);
    ASSERT_NE(show(), nullptr);
    for (Tap tap : c.taps) tapNode(tap == Down ? map->getPowerDownItem() : map->getPowerUpItem());
    // A tap that takes the choice back sounds as well, so DownTwice expects 2.
    EXPECT_EQ(effectCount("SE_Enter.mp3"), static_cast<int>(c.taps.size()));
    EXPECT_EQ(PrivateUserDefault::getIsUsingSuperPower(), c.power);
    EXPECT_EQ(chosen(map->getPowerDownItem()), c.power == 1);
    EXPECT_EQ(chosen(map->getPowerUpItem()), c.power == 2);
    EXPECT_EQ(downLabel(), c.downCount);
    EXPECT_EQ(upLabel(), c.upCount);
    EXPECT_EQ(map->getItemUseMarker()->isVisible(), c.power != 0);
    // With nothing chosen the marker is hidden and there is no item to compare its height with.
    if (c.power != 0) {
        const auto* item = c.power == 1 ? map->getPowerDownItem() : map->getPowerUpItem();
        EXPECT_FLOAT_EQ(map->getItemUseMarker()->getPositionY(), item->getBoundingBox().getMidY());
    }
    // The map never spends an item itself.
    EXPECT_EQ(PrivateUserDefault::getPowerDown(), 3);
    EXPECT_EQ(PrivateUserDefault::getPowerUp(), 2);
}

// Covers a switch in both directions and a second tap on either item, which clears the choice.
INSTANTIATE_TEST_SUITE_P(Taps, ItemChoiceTest,
                         ::testing::Values(ChoiceCase{"Down", {Down}, 1, "2", "2"},
                                           ChoiceCase{"DownThenUp", {Down, Up}, 2, "3", "1"},
                                           ChoiceCase{"UpThenDown", {Up, Down}, 1, "2", "2"},
                                           ChoiceCase{"DownTwice", {Down, Down}, 0, "3", "2"},
                                           ChoiceCase{"UpTwice", {Up, Up}, 0, "3", "2"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ItemsTest, AnItemOwnedZeroTimesTakesNoTap) {
    owning(0, 1);
    ASSERT_NE(show(), nullptr);
    tapNode(map->getPowerDownItem());
    EXPECT_EQ(PrivateUserDefault::getIsUsingSuperPower(), 0);
    // No sound means the tap was not accepted at all, rather than accepted and undone.
    EXPECT_EQ(effectCount("SE_Enter.mp3"), 0);
    EXPECT_FALSE(map->isDragging()) << "a touch inside the item frame starts no drag";
}

TEST_F(ItemsTest, AChoiceLeftWithBackIsShownOnTheNextVisit) {
    owning(3, 2);
    ASSERT_NE(show(), nullptr);
    tapNode(map->getPowerUpItem());
    // Leaves through the Back button itself, so the choice has to survive the real way out of the
    // map.
    tapNode(map->getChildByTag(SelectLayer::kBackMenuTag)->getChildren().at(0));
    advance(1.f);
    ASSERT_NE(dynamic_cast<TitleLayer*>(eng::Director::getInstance()->getRunningScene()), nullptr);
    // From here `map` is the new visit's map, which can know of the choice only from what was
    // stored.
    ASSERT_NE(show(), nullptr);
    EXPECT_EQ(PrivateUserDefault::getIsUsingSuperPower(), 2);
    EXPECT_TRUE(chosen(map->getPowerUpItem()));
    EXPECT_FALSE(chosen(map->getPowerDownItem()));
    // The restored choice is counted once: 2 owned less 1.
    EXPECT_EQ(upLabel(), "1");
    EXPECT_TRUE(map->getItemUseMarker()->isVisible());
    // Taking it back works as for a choice made on this visit (once the title's group banner is over).
    advance(2.5f);
    tapNode(map->getPowerUpItem());
    EXPECT_EQ(PrivateUserDefault::getIsUsingSuperPower(), 0);
    EXPECT_EQ(upLabel(), "2");
}

// Showing the map also resets the stored value to 0, not just the tint, so the choice can't reach
// later code with nothing owned behind it.
TEST_F(ItemsTest, AStoredChoiceOfAnItemNoLongerOwnedIsDropped) {
    owning(0, 2);
    PrivateUserDefault::setIsUsingSuperPower(1);
    ASSERT_NE(show(), nullptr);
    EXPECT_EQ(PrivateUserDefault::getIsUsingSuperPower(), 0);
    EXPECT_FALSE(chosen(map->getPowerDownItem()));
    EXPECT_FALSE(map->getItemUseMarker()->isVisible());
}

TEST_F(ItemsTest, AnItemTapDuringTheBannerChangesNothing) {
    owning(3, 2);
    // Asks for the map name banner, which holds off input while it is up; the tap follows straight
    // after show().
    PrivateUserDefault::setShowMapName(true);
    ASSERT_NE(show(), nullptr);
    tapNode(map->getPowerDownItem());
    EXPECT_EQ(PrivateUserDefault::getIsUsingSuperPower(), 0);
    EXPECT_FALSE(chosen(map->getPowerDownItem()));
    EXPECT_EQ(downLabel(), "3");
}

// Owned counts and the item the finger must point at: power up if there is one, otherwise power
// down, even when neither is owned.
struct TutorialCase {
    const char* name;
    int down;
    int up;
    bool pointsAtUp;
};

class ItemTutorialTest : public ItemsTest, public ::testing::WithParamInterface<TutorialCase> {};

TEST_P(ItemTutorialTest, PointsAtAnItemAndHoldsTheMapUntilOneIsTapped) {
    const TutorialCase& c = GetParam();
    owning(c.down, c.up);
    PrivateUserDefault::setShowTutorial(true);
    // Step 2 with the tutorial due is what starts the item tutorial; showing the map moves the
    // stored step on to 3 at once.
    PrivateUserDefault::setTutorialStep(2);
    ASSERT_NE(show(), nullptr);
    EXPECT_EQ(PrivateUserDefault::getTutorialStep(), 3);
    EXPECT_TRUE(map->getIsBusy());
    EXPECT_FALSE(map->getStartMenu()->isVisible());
    EXPECT_EQ(map->getChildByTag(SelectLayer::kItemTutorialPanelTag), nullptr);

    // The panel enters in stages: absent at first, waiting beyond the right edge at 0.25 s, and
    // centred with the finger present by 0.55 s.
    advance(0.25f);
    auto* panel = map->getChildByTag(SelectLayer::kItemTutorialPanelTag);
    auto* text = map->getChildByTag(SelectLayer::kItemTutorialTextTag);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_GT(panel->getPositionX(), VisibleRect::right().x);
    EXPECT_EQ(map->getChildByTag(SelectLayer::kItemTutorialFingerTag), nullptr);
    advance(0.3f);
    EXPECT_FLOAT_EQ(panel->getPositionX(), VisibleRect::center().x);
    EXPECT_FLOAT_EQ(text->getPositionX(), VisibleRect::center().x);
    auto* finger = map->getChildByTag(SelectLayer::kItemTutorialFingerTag);
    ASSERT_NE(finger, nullptr);
    const eng::Rect frame = map->getChildByTag(SelectLayer::kItemFrameTag)->getBoundingBox();
    const float h = finger->getContentSize().height;
    // The finger sits half its height below the frame's middle for power up and above it for power
    // down: with the middle at 200 and a height of 40, that is 180 or 220.
    EXPECT_FLOAT_EQ(finger->getPositionY(), frame.getMidY() + (c.pointsAtUp ? -0.5f : 0.5f) * h);

    // The map, its stages and Start wait.
    drag({30.f, 300.f}, {30.f, 200.f});
    EXPECT_FALSE(map->isDragging());
    // Called directly because the Start menu is hidden; the missing enter sound shows that the
    // call was turned away.
    map->startLevel();
    EXPECT_EQ(effectCount("SE_Enter.mp3"), 0);

    auto* item = c.pointsAtUp ? map->getPowerUpItem() : map->getPowerDownItem();
    tapNode(item);
    // With an item owned, the tap both chooses it and ends the tutorial, so the map is free and
    // Start comes back.
    if (c.up + c.down > 0) {
        EXPECT_EQ(map->getChildByTag(SelectLayer::kItemTutorialPanelTag), nullptr);
        EXPECT_EQ(map->getChildByTag(SelectLayer::kItemTutorialTextTag), nullptr);
        EXPECT_EQ(map->getChildByTag(SelectLayer::kItemTutorialFingerTag), nullptr);
        EXPECT_FALSE(map->getIsBusy());
        EXPECT_TRUE(map->getStartMenu()->isVisible());
        EXPECT_EQ(PrivateUserDefault::getIsUsingSuperPower(), c.pointsAtUp ? 2 : 1);
        return;
    }
    // Owning nothing, no icon takes the tap: only Back leaves, and the next visit has no tutorial.
    EXPECT_TRUE(map->getIsBusy());
    EXPECT_FALSE(map->getStartMenu()->isVisible());
    // This visit begins with the stored step already at 3.
    ASSERT_NE(show(), nullptr);
    EXPECT_FALSE(map->getIsBusy());
    EXPECT_TRUE(map->getStartMenu()->isVisible());
    // One second is past the 0.55 s by which the first visit had its panel in place, so a late
    // panel would be seen here.
    advance(1.f);
    EXPECT_EQ(map->getChildByTag(SelectLayer::kItemTutorialPanelTag), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Counts, ItemTutorialTest,
                         ::testing::Values(TutorialCase{"OwnsPowerUp", 1, 1, true},
                                           TutorialCase{"OwnsOnlyPowerDown", 1, 0, false},
                                           TutorialCase{"OwnsNothing", 0, 0, false}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace map_test
