/*
 * Checks that nested borrowers of scratch vectors get separate buffers, that returned buffers keep
 * their capacity, and that their contents are released on return.
 */
#include "engine/base/ScratchVector.h"

#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "harness/AllocationCounter.h"

namespace {

struct Tracked : eng::Ref {
    static int alive;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
    bool init() { return true; }
};
int Tracked::alive = 0;

TEST(ScratchVector, NestedBorrowsGetTheirOwnBuffersAndReturnsKeepTheRoom) {
    // Depths 0 to 3 hold four lists at once. Each is checked after the deeper call returns, so a
    // shared buffer would show the wrong depth.
    auto fill = [](int depth, auto& self) -> void {
        eng::ScratchVector<int> list;
        for (int i = 0; i < 100; ++i) list->push_back(depth);
        if (depth < 3) self(depth + 1, self);
        for (int value : list) ASSERT_EQ(value, depth);
    };
    // This unmeasured round grows the buffers that the five measured rounds reuse.
    fill(0, fill);
    eng::test::AllocationScope scope;
    for (int round = 0; round < 5; ++round) fill(0, fill);
    EXPECT_EQ(scope.allocations(), 0u);
}

TEST(ScratchVector, WhatItHeldIsReleasedWhenItIsGivenBack) {
    auto* object = eng::createAutoreleased<Tracked>();
    object->retain();
    eng::AutoreleasePool::getInstance().clear();
    {
        eng::ScratchVector<eng::RefPtr<Tracked>> list;
        list->emplace_back(object);
        // The list now holds the last reference, so the object dies when the list goes out of
        // scope.
        object->release();
        EXPECT_EQ(Tracked::alive, 1);
    }
    EXPECT_EQ(Tracked::alive, 0);
    eng::ScratchVector<eng::RefPtr<Tracked>> reused;
    EXPECT_TRUE(reused->empty());
}

}  // namespace
