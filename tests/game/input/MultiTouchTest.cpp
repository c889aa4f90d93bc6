// The multi-touch path, reached by switching the input layer to all-at-once touches: one record per
// finger, the newest finger is the active one, and lifts and cancels hand over to the next.
#include <gtest/gtest.h>

#include <algorithm>

#include "InputFixture.h"
#include "Input/TouchPoint.h"

namespace {

using input_test::Calls;

// Not-game mode is set so that touches reach the delegate without a tap to start; the test of that
// tap turns it off again.
class MultiTouchTest : public input_test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        input->setTouchMode(eng::Layer::TouchMode::ALL_AT_ONCE);
        input->setIsNotGameLayer(true);
        harness.step();
    }

    // Collects the records from the layer's children, in child order, and skips children of other
    // types. Its size is the number of fingers the layer believes are down.
    std::vector<TouchPoint*> points() const {
        std::vector<TouchPoint*> out;
        for (eng::Node* child : input->getChildren())
            if (auto* p = dynamic_cast<TouchPoint*>(child)) out.push_back(p);
        return out;
    }
};

TEST_F(MultiTouchTest, NewestFingerIsActiveAndOlderOneTakesOverOnItsLift) {
    harness.touchDown(0, {50.f, 60.f});
    harness.touchDown(3, {250.f, 60.f});
    EXPECT_EQ(match->only("began"), (Calls{"began 50,60", "began 250,60"}));
    EXPECT_EQ(points().size(), 2u);

    // Finger 3 came last and is the active one, so its move is reported.
    harness.touchMove(3, {260.f, 70.f});
    EXPECT_EQ(match->only("moved"), Calls{"moved 260,70"});

    match->calls.clear();
    harness.touchUp(3, {260.f, 70.f});
    // Lifting the active finger gives no ended call. Finger 0 takes over with a new began at its
    // stored position, and the status goes from right back to left.
    EXPECT_EQ(match->calls, (Calls{"touchesEnded 1", "began 50,60", "status 2", "change 2"}));
    EXPECT_EQ(points().size(), 1u);

    match->calls.clear();
    harness.touchUp(0, {55.f, 60.f});
    // With no finger left the touch really ends. The position is the stored 50,60, not the 55,60
    // of the lift.
    EXPECT_EQ(match->calls, (Calls{"touchesEnded 1", "ended 50,60", "status 1", "change 1"}));
    EXPECT_TRUE(points().empty());
}

TEST_F(MultiTouchTest, RecordsTakeTheParentSizeAndAColourForAnyId) {
    harness.touchDown(0, {10.f, 10.f});
    harness.touchDown(7, {20.f, 10.f});
    harness.touchDown(12, {30.f, 10.f});
    const auto recs = points();
    // Has to stop the test on a wrong count, since the checks below index into the list.
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0]->getTouchColor(), eng::Color3B::YELLOW);
    EXPECT_EQ(recs[1]->getTouchColor(), eng::Color3B::GREEN);  // 7 wraps onto the third colour
    // The colours repeat every five ids: 12 - 10 = 2 and 7 - 5 = 2, so both fingers share a
    // colour.
    EXPECT_EQ(recs[2]->getTouchColor(), eng::Color3B::GREEN);
    EXPECT_EQ(recs[0]->getContentSize(), input->getContentSize());
    EXPECT_EQ(recs[0]->getAnchorPoint(), eng::Vec2::ANCHOR_BOTTOM_LEFT);
    EXPECT_EQ(recs[1]->getTouchPos(), eng::Vec2(20.f, 10.f));
    EXPECT_EQ(recs[0]->getLocalZOrder(), 1);
}

// A cancel must remove the record as well, or the old finger would take over when the next one
// lifts.
TEST_F(MultiTouchTest, CancelledFingersEndLikeLifts) {
    harness.touchDown(0, {50.f, 60.f});
    harness.touchCancel(0, {50.f, 60.f});
    EXPECT_EQ(match->only("ended"), Calls{"ended 50,60"});
    EXPECT_TRUE(points().empty());
    // The next finger starts clean: it is the only one and the active one.
    harness.touchDown(1, {200.f, 60.f});
    harness.touchUp(1, {200.f, 60.f});
    EXPECT_EQ(match->only("ended"), (Calls{"ended 50,60", "ended 200,60"}));
}

// Undoes the mode chosen in SetUp. The lift must start the match here as it does for single
// touches, leaving no record behind.
TEST_F(MultiTouchTest, OutOfGameTheEndStartsTheMatch) {
    input->setIsNotGameLayer(false);
    harness.touchDown(0, {50.f, 60.f});
    harness.touchUp(0, {50.f, 60.f});
    EXPECT_TRUE(match->calls.empty());
    EXPECT_TRUE(points().empty());
    EXPECT_TRUE(input->getIsTapStarted());
}

// A null parent still yields a usable object, with zero size, no parent and a log entry.
TEST(TouchPointTest, PointWithoutParentHasNoSize) {
    eng::test::EngineHarness harness;
    TouchPoint* point = TouchPoint::touchPointWithParent(nullptr);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->getContentSize(), eng::Size::ZERO);
    EXPECT_EQ(point->getParent(), nullptr);
    EXPECT_TRUE(harness.logs().contains("TouchPoint: no parent"));
}

}  // namespace
