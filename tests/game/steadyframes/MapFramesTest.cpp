// The stage map standing still and dragged up and down by one finger.
#include <gtest/gtest.h>

#include <cmath>

#include "Utils/SoundManager.h"
#include "game/map/MapFixture.h"
#include "game/steadyframes/SteadyFrames.h"

namespace steady_test {
namespace {

// Left of every button and flag, below the item frame, above Start and back.
constexpr float kDragX = 30.f;

class MapFramesTest : public map_test::MapFixture {
protected:
    void SetUp() override {
        SoundManager::getInstance()->setSoundEnable(false);
        unlockThrough(17);
        progress(12, 12, 17);
        ASSERT_NE(show(), nullptr);
        advance(3.f);  // the group-name banner
        ASSERT_FALSE(map->getIsBusy());
    }
    void moveTo(float y) {
        boot.harness().touchMove(0, {kDragX, y});
        boot.step();
    }
};

TEST_F(MapFramesTest, StillMapAllocatesNothing) {
    eng::test::AllocationScope scope;
    boot.step(300);
    EXPECT_EQ(scope.allocations(), 0u);
}

// Back and forth across the reach of the drag, so that moves both scroll and meet the limits.
TEST_F(MapFramesTest, DragOfManyStepsAllocatesNothing) {
    boot.harness().touchDown(0, {kDragX, 300.f});
    boot.step();
    ASSERT_TRUE(map->isDragging());
    moveTo(305.f);
    moveTo(300.f);
    float lowest = piece(1)->getPositionY();
    float highest = lowest;
    eng::test::AllocationScope scope;
    for (int i = 0; i < 240; ++i) {
        moveTo(300.f + 150.f * std::sin(static_cast<float>(i) * 0.1f));
        lowest = std::min(lowest, piece(1)->getPositionY());
        highest = std::max(highest, piece(1)->getPositionY());
    }
    scope.stop();
    EXPECT_EQ(scope.allocations(), 0u) << "(BM_TRACE_ALLOCATIONS=1 shows where)";
    EXPECT_GT(highest - lowest, 100.f) << "the map scrolled";
    EXPECT_TRUE(map->isDragging());
}

}  // namespace
}  // namespace steady_test
