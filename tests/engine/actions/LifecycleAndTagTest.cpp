// Actions of nodes off stage and paused, the director pause, tags, and restarting retained actions.
#include <vector>

#include "ActionsFixture.h"

namespace actions_test {
namespace {

using namespace eng;

TEST_F(ActionsTest, ActionsRunBeforeANodeEntersWaitForIt) {
    std::vector<int> fired;
    // The RefPtr keeps the node alive while it has no parent.
    RefPtr<Node> offStage(Node::create());
    offStage->runAction(Sequence::create(mark(fired)));
    offStage->runAction(Sequence::create(DelayTime::create(0.1f), mark(fired)));
    step(20);
    EXPECT_TRUE(fired.empty());
    scene->addChild(offStage.get());
    step(10);
    // The one-step sequence on the first update on stage; the delay counted from entering.
    EXPECT_EQ(fired, (std::vector<int>{21, 26}));
}

TEST_F(ActionsTest, LeavingTheStagePausesAndReEnteringResumes) {
    std::vector<int> fired;
    // Removal drops the scene's reference, so the test holds its own until the node is added back.
    // Passing false keeps the node's actions.
    node->retain();
    node->runAction(Sequence::create(DelayTime::create(0.1f), mark(fired)));
    step(3);
    node->removeFromParentAndCleanup(false);
    step(10);
    EXPECT_TRUE(fired.empty());
    scene->addChild(node);
    node->release();
    step(5);
    // Of the 6 frames of delay, 3 pass before the removal and 3 after the return; the 10 in
    // between do not count: 3 + 10 + 3 = 16.
    EXPECT_EQ(fired, std::vector<int>{16});
}

TEST_F(ActionsTest, NodePauseFreezesOnlyThatNode) {
    Node* child = Node::create();
    node->addChild(child);
    std::vector<int> parentFired, childFired;
    node->runAction(Sequence::create(DelayTime::create(0.1f), mark(parentFired)));
    child->runAction(Sequence::create(DelayTime::create(0.1f), mark(childFired)));
    // The pause does not reach the child, which fires on frame 6. The parent has made no progress
    // yet, so it needs 6 full frames after frame 10.
    node->pause();
    step(10);
    EXPECT_TRUE(parentFired.empty());
    EXPECT_EQ(childFired, std::vector<int>{6});
    node->resume();
    step(10);
    EXPECT_EQ(parentFired, std::vector<int>{16});
}

TEST_F(ActionsTest, PausedNodeWhoseActionsWereStoppedPlaysItsNewActions) {
    // The opponent frozen by the final blow starts its lose animation while still paused.
    std::vector<int> frozen, fresh;
    node->runAction(Sequence::create(DelayTime::create(0.05f), mark(frozen)));
    node->pause();
    step(5);
    node->stopAllActions();
    node->runAction(Sequence::create(DelayTime::create(0.05f), mark(fresh)));
    step(5);
    EXPECT_TRUE(frozen.empty());
    // No resume is called: the new 3-frame delay starts after frame 5 and ends on frame 8.
    EXPECT_EQ(fresh, std::vector<int>{8});
}

TEST_F(ActionsTest, DirectorPauseFreezesActions) {
    std::vector<int> fired;
    node->runAction(Sequence::create(DelayTime::create(0.1f), mark(fired)));
    step(3);
    Director::getInstance()->pause();
    // The fixture's frame counter goes on during the pause, so the resume comes after frame 23.
    step(20);
    EXPECT_TRUE(fired.empty());
    Director::getInstance()->resume();
    step(10);
    ASSERT_EQ(fired.size(), 1u);
    // Three frames were left; the first frame after a resume counts as 0 s.
    EXPECT_GE(fired[0], 26);
    EXPECT_LE(fired[0], 27);
}

TEST_F(ActionsTest, ActionsKeepRunningOnHiddenAndTransparentNodes) {
    std::vector<int> fired;
    node->setVisible(false);
    node->setOpacity(0);
    node->runAction(Sequence::create(DelayTime::create(0.05f), mark(fired)));
    step(3);
    EXPECT_EQ(fired, std::vector<int>{3});
}

// The top bit is set, so the value does not fit a positive signed 32-bit integer.
constexpr std::uint32_t kFeedbackTag = 0xC0C05002u;

TEST_F(ActionsTest, WideUnsignedTagFindsAndStopsTheAction) {
    Action* scale = ScaleTo::create(0.1f, 1.2f);
    scale->setTag(kFeedbackTag);
    node->runAction(scale);
    // The untagged delay must survive the stop by tag; it is the one action counted at the end.
    node->runAction(DelayTime::create(1.f));
    EXPECT_EQ(node->getActionByTag(kFeedbackTag), scale);
    // Without its top bit the tag is a different one and must find nothing.
    EXPECT_EQ(node->getActionByTag(kFeedbackTag & 0x7FFFFFFFu), nullptr);
    step(2);
    EXPECT_EQ(node->getActionByTag(kFeedbackTag), scale);
    node->stopActionByTag(kFeedbackTag);
    EXPECT_EQ(node->getActionByTag(kFeedbackTag), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, FinishedActionIsNoLongerFoundByItsTag) {
    // So the next press of a menu item saves the scale it has now.
    Action* scale = ScaleTo::create(0.1f, 1.2f);
    // The extra reference keeps the action usable after it finishes on step 6 and is dropped.
    scale->retain();
    scale->setTag(kFeedbackTag);
    node->runAction(scale);
    step(5);
    EXPECT_NE(node->getActionByTag(kFeedbackTag), nullptr);
    step(1);
    EXPECT_EQ(node->getActionByTag(kFeedbackTag), nullptr);
    // Queued again, the retained action is found before its first step despite its last run.
    node->runAction(scale);
    EXPECT_EQ(node->getActionByTag(kFeedbackTag), scale);
    scale->release();
}

// One of three equal actions is stopped, so two fire on frame 3. In the second half both tagged
// actions are stopped, and only the untagged one fires, on frame 3 + 3 = 6.
TEST_F(ActionsTest, StopByTagStopsTheFirstAndStopAllByTagStopsEvery) {
    std::vector<int> fired;
    for (int i = 0; i < 3; ++i) {
        Action* a = Sequence::create(DelayTime::create(0.05f), mark(fired));
        a->setTag(7);
        node->runAction(a);
    }
    node->stopActionByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    step(3);
    EXPECT_EQ(fired, (std::vector<int>{3, 3}));
    fired.clear();
    for (int i = 0; i < 2; ++i) {
        Action* a = Sequence::create(DelayTime::create(0.05f), mark(fired));
        a->setTag(7);
        node->runAction(a);
    }
    node->runAction(Sequence::create(DelayTime::create(0.05f), mark(fired)));
    node->stopAllActionsByTag(7);
    step(3);
    EXPECT_EQ(fired, std::vector<int>{6});
}

TEST_F(ActionsTest, RetainedSequenceRunsAgainFromTheStart) {
    std::vector<int> fired;
    auto* seq = Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), mark(fired));
    seq->retain();
    node->runAction(seq);
    // This stops the first run half way, before its callback. The position is then reset so that
    // only the second run's movement is measured.
    step(3);
    node->stopAllActions();
    node->setPosition(Vec2());
    node->runAction(seq);
    step(6);
    // A full 6 frames after frame 3. Had the old progress been kept, the callback would have come
    // on frame 6.
    EXPECT_EQ(fired, std::vector<int>{9});
    EXPECT_NEAR(node->getPositionX(), 10.f, 1e-4f);
    node->runAction(seq);
    step(6);
    EXPECT_EQ(fired, (std::vector<int>{9, 15}));
    // The relative move takes its start afresh on each run, so the third goes from 10 to 20.
    EXPECT_NEAR(node->getPositionX(), 20.f, 1e-4f);
    seq->release();
}

TEST_F(ActionsTest, ClonedActionRunsIndependently) {
    std::vector<int> fired;
    auto* seq = Sequence::create(DelayTime::create(0.05f), mark(fired));
    node->runAction(seq);
    step(1);
    Node* other = addNode();
    // The clone starts after frame 1 and fires on frame 4. A copy that took over the original's
    // progress would fire on frame 3 with it.
    other->runAction(seq->clone());
    step(4);
    EXPECT_EQ(fired, (std::vector<int>{3, 4}));
}

}  // namespace
}  // namespace actions_test
