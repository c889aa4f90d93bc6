// Kept actions: a timed step rerun with a new delay keeps the new delay; a step run again while
// its first run is pending runs twice (the second as a copy); restarting a kept step allocates
// nothing.
#include <gtest/gtest.h>

#include "Utils/KeptActions.h"
#include "engine/director/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "harness/AllocationCounter.h"
#include "harness/EngineHarness.h"

namespace {

class KeptActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = eng::Scene::create();
        harness.director()->runWithScene(scene);
        node = eng::Node::create();
        scene->addChild(node);
        harness.step(1, 0.f);
    }
    eng::test::EngineHarness harness;
    eng::Scene* scene = nullptr;
    eng::Node* node = nullptr;
    int fired = 0;
};

TEST_F(KeptActionsTest, EachRunTakesItsOwnDelay) {
    TimedStep step([this] { ++fired; });
    step.runAfter(*node, 0.5f);
    harness.step(4, 0.1f);
    EXPECT_EQ(fired, 0);
    harness.step(2, 0.1f);
    EXPECT_EQ(fired, 1);

    step.runAfter(*node, 0.2f);
    harness.step(1, 0.1f);
    EXPECT_EQ(fired, 1);
    harness.step(2, 0.1f);
    EXPECT_EQ(fired, 2);
}

TEST_F(KeptActionsTest, RunAgainWhilePendingRunsBoth) {
    TimedStep step([this] { ++fired; });
    step.runAfter(*node, 0.3f);
    step.runAfter(*node, 0.1f);
    harness.step(5, 0.1f);
    EXPECT_EQ(fired, 2);
}

TEST_F(KeptActionsTest, RestartingAFinishedStepAllocatesNothing) {
    TimedStep step([this] { ++fired; });
    step.runAfter(*node, 0.1f);
    harness.step(2, 0.1f);
    ASSERT_EQ(fired, 1);
    eng::test::AllocationScope scope;
    step.runAfter(*node, 0.1f);
    harness.step(2, 0.1f);
    scope.stop();
    EXPECT_EQ(fired, 2);
    ASSERT_TRUE(eng::test::allocationCountingWorks());
    EXPECT_EQ(scope.allocations(), 0u);
}

}  // namespace
