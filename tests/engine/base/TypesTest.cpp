// Geometry the game's hit and miss tests read: rectangle edges count as inside, touching boxes
// intersect, and transforms invert.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Types.h"

namespace eng {
namespace {

struct PointCase {
    const char* name;
    Vec2 point;
    bool inside;
};

class RectContainsTest : public ::testing::TestWithParam<PointCase> {};

// The bounds are closed on all four sides: x = 10 and x = 40 are inside, while 9.99 is out. A
// half-open test would lose the right and top edges.
TEST_P(RectContainsTest, EdgesCountAsInside) {
    const Rect box(10.f, 20.f, 30.f, 40.f);  // x 10..40, y 20..60
    EXPECT_EQ(box.containsPoint(GetParam().point), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(Points, RectContainsTest,
                         ::testing::Values(PointCase{"Centre", {25.f, 40.f}, true},
                                           PointCase{"LeftEdge", {10.f, 40.f}, true},
                                           PointCase{"RightEdge", {40.f, 40.f}, true},
                                           PointCase{"BottomEdge", {25.f, 20.f}, true},
                                           PointCase{"TopRightCorner", {40.f, 60.f}, true},
                                           PointCase{"JustLeft", {9.99f, 40.f}, false},
                                           PointCase{"JustAbove", {25.f, 60.01f}, false}),
                         [](const auto& row) { return std::string(row.param.name); });

// The gaps are small on purpose. A box starting at x = 10.5 misses the edge at 10 by half a point,
// and one from y = -6 with height 5 ends at -1, just below 0.
TEST(RectTest, TouchingBoxesIntersectAndSeparatedOnesDoNot) {
    const Rect box(0.f, 0.f, 10.f, 10.f);
    EXPECT_TRUE(box.intersectsRect(Rect(10.f, 0.f, 5.f, 5.f)));    // shares the right edge
    EXPECT_TRUE(box.intersectsRect(Rect(2.f, 2.f, 2.f, 2.f)));     // inside
    EXPECT_FALSE(box.intersectsRect(Rect(10.5f, 0.f, 5.f, 5.f)));
    EXPECT_FALSE(box.intersectsRect(Rect(0.f, -6.f, 5.f, 5.f)));
    EXPECT_EQ(box.getMidX(), 5.f);
    // The union spans x from 0 to 21 and y from -5 to 10, so its height is 15.
    EXPECT_EQ(box.unionWithRect(Rect(20.f, -5.f, 1.f, 1.f)), Rect(0.f, -5.f, 21.f, 15.f));
}

// Checks the order of composition: child.then(parent) applies the child first, as a point goes
// from a node into its parent's space. Swapping the two would move the result, because both also
// translate. Going back through the inverse adds rounding, so that check has the wider tolerance.
TEST(AffineTransformTest, ComposedTransformInvertsBackToThePoint) {
    const AffineTransform child{0.f, -2.f, 2.f, 0.f, 5.f, 7.f};  // scale 2, a quarter turn, moved
    const AffineTransform parent{0.5f, 0.f, 0.f, 0.5f, 100.f, 50.f};
    const AffineTransform world = child.then(parent);
    const Vec2 p(3.f, 4.f);
    EXPECT_TRUE(world.apply(p).fuzzyEquals(parent.apply(child.apply(p)), 1e-5f));
    EXPECT_TRUE(world.inverted().apply(world.apply(p)).fuzzyEquals(p, 1e-4f));
}

// Named grey is 166, not the middle value 128. The float colour divides each channel by 255, so an
// alpha of 255 becomes exactly 1.
TEST(ColorTest, NamedColoursHaveTheEnginesValues) {
    EXPECT_EQ(Color3B::GRAY, Color3B(166, 166, 166));
    EXPECT_EQ(Color3B::WHITE, Color3B(255, 255, 255));
    EXPECT_EQ(Color4B(Color3B::BLACK, 128), Color4B(0, 0, 0, 128));
    const Color4F grey(Color4B(166, 166, 166, 255));
    EXPECT_FLOAT_EQ(grey.r, 166.f / 255.f);
    EXPECT_FLOAT_EQ(grey.a, 1.f);
}

}  // namespace
}  // namespace eng
