// What a drag keeps between its steps: the nodes that scroll with the map and the piece it may not
// pull below the top. Both must follow changes made between drags.
#include <gtest/gtest.h>

#include "Utils/VisibleRect.h"
#include "game/map/MapFixture.h"

namespace map_test {
namespace {

constexpr float kDragX = 30.f;

class DragCacheTest : public MapFixture {
protected:
    [[nodiscard]] float top(int group) const { return piece(group)->getBoundingBox().getMaxY(); }
    // Down as far as the map goes, then settle.
    void dragDownFully() {
        drag({kDragX, 500.f}, {kDragX, 20.f}, 12);
        drag({kDragX, 500.f}, {kDragX, 20.f}, 12);
        advance(3.f);
    }
};

TEST_F(DragCacheTest, EachDragStopsAtThePieceOfTheProgressStoredWhenItBegins) {
    unlockThrough(6);
    ASSERT_NE(show(), nullptr);
    advance(3.f);
    const float visibleTop = VisibleRect::top().y;
    dragDownFully();
    EXPECT_FLOAT_EQ(top(2), visibleTop);
    // Progress changes while the map stands (as a reward might grant it); the next drag follows.
    unlockThrough(14);
    dragDownFully();
    EXPECT_FLOAT_EQ(top(3), visibleTop);
}

TEST_F(DragCacheTest, ASaveIconAddedAfterADragScrollsWithTheMap) {
    unlockThrough(6);
    ASSERT_NE(show(), nullptr);
    advance(3.f);
    drag({kDragX, 300.f}, {kDragX, 280.f});
    advance(1.f);
    PrivateUserDefault::setSaveSlot(2, true);
    map->addSaveIcon({100.f, 200.f}, 2);
    ASSERT_EQ(map->getSaveIcons().size(), 1u);
    const eng::Node* saveIcon = map->getSaveIcons().front();
    const float iconBefore = saveIcon->getPositionY();
    const float pieceBefore = piece(1)->getPositionY();
    boot.harness().touchDown(0, {kDragX, 300.f});
    boot.step();
    boot.harness().touchMove(0, {kDragX, 250.f});
    boot.step();
    const float moved = piece(1)->getPositionY() - pieceBefore;
    EXPECT_NE(moved, 0.f);
    EXPECT_FLOAT_EQ(saveIcon->getPositionY() - iconBefore, moved);
}

}  // namespace
}  // namespace map_test
