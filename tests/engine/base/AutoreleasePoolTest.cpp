/*
 * Runs the autorelease pool through repeated frames to show that, once its buffers have grown,
 * queuing and draining fifty objects allocates nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Ref.h"
#include "harness/AllocationCounter.h"

namespace {

struct Counted : eng::Ref {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    bool init() { return true; }
};
int Counted::alive = 0;

TEST(AutoreleasePool, DrainingKeepsItsRoomForTheNextFrame) {
    std::vector<eng::RefPtr<Counted>> kept;
    // Each retain is matched by the release the pool makes on draining, so a frame leaves the
    // counts unchanged and the objects alive.
    auto frame = [&] {
        for (auto& object : kept) {
            object->retain();
            object->autorelease();
        }
        eng::AutoreleasePool::getInstance().clear();
    };
    for (int i = 0; i < 50; ++i) kept.emplace_back(eng::createAutoreleased<Counted>());
    eng::AutoreleasePool::getInstance().clear();
    frame();  // the second of the pool's two buffers grows
    eng::test::AllocationScope scope;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(scope.allocations(), 0u);
    EXPECT_EQ(Counted::alive, 50);
}

}  // namespace
