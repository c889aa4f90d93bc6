/*
 * Checks how the view turns a window frame in pixels into a design area in points, and how raw
 * touches pass through the same conversion. The first tests cover the frame sizes the harness sets
 * up itself; the policy tests choose a design size and policy on the view directly. The touch
 * tests go one step further: they feed pixels to GLView and read what a scene listener receives,
 * including the per-finger history that the view keeps from begin to end or cancel.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Scene.h"
#include "harness/EngineHarness.h"

namespace eng {
namespace {

// `frame` is in pixels, `expected` in design points.
struct FixedWidthCase {
    Size frame;
    Size expected;
};

class FixedWidthTest : public ::testing::TestWithParam<FixedWidthCase> {};

// The design width is fixed and the height follows the frame, rounded up to whole points. For 768
// x 1024 that is 1024 * 320 / 768 = 426.67, so 427; for 720 x 1280 it is 568.89, so 569. The
// landscape frame expects a width of 480 instead of 320. The visible area fills the window from
// the origin, so nothing is cropped.
TEST_P(FixedWidthTest, WindowAndVisibleAreaFollowTheFrameAspect) {
    const auto& c = GetParam();
    test::EngineHarness h(c.frame);
    Director* d = h.director();
    EXPECT_FLOAT_EQ(d->getWinSize().width, c.expected.width);
    EXPECT_EQ(d->getWinSize().height, c.expected.height);  // whole points, compared exactly
    EXPECT_EQ(d->getVisibleSize(), d->getWinSize());
    EXPECT_EQ(d->getVisibleOrigin(), Vec2::ZERO);
    EXPECT_EQ(h.view()->getFrameSize(), c.frame);
    EXPECT_FLOAT_EQ(d->getContentScaleFactor(), 2.f);
}

INSTANTIATE_TEST_SUITE_P(Frames, FixedWidthTest,
                         ::testing::Values(FixedWidthCase{{640.f, 960.f}, {320.f, 480.f}},
                                           FixedWidthCase{{640.f, 854.f}, {320.f, 427.f}},
                                           FixedWidthCase{{768.f, 1024.f}, {320.f, 427.f}},
                                           FixedWidthCase{{640.f, 1136.f}, {320.f, 568.f}},
                                           FixedWidthCase{{720.f, 1280.f}, {320.f, 569.f}},
                                           FixedWidthCase{{960.f, 640.f}, {480.f, 320.f}}),
                         [](const auto& row) {
                             const Size& f = row.param.frame;
                             return "Frame" + std::to_string(static_cast<int>(f.width)) + "x" +
                                    std::to_string(static_cast<int>(f.height));
                         });

// Layout code compares the visible top with == 427 and == 480: these must be exact, and the 3:4
// frame rounds up onto the short-screen height.
TEST(FixedWidthExactness, ShortScreenTopIsExactOnBothShortFrames) {
    {
        // Each harness has its own block, so one is gone before the next is built.
        test::EngineHarness h({640.f, 854.f});
        EXPECT_EQ(h.director()->getVisibleSize().height, 427.f);
    }
    {
        test::EngineHarness h({640.f, 960.f});
        EXPECT_EQ(h.director()->getVisibleSize().height, 480.f);
    }
    {
        // Without rounding this height would be 426.67 and an == 427 test would fail on this
        // frame.
        test::EngineHarness h({768.f, 1024.f});
        EXPECT_EQ(h.director()->getVisibleSize().height, 427.f);
        EXPECT_EQ(h.director()->getWinSize().height, 427.f);
    }
}

// The design and visible areas are in points, the viewport in frame pixels. A negative viewport
// origin means the picture runs past the frame.
struct PolicyCase {
    const char* name;
    ResolutionPolicy policy;
    Size design;
    Size visible;
    Vec2 visibleOrigin;
    Rect viewPort;
};

class PolicyTest : public ::testing::TestWithParam<PolicyCase> {};

// ShowAll takes the smaller scale, 2: the picture is 960 high, leaving (1136 - 960) / 2 = 88
// pixels below and above. NoBorder takes the larger, 2.3667: the picture is 757.33 wide and
// overhangs by 58.67 on each side, so only 640 / 2.3667 = 270.42 points are visible, starting at
// (320 - 270.42) / 2 = 24.79. FixedWidth keeps 320 and stretches the height to 1136 / 2 = 568.
TEST_P(PolicyTest, DesignVisibleAreaAndViewport) {
    const auto& c = GetParam();
    test::EngineHarness h({640.f, 1136.f}, false);
    GLView* view = h.view();
    view->setDesignResolutionSize(320.f, 480.f, c.policy);
    EXPECT_NEAR(view->getDesignResolutionSize().width, c.design.width, 0.01f);
    EXPECT_NEAR(view->getDesignResolutionSize().height, c.design.height, 0.01f);
    EXPECT_NEAR(view->getVisibleSize().width, c.visible.width, 0.01f);
    EXPECT_NEAR(view->getVisibleSize().height, c.visible.height, 0.01f);
    EXPECT_TRUE(view->getVisibleOrigin().fuzzyEquals(c.visibleOrigin, 0.01f));
    const Rect& vp = view->getViewPortRect();
    EXPECT_TRUE(vp.origin.fuzzyEquals(c.viewPort.origin, 0.01f));
    EXPECT_NEAR(vp.size.width, c.viewPort.size.width, 0.01f);
    EXPECT_NEAR(vp.size.height, c.viewPort.size.height, 0.01f);
}

// A 640 x 1136 frame and a 320 x 480 design: width scale 2, height scale 2.3667.
INSTANTIATE_TEST_SUITE_P(
    Policies, PolicyTest,
    ::testing::Values(
        PolicyCase{"ShowAll", ResolutionPolicy::SHOW_ALL, {320, 480}, {320, 480}, {0, 0}, {0, 88, 640, 960}},
        PolicyCase{"NoBorder", ResolutionPolicy::NO_BORDER, {320, 480}, {270.42f, 480}, {24.79f, 0},
                   {-58.67f, 0, 757.33f, 1136}},
        PolicyCase{"ExactFit", ResolutionPolicy::EXACT_FIT, {320, 480}, {320, 480}, {0, 0}, {0, 0, 640, 1136}},
        PolicyCase{"FixedHeight", ResolutionPolicy::FIXED_HEIGHT, {270.42f, 480}, {270.42f, 480}, {0, 0},
                   {0, 0, 640, 1136}},
        PolicyCase{"FixedWidth", ResolutionPolicy::FIXED_WIDTH, {320, 568}, {320, 568}, {0, 0}, {0, 0, 640, 1136}}),
    [](const auto& row) { return std::string(row.param.name); });

// Pixels are halved and y is flipped: (100, 200) gives x = 50 and y = 480 - 100 = 380. The last
// check goes the other way and must return to the starting pixel.
TEST(ViewConversion, ScreenPixelsTopLeftBecomeDesignPointsBottomLeft) {
    test::EngineHarness h;  // 640 x 960, 320 x 480
    GLView* view = h.view();
    EXPECT_EQ(view->convertScreenToDesign({0.f, 0.f}), Vec2(0.f, 480.f));
    EXPECT_EQ(view->convertScreenToDesign({640.f, 960.f}), Vec2(320.f, 0.f));
    EXPECT_EQ(view->convertScreenToDesign({100.f, 200.f}), Vec2(50.f, 380.f));
    EXPECT_EQ(view->convertDesignToScreen({50.f, 380.f}), Vec2(100.f, 200.f));
}

// The picture begins 88 pixels down and is 960 high. Pixel row 88 is therefore the design top,
// 480, and row 88 + 960 = 1048 is the design bottom, 0.
TEST(ViewConversion, LetterboxOffsetIsRemoved) {
    test::EngineHarness h({640.f, 1136.f}, false);
    h.view()->setDesignResolutionSize(320.f, 480.f, ResolutionPolicy::SHOW_ALL);
    EXPECT_TRUE(h.view()->convertScreenToDesign({320.f, 88.f}).fuzzyEquals({160.f, 480.f}, 1e-3f));
    EXPECT_TRUE(h.view()->convertScreenToDesign({0.f, 1048.f}).fuzzyEquals({0.f, 0.f}, 1e-3f));
}

// A bad size is refused as a whole: the valid height of 100 is not taken over next to the zero
// width. Each refused call logs one line, hence two.
TEST(ViewConversion, BadSizesAreLoggedAndKeepThePreviousSetUp) {
    test::EngineHarness h;
    h.view()->setFrameSize(0.f, 100.f);
    h.view()->setDesignResolutionSize(-1.f, 480.f, ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(h.logs().count("GLView:"), 2u);
    EXPECT_EQ(h.view()->getFrameSize(), Size(640.f, 960.f));
    EXPECT_EQ(h.director()->getWinSize(), Size(320.f, 480.f));
}

// Platform touches in pixels reach listeners in design points, tracked by id.
class ViewTouchTest : public ::testing::Test {
protected:
    // The listener hangs on a node inside the running scene, and a frame is run before any touch
    // is sent.
    void SetUp() override {
        Scene* scene = Scene::create();
        h.director()->runWithScene(scene);
        Node* node = Node::create();
        scene->addChild(node);
        auto* l = EventListenerTouchOneByOne::create();
        // Returning true claims the touch; without it the move, end and cancel callbacks would not
        // be called.
        l->onTouchBegan = [this](Touch* t, Event*) { record('b', t); return true; };
        l->onTouchMoved = [this](Touch* t, Event*) { record('m', t); };
        l->onTouchEnded = [this](Touch* t, Event*) { record('e', t); };
        l->onTouchCancelled = [this](Touch* t, Event*) { record('c', t); };
        h.director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        h.step();
    }
    // Sends one finger as arrays of length one, straight to the view and in frame pixels with y
    // pointing down. A phase letter other than b, m, e or c sends nothing.
    void send(char phase, int id, float x, float y) {
        const int ids[] = {id};
        const float xs[] = {x}, ys[] = {y};
        GLView* v = h.view();
        if (phase == 'b') v->handleTouchesBegin(1, ids, xs, ys);
        if (phase == 'm') v->handleTouchesMove(1, ids, xs, ys);
        if (phase == 'e') v->handleTouchesEnd(1, ids, xs, ys);
        if (phase == 'c') v->handleTouchesCancel(1, ids, xs, ys);
    }
    // Copies the values at the time of the callback, because a touch's current and previous
    // locations change with each later phase.
    struct Seen {
        char phase;
        int id;
        Vec2 location, previous, start;
    };
    void record(char phase, Touch* t) {
        seen.push_back({phase, t->getID(), t->getLocation(), t->getPreviousLocation(), t->getStartLocation()});
    }
    test::EngineHarness h;
    std::vector<Seen> seen;
};

// The previous location moves along with each phase while the start stays put. The pixels (100,
// 200), (120, 220) and (140, 240) become (50, 380), (60, 370) and (70, 360), and the last event
// still reports (50, 380) as its start.
TEST_F(ViewTouchTest, TouchCarriesDesignLocationsAndItsHistory) {
    send('b', 7, 100.f, 200.f);
    send('m', 7, 120.f, 220.f);
    send('e', 7, 140.f, 240.f);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].location, Vec2(50.f, 380.f));
    EXPECT_EQ(seen[1].location, Vec2(60.f, 370.f));
    EXPECT_EQ(seen[1].previous, Vec2(50.f, 380.f));
    EXPECT_EQ(seen[2].location, Vec2(70.f, 360.f));
    EXPECT_EQ(seen[2].start, Vec2(50.f, 380.f));
    for (const auto& s : seen) EXPECT_EQ(s.id, 7);
    // An ended touch is dropped from the view, which frees its id for the next finger.
    EXPECT_EQ(h.view()->getActiveTouchCount(), 0u);
}

// The view lets a phase through only if it fits what it knows of the id: begin needs a free id,
// the other phases an active one. Of the five calls, only the first begin and the cancel get
// through. Only the repeated begin is checked for a log line here.
TEST_F(ViewTouchTest, UnknownAndRepeatedIdsAreDropped) {
    send('m', 3, 10.f, 10.f);  // never began
    send('b', 3, 10.f, 10.f);
    send('b', 3, 20.f, 20.f);  // already down: logged, ignored
    send('c', 3, 30.f, 30.f);
    send('e', 3, 30.f, 30.f);  // already finished
    std::string phases;
    for (const auto& s : seen) phases += s.phase;
    EXPECT_EQ(phases, "bc");
    EXPECT_EQ(h.logs().count("already down"), 1u);
}

TEST_F(ViewTouchTest, SeveralFingersAreTrackedApart) {
    const int ids[] = {0, 1};
    const float xs[] = {100.f, 500.f}, ys[] = {100.f, 100.f};
    h.view()->handleTouchesBegin(2, ids, xs, ys);
    EXPECT_EQ(h.view()->getActiveTouchCount(), 2u);
    const float xs2[] = {500.f};
    const int ids2[] = {1};
    // Coordinates are matched by position in the arrays, not by id, so finger 1 reads ys[0]. Both
    // entries are 100, which gives y = 480 - 50 = 430.
    h.view()->handleTouchesEnd(1, ids2, xs2, ys);
    EXPECT_EQ(h.view()->getActiveTouchCount(), 1u);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].phase, 'e');
    EXPECT_EQ(seen[2].id, 1);
    EXPECT_EQ(seen[2].location, Vec2(250.f, 430.f));
}

}  // namespace
}  // namespace eng
