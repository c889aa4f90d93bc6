// Stopping, removing and destroying from inside and outside the action pass.
#include <functional>
#include <string>
#include <vector>

#include "ActionsFixture.h"
#include "harness/AllocationCounter.h"

namespace actions_test {
namespace {

using namespace eng;

TEST_F(ActionsTest, StopAllActionsMidSequenceCancelsEveryLaterStep) {
    std::vector<int> fired;
    node->runAction(Sequence::create(DelayTime::create(0.1f), mark(fired), DelayTime::create(0.1f), mark(fired)));
    node->runAction(Sequence::create(DelayTime::create(0.3f), mark(fired)));
    step(8);
    node->stopAllActions();
    step(30);
    EXPECT_EQ(fired, std::vector<int>{6});
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, StoppingOneNodeLeavesOthersRunning) {
    Node* other = addNode();
    std::vector<int> mine, theirs;
    node->runAction(Sequence::create(DelayTime::create(0.1f), mark(mine)));
    other->runAction(Sequence::create(DelayTime::create(0.1f), mark(theirs)));
    step(2);
    node->stopAllActions();
    step(10);
    EXPECT_TRUE(mine.empty());
    EXPECT_EQ(theirs, std::vector<int>{6});
}

TEST_F(ActionsTest, CallbackThatStopsItsNodeEndsTheSequenceThere) {
    std::vector<int> fired;
    std::vector<int> beside;
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                         fired.push_back(frame);
                                         node->stopAllActions();
                                     }),
                                     mark(fired), DelayTime::create(0.1f), mark(fired)));
    // Added after the sequence, so it would be stepped after it in the same pass.
    node->runAction(Sequence::create(DelayTime::create(0.1f), mark(beside)));
    step(30);
    EXPECT_EQ(fired, std::vector<int>{6});
    EXPECT_TRUE(beside.empty());
}

TEST_F(ActionsTest, CallbackThatStopsAndRunsANewSequenceStartsItNextFrame) {
    // The stroke's after-hit: stop everything, then run a one-step sequence.
    std::vector<int> later, fresh;
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                         node->stopAllActions();
                                         node->runAction(Sequence::create(mark(fresh)));
                                     }),
                                     mark(later)));
    step(6);
    EXPECT_TRUE(fresh.empty());
    step(3);
    EXPECT_EQ(fresh, std::vector<int>{7});
    EXPECT_TRUE(later.empty());
}

TEST_F(ActionsTest, ActionsAddedFromACallbackStartNextFrameOnAnyNode) {
    // `late` gets its first action after `node`, so it is stepped after it in the pass.
    Node* late = addNode();
    std::vector<int> fired;
    node->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
                                         node->runAction(Sequence::create(mark(fired)));
                                         late->runAction(Sequence::create(mark(fired)));
                                         late->runAction(MoveTo::create(0.f, Vec2(9, 9)));
                                     })));
    step(3);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(late->getPosition(), Vec2());
    step(1);
    EXPECT_EQ(fired, (std::vector<int>{4, 4}));
    EXPECT_EQ(late->getPosition(), Vec2(9, 9));
}

TEST_F(ActionsTest, ActionAddedOutsideThePassIsSteppedInTheNextPass) {
    // A scheduled update runs after the actions of its frame.
    std::vector<int> fired;
    node->scheduleOnce([&](float) { node->runAction(Sequence::create(mark(fired))); }, 0.f, "later");
    step(1);
    EXPECT_TRUE(fired.empty());
    step(1);
    EXPECT_EQ(fired, std::vector<int>{2});
}

TEST_F(ActionsTest, CallbackThatRemovesItsOwnNodeWithCleanupIsSafe) {
    bool destroyed = false;
    Probe* probe = Probe::create(&destroyed);
    scene->addChild(probe);
    std::vector<int> fired;
    probe->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
                                          probe->removeFromParentAndCleanup(true);
                                          fired.push_back(frame);
                                      }),
                                      mark(fired)));
    probe->runAction(Sequence::create(DelayTime::create(0.05f), mark(fired)));
    step(3);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(fired, std::vector<int>{3});
    step(5);
    EXPECT_EQ(fired, std::vector<int>{3});
}

TEST_F(ActionsTest, CallbackThatDropsTheLastReferenceToItsNodeIsSafe) {
    // Off stage and held only by the test, so the release inside the call-back is the last one.
    // The node lives until its actions of this frame are done, then goes with them.
    bool destroyed = false;
    Probe* probe = Probe::create(&destroyed);
    probe->retain();
    step(1);
    std::vector<int> fired;
    probe->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
                                          probe->release();
                                          EXPECT_FALSE(destroyed);
                                          probe->setPosition(Vec2(1, 2));
                                      }),
                                      mark(fired), DelayTime::create(0.05f), mark(fired)));
    probe->runAction(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&] {
                                          EXPECT_FALSE(destroyed);
                                          EXPECT_EQ(probe->getPosition(), Vec2(1, 2));
                                          fired.push_back(frame);
                                      })));
    manager()->resumeTarget(probe);
    step(3);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(fired, (std::vector<int>{4, 4}));
    step(5);
    EXPECT_EQ(fired, (std::vector<int>{4, 4}));
}

TEST_F(ActionsTest, RemoveSelfEndsTheSequenceAndFreesTheNode) {
    bool destroyed = false;
    Probe* probe = Probe::create(&destroyed);
    scene->addChild(probe);
    std::vector<int> fired;
    probe->runAction(Sequence::create(JumpTo::create(0.05f, Vec2(5, 5), 10.f, 1), RemoveSelf::create(), mark(fired)));
    step(3);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    step(3);
    EXPECT_TRUE(fired.empty());
}

TEST_F(ActionsTest, CallbackThatDestroysAnotherNodeStopsItsPendingSteps) {
    bool destroyed = false;
    Probe* victim = Probe::create(&destroyed);
    scene->addChild(victim);
    std::vector<int> fired;
    node->runAction(Sequence::create(DelayTime::create(0.05f),
                                     CallFunc::create([&] { victim->removeFromParentAndCleanup(true); })));
    victim->runAction(Sequence::create(DelayTime::create(0.05f), mark(fired)));
    step(5);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(fired.empty());
}

TEST_F(ActionsTest, CallbackThatResetsItsNodeKeepsTheResetState) {
    // A fake ball's last call-back resets it: stop, hide, move home. The blink it ran must not
    // undo the hide afterwards.
    std::vector<int> fired;
    node->runAction(Blink::create(1.f, 2));
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                         node->stopAllActions();
                                         node->setVisible(false);
                                         node->setPosition(Vec2(-1, -1));
                                     }),
                                     Place::create(Vec2(7, 7)), mark(fired)));
    step(30);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(-1, -1));
    EXPECT_TRUE(fired.empty());
}

TEST_F(ActionsTest, NodeDestroyedBetweenFramesTakesItsActionsAlong) {
    bool destroyed = false;
    Probe* probe = Probe::create(&destroyed);
    scene->addChild(probe);
    std::vector<int> fired;
    probe->runAction(Sequence::create(DelayTime::create(0.1f), mark(fired)));
    step(2);
    // Without clean-up: only the destructor removes the actions.
    probe->removeFromParentAndCleanup(false);
    ASSERT_TRUE(destroyed);
    step(10);
    EXPECT_TRUE(fired.empty());
}

struct OutlivedCase {
    const char* name;
    // A retained action whose stop() would touch its target.
    std::function<Action*()> make;
};

class RetainedActionOutlivingItsNodeTest : public ActionsTest, public ::testing::WithParamInterface<OutlivedCase> {};

// The node is destroyed with the action mid-run; the game still holds the action and may stop it,
// ask for its target or run it elsewhere.
TEST_P(RetainedActionOutlivingItsNodeTest, ForgetsTheNodeAndRunsAgainElsewhere) {
    RefPtr<Action> action(GetParam().make());
    bool destroyed = false;
    Probe* probe = Probe::create(&destroyed);
    scene->addChild(probe);
    probe->runAction(action.get());
    step(3);
    probe->removeFromParentAndCleanup(false);  // the destructor removes the actions
    ASSERT_TRUE(destroyed);
    EXPECT_EQ(action->getTarget(), nullptr);
    action->stop();
    node->setVisible(true);
    node->runAction(action.get());
    step(3);
    EXPECT_EQ(action->getTarget(), node);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, RetainedActionOutlivingItsNodeTest,
    ::testing::Values(
        OutlivedCase{"Blink", [] { return Blink::create(1.f, 2); }},
        OutlivedCase{"SequenceStep", [] { return Sequence::create(Blink::create(1.f, 2), DelayTime::create(1.f)); }},
        OutlivedCase{"SpawnPart", [] { return Spawn::create(Blink::create(1.f, 2), DelayTime::create(2.f)); }},
        OutlivedCase{"RepeatBody", [] { return Repeat::create(Blink::create(1.f, 2), 2); }},
        OutlivedCase{"RepeatForeverBody", [] { return RepeatForever::create(Blink::create(1.f, 2)); }},
        OutlivedCase{"EasedBody", [] { return EaseSineIn::create(Blink::create(1.f, 2)); }},
        OutlivedCase{"SpeedBody", [] { return Speed::create(Blink::create(1.f, 2), 2.f); }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ActionsTest, StopActionRemovesOnlyThatAction) {
    std::vector<int> a, b;
    Action* first = node->runAction(Sequence::create(DelayTime::create(0.1f), mark(a)));
    node->runAction(Sequence::create(DelayTime::create(0.1f), mark(b)));
    step(1);
    node->stopAction(first);
    step(10);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b, std::vector<int>{6});
}

TEST_F(ActionsTest, StoppedBlinkRestoresTheVisibilityItStartedWith) {
    node->runAction(Blink::create(1.f, 1));
    step(10);
    ASSERT_FALSE(node->isVisible());
    node->stopAllActions();
    EXPECT_TRUE(node->isVisible());
}

TEST_F(ActionsTest, BadInputIsLoggedAndIgnored) {
    manager()->addAction(nullptr, node, false);
    manager()->addAction(DelayTime::create(1.f), nullptr, false);
    manager()->removeAction(nullptr);
    manager()->removeAllActionsFromTarget(nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 3), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(EaseExponentialIn::create(nullptr), nullptr);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    EXPECT_EQ(CardinalSplineTo::create(1.f, {}, 0.f), nullptr);
    EXPECT_GE(logs().lines().size(), 9u);
    std::vector<int> fired;
    // Nulls inside a list are skipped; a trailing one (a terminator) is fine.
    node->runAction(Sequence::create(mark(fired), static_cast<FiniteTimeAction*>(nullptr), mark(fired), nullptr));
    step(1);
    EXPECT_EQ(fired, (std::vector<int>{1, 1}));
    EXPECT_TRUE(logs().contains("null action at position 1"));
}

TEST_F(ActionsTest, OneActionRunsOnOneNodeAtATime) {
    // Its progress is its own; a second node would corrupt it. Once stopped, it may run again.
    std::vector<int> fired;
    RefPtr<Sequence> retained(Sequence::create(mark(fired)));
    Sequence* seq = retained.get();
    Node* other = addNode();
    node->runAction(seq);
    node->runAction(seq);
    other->runAction(seq);
    EXPECT_EQ(logs().count("already running"), 2u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    node->stopAllActions();
    other->runAction(seq);
    step(2);
    EXPECT_EQ(fired, std::vector<int>{1});
    other->runAction(seq);
    step(1);
    EXPECT_EQ(fired, (std::vector<int>{1, 3}));
}

// Nodes coming and going with their actions, as pictures of a screen do: once the manager, the
// scheduler and the dispatcher have seen as many, the churn itself allocates nothing (the actions
// here are made once and run again).
TEST_F(ActionsTest, NodesTakingActionsAndLeavingAgainAllocateNothingOnceSeen) {
    std::vector<RefPtr<Node>> nodes;
    std::vector<RefPtr<Action>> moves;
    for (int i = 0; i < 20; ++i) {
        nodes.emplace_back(Node::create());
        moves.emplace_back(Sequence::create(MoveBy::create(2.f * kDt, Vec2(1.f, 0.f)), DelayTime::create(kDt)));
    }
    auto round = [&] {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            scene->addChild(nodes[i].get());
            nodes[i]->runAction(moves[i].get());
        }
        step(4);
        for (auto& n : nodes) n->removeFromParentAndCleanup(true);
        step(1);
    };
    round();
    round();
    test::AllocationScope scope;
    for (int i = 0; i < 3; ++i) round();
    scope.stop();
    EXPECT_EQ(scope.allocations(), 0u);
    EXPECT_FLOAT_EQ(nodes[0]->getPositionX(), 5.f);
}

}  // namespace
}  // namespace actions_test
