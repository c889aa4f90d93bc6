// Screen geometry helpers on real view set-ups: the visible rectangle's nine points (re-read at
// every call), the frame-shape tests, and the background scale that is fixed at its first value.
#include <gtest/gtest.h>

#include <string>

#include "Utils/GameViewHelper.h"
#include "Utils/VisibleRect.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/nodes/Label.h"
#include "harness/EngineHarness.h"

namespace {

// Sets up views of different frame sizes and compares the geometry helpers with values worked out
// by hand. The harness gives portrait frames a design 320 wide, so a 640 by 854 frame is halved to
// 320 by 427. A test builds its harness before it asks a helper, because the helpers read the
// current view. Some answers follow a later change of the view, while the background scale keeps
// its first result.
TEST(VisibleRectTest, NinePointsOfTheVisibleArea) {
    eng::test::EngineHarness harness({640.f, 854.f});
    const eng::Rect r = VisibleRect::getVisibleRect();
    ASSERT_FLOAT_EQ(r.size.width, 320.f);
    ASSERT_FLOAT_EQ(r.size.height, 427.f);
    // The points are built from the origin as well as the size, with y growing upwards, so top is
    // y + h and bottom is y.
    const float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    EXPECT_EQ(VisibleRect::left(), eng::Vec2(x, y + h / 2));
    EXPECT_EQ(VisibleRect::right(), eng::Vec2(x + w, y + h / 2));
    EXPECT_EQ(VisibleRect::top(), eng::Vec2(x + w / 2, y + h));
    EXPECT_EQ(VisibleRect::bottom(), eng::Vec2(x + w / 2, y));
    EXPECT_EQ(VisibleRect::center(), eng::Vec2(x + w / 2, y + h / 2));
    EXPECT_EQ(VisibleRect::leftTop(), eng::Vec2(x, y + h));
    EXPECT_EQ(VisibleRect::rightTop(), eng::Vec2(x + w, y + h));
    EXPECT_EQ(VisibleRect::leftBottom(), eng::Vec2(x, y));
    EXPECT_EQ(VisibleRect::rightBottom(), eng::Vec2(x + w, y));
    // Compared exactly, not within a tolerance, because the tutorial screen test also checks for
    // this height with ==.
    EXPECT_EQ(VisibleRect::top().y, 427.f);
}

TEST(VisibleRectTest, FollowsAChangeOfTheView) {
    eng::test::EngineHarness harness({640.f, 960.f});
    EXPECT_FLOAT_EQ(VisibleRect::top().y, 480.f);
    harness.view()->setFrameSize(640.f, 1136.f);
    // The design resolution is set again after the frame size. With the width fixed at 320, 1136 /
    // 640 * 320 gives a height of 568.
    harness.view()->setDesignResolutionSize(320.f, 480.f, eng::ResolutionPolicy::FIXED_WIDTH);
    EXPECT_FLOAT_EQ(VisibleRect::top().y, 568.f);
    EXPECT_FLOAT_EQ(VisibleRect::center().y, 284.f);
}

struct FrameCase {
    const char* name;
    float width, height;
    // Wider than 2:3 but still portrait: 768 / 1024 is 0.75 and counts, 640 / 960 is the limit
    // itself and does not, and a landscape frame is excluded.
    bool widePortrait;
    // True for the 2:3 frame only.
    bool iphone4s;
    bool portrait;
};

class FrameShapeTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameShapeTest, ShapeTestsReadTheFrame) {
    const FrameCase& c = GetParam();
    eng::test::EngineHarness harness({c.width, c.height});
    EXPECT_EQ(GameViewHelper::isAspectRatioWidePortrait(), c.widePortrait);
    EXPECT_EQ(GameViewHelper::isIphone4s(), c.iphone4s);
    EXPECT_EQ(GameViewHelper::isOrientationPortrait(), c.portrait);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameShapeTest,
                         ::testing::Values(FrameCase{"Exactly2by3", 640.f, 960.f, false, true, true},
                                           FrameCase{"Tall", 640.f, 1136.f, false, false, true},
                                           FrameCase{"Tablet3by4", 768.f, 1024.f, true, false, true},
                                           FrameCase{"Short427", 640.f, 854.f, true, false, true},
                                           FrameCase{"Landscape", 960.f, 640.f, false, false, false}),
                         [](const ::testing::TestParamInfo<FrameCase>& row) { return std::string(row.param.name); });

TEST(GameViewHelperTest, BackgroundScaleKeepsItsFirstValue) {
    eng::test::EngineHarness harness({640.f, 1136.f});
    const eng::Vec2 first = GameViewHelper::getBGScaleRate();
    EXPECT_FLOAT_EQ(first.x, 1.f);
    // The visible height of 568 against a design height of 480, about 1.18.
    EXPECT_FLOAT_EQ(first.y, 568.f / 480.f);
    harness.view()->setFrameSize(640.f, 960.f);
    harness.view()->setDesignResolutionSize(320.f, 480.f, eng::ResolutionPolicy::FIXED_WIDTH);
    // The view is now 480 high and would give 1, but the first value stays. The next test expects
    // 1 by 1, so the kept value must not carry over into it.
    EXPECT_EQ(GameViewHelper::getBGScaleRate(), first);
}

TEST(GameViewHelperTest, BackgroundScaleOnAWideWindowUsesTheWideDesign) {
    eng::test::EngineHarness harness({960.f, 640.f});
    const eng::Vec2 rate = GameViewHelper::getBGScaleRate();
    EXPECT_FLOAT_EQ(rate.x, 1.f);
    EXPECT_FLOAT_EQ(rate.y, 1.f);
}

TEST(GameViewHelperTest, NativeScreenScaleLogsOnceAndIsVisibleOverFrame) {
    eng::test::EngineHarness harness({640.f, 960.f});
    const eng::Vec2 scale = GameViewHelper::getNativeScreenScale();
    // Visible size over frame size: 320 / 640 and 480 / 960. The second call below is there for
    // the log counts, which must stay at one line each.
    EXPECT_FLOAT_EQ(scale.x, 0.5f);
    EXPECT_FLOAT_EQ(scale.y, 0.5f);
    (void)GameViewHelper::getNativeScreenScale();
    EXPECT_EQ(harness.logs().count("native framesize = 640.000000 960.000000"), 1u);
    EXPECT_EQ(harness.logs().count("visible size = 320.000000 480.000000"), 1u);
    EXPECT_FLOAT_EQ(GameViewHelper::getAdHeight(), 50.f);
}

TEST(GameViewHelperTest, LabelFontSizeIsTruncatedToWholePoints) {
    eng::test::EngineHarness harness;
    eng::Label* label = eng::Label::createWithTTF("12", "Basic.ttf", 20.f);
    ASSERT_NE(label, nullptr);
    // The fraction is cut off, not rounded: 31.7 becomes 31, and the font file stays as it was.
    GameViewHelper::changeLabelTTFFontSize(label, 31.7f);
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 31.f);
    EXPECT_EQ(label->getTTFConfig().fontFilePath, "Basic.ttf");
    // A null label is accepted and only logged.
    GameViewHelper::changeLabelTTFFontSize(nullptr, 10.f);
    EXPECT_TRUE(harness.logs().contains("changeLabelTTFFontSize: no label"));
}

}  // namespace
