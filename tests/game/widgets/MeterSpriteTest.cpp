// The bar gauge: built from two frames, full when new, clamped to 0..100, and null for names that
// cannot make it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "WidgetFixture.h"
#include "Widgets/MeterSprite.h"
#include "engine/nodes/ProgressTimer.h"

namespace {

using MeterSpriteTest = widget_test::WidgetFixture;

// The gauge and bar frame names shared by the tests below; the fixture loads the sheet before each
// test, so create() is expected to find both.
constexpr const char* kGauge = "main_enemy_hp_gauge_1.png";
constexpr const char* kBar = "main_enemy_hp_gauge_2.png";

TEST_F(MeterSpriteTest, NewMeterShowsAFullBarFillingFromTheLeft) {
    MeterSprite* meter = MeterSprite::create(kGauge, kBar);
    ASSERT_NE(meter, nullptr);
    EXPECT_FLOAT_EQ(meter->getPercentage(), 100.f);
    eng::ProgressTimer* bar = meter->getProgress();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, meter->getChildByTag(1));
    EXPECT_EQ(bar->getLocalZOrder(), 1);
    EXPECT_EQ(bar->getType(), eng::ProgressTimer::Type::BAR);
    EXPECT_EQ(bar->getMidpoint(), eng::Vec2(0.f, 0.f));
    EXPECT_EQ(bar->getBarChangeRate(), eng::Vec2(1.f, 0.f));
    const eng::Size size = meter->getContentSize();
    // The expected centre comes from the meter's own content size, so the check holds whatever
    // size the artwork has.
    EXPECT_EQ(bar->getPosition(), eng::Vec2(size.width / 2.f, size.height / 2.f));
    EXPECT_EQ(meter->getChildrenCount(), 1u);
}

struct ClampCase {
    // Becomes the last part of the generated test name, so it must be unique in the list and use
    // only letters and digits.
    const char* name;
    float set;
    float expected;
};

class MeterClampTest : public MeterSpriteTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(MeterClampTest, PercentageIsClampedToTheBar) {
    MeterSprite* meter = MeterSprite::create(kGauge, kBar);
    ASSERT_NE(meter, nullptr);
    meter->setPercentage(GetParam().set);
    EXPECT_FLOAT_EQ(meter->getPercentage(), GetParam().expected);
    // The bar is read as well as the meter, so clamping only in the getter would fail: after
    // setting 250, both must give 100.
    EXPECT_FLOAT_EQ(meter->getProgress()->getPercentage(), GetParam().expected);
}

// The NaN row needs its own handling in the setter, because each ordered comparison with NaN is
// false and an ordinary min/max clamp can let it through; the test wants 0.
INSTANTIATE_TEST_SUITE_P(Values, MeterClampTest,
                         ::testing::Values(ClampCase{"BelowZero", -5.f, 0.f}, ClampCase{"Zero", 0.f, 0.f},
                                           ClampCase{"Inside", 37.5f, 37.5f}, ClampCase{"Hundred", 100.f, 100.f},
                                           ClampCase{"Above", 250.f, 100.f},
                                           ClampCase{"NotANumber", std::nanf(""), 0.f}),
                         [](const ::testing::TestParamInfo<ClampCase>& row) { return std::string(row.param.name); });

TEST_F(MeterSpriteTest, NamesThatCannotMakeAMeterGiveNull) {
    EXPECT_EQ(MeterSprite::create(nullptr, kBar), nullptr);
    EXPECT_EQ(MeterSprite::create(kGauge, nullptr), nullptr);
    EXPECT_EQ(MeterSprite::create("no_such_gauge.png", kBar), nullptr);
    EXPECT_EQ(MeterSprite::create(kGauge, "no_such_bar.png"), nullptr);
    EXPECT_TRUE(harness.logs().contains("MeterSprite: no bar from frame \"no_such_bar.png\""));
}

// The bar is an ordinary child and can be removed from outside. Setting 50 afterwards must be
// harmless, and the value is not remembered: the meter reads 0, not 50 or the initial 100.
TEST_F(MeterSpriteTest, WithoutItsBarReadsZero) {
    MeterSprite* meter = MeterSprite::create(kGauge, kBar);
    ASSERT_NE(meter, nullptr);
    meter->removeChildByTag(MeterSprite::kTagProgress);
    meter->setPercentage(50.f);
    EXPECT_EQ(meter->getProgress(), nullptr);
    EXPECT_FLOAT_EQ(meter->getPercentage(), 0.f);
}

}  // namespace
