// The effect sprites: looping frames from creation, group 8's third background frame, the item
// burst that fades out and leaves its own icon, and null from every actor factory whose first
// frame is missing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ActorsFixture.h"
#include "Sprites/AuraSprite.h"
#include "Sprites/BackgroundSprite.h"
#include "Sprites/EnemySprite.h"
#include "Sprites/ExplosionSprite.h"
#include "Sprites/PlayerSprite.h"
#include "Sprites/PowerEffectSprite.h"

namespace {

using EffectSpritesTest = actors_test::ActorsFixture;

// The sprite is made through a function because the table is built before any test's SetUp has
// loaded the sheets. The steps in frames must ascend: the test only runs forward, and a smaller
// number would be checked against a later moment.
struct LoopCase {
    const char* name;
    std::function<eng::Sprite*()> make;
    // The frame shown at each checked step, in order.
    std::vector<std::pair<int, std::string>> frames;
};

class EffectLoopTest : public EffectSpritesTest, public ::testing::WithParamInterface<LoopCase> {};

// The frame counter is still 0 here, since SetUp steps the harness directly and not through run().
// Step 1 is therefore the first one after the sprite joins the scene.
TEST_P(EffectLoopTest, LoopsItsFramesFromCreation) {
    eng::Sprite* sprite = GetParam().make();
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    for (const auto& [at, name] : GetParam().frames) {
        // Turns the absolute step into the number still to run: for the aura's 1, 7, 13 and 19
        // that is 1, 6, 6 and 6.
        run(at - frame);
        EXPECT_TRUE(shows(sprite, name)) << name << " at frame " << at;
    }
}

// At 60 steps a second the checks lie 0.1 s apart for the aura (6 steps), 0.25 s for the explosion
// (15) and 0.3 s for the backgrounds (18). Each row ends on the image it began with, which proves
// the loop. At step 37 a two-frame background is back at its first image, while group 8 must show
// its third and return only at 55.
INSTANTIATE_TEST_SUITE_P(
    Sprites, EffectLoopTest,
    ::testing::Values(
        LoopCase{"Aura",
                 [] { return AuraSprite::create(); },
                 {{1, "main_ball_effect_1.png"}, {7, "main_ball_effect_2.png"}, {13, "main_ball_effect_3.png"},
                  {19, "main_ball_effect_1.png"}}},
        LoopCase{"Explosion",
                 [] { return ExplosionSprite::create(); },
                 {{1, "cut_in_back_1_1.png"}, {16, "cut_in_back_1_2.png"}, {31, "cut_in_back_1_1.png"}}},
        LoopCase{"BackgroundGroupOne",
                 [] { return BackgroundSprite::create(1); },
                 {{1, "main_back_1_1.png"}, {19, "main_back_1_2.png"}, {37, "main_back_1_1.png"}}},
        LoopCase{"BackgroundGroupSeven",
                 [] { return BackgroundSprite::create(7); },
                 {{1, "main_back_7_1.png"}, {19, "main_back_7_2.png"}, {37, "main_back_7_1.png"}}},
        LoopCase{"BackgroundGroupEightHasThreeFrames",
                 [] { return BackgroundSprite::create(8); },
                 {{1, "main_back_8_1.png"}, {19, "main_back_8_2.png"}, {37, "main_back_8_3.png"},
                  {55, "main_back_8_1.png"}}},
        LoopCase{"BackgroundGroupTen",
                 [] { return BackgroundSprite::create(10); },
                 {{1, "main_back_10_1.png"}, {19, "main_back_10_2.png"}, {37, "main_back_10_1.png"}}}),
    [](const ::testing::TestParamInfo<LoopCase>& row) { return std::string(row.param.name); });

// No step is run and the sprite is never added to the scene, so the first frame must already show
// when create() returns.
TEST_F(EffectSpritesTest, BackgroundKnowsItsGroup) {
    BackgroundSprite* background = BackgroundSprite::create(4);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getType(), 4);
    EXPECT_TRUE(shows(background, "main_back_4_1.png"));
}

// burst and icon are name prefixes to which the test adds the frame number: "main_ef_up" becomes
// "main_ef_up_8.png".
struct PowerCase {
    const char* name;
    bool up;
    std::string burst;
    std::string icon;
};

class PowerEffectTest : public EffectSpritesTest, public ::testing::WithParamInterface<PowerCase> {};

// Follows one timeline in steps of 1/60 s: the last burst image at 43, still no icon at 53, the
// icon added at 54 (0.9 s), its fifth image at 79 and its first again at 85. The run() counts are
// relative, so changing one shifts every later check.
TEST_P(PowerEffectTest, BurstFadesOutAndLeavesItsLoopingIcon) {
    const PowerCase& c = GetParam();
    PowerEffectSprite* effect = PowerEffectSprite::create(c.up);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getIsPowerUp(), c.up);
    EXPECT_TRUE(shows(effect, c.burst + "_1.png"));
    effect->setScale(0.5f);  // as an owner would; the icon height follows the scaled box
    scene->addChild(effect);

    run(43);  // 0.7 s: the eighth burst frame
    EXPECT_TRUE(shows(effect, c.burst + "_8.png"));
    run(10);  // the burst has faded out; 0.9 s not yet reached
    EXPECT_EQ(effect->getChildrenCount(), 0u);
    run(1);
    ASSERT_EQ(effect->getChildrenCount(), 1u);
    EXPECT_EQ(effect->getOpacity(), 0);

    eng::Sprite* icon = effect->getIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getParent(), effect);
    EXPECT_TRUE(shows(icon, c.icon + "_1.png"));
    EXPECT_FLOAT_EQ(icon->getPosition().x, 0.f);
    // The bounding box includes the scale of 0.5: a burst frame 200 high has a box 100 high, which
    // puts the icon at 65.
    EXPECT_FLOAT_EQ(icon->getPosition().y, 0.65f * effect->getBoundingBox().size.height);
    EXPECT_EQ(icon->getDisplayedOpacity(), 255);  // not hidden by the faded burst

    run(25);  // 4 icon frames of 0.1 s after it was added
    EXPECT_TRUE(shows(icon, c.icon + "_5.png"));
    // Now 31 steps after the icon was added. Five images of 6 steps take 30, so the loop has just
    // wrapped; the burst, in contrast, stays on its last image.
    run(6);
    EXPECT_TRUE(shows(icon, c.icon + "_1.png"));
    EXPECT_TRUE(shows(effect, c.burst + "_8.png"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PowerEffectTest,
                         ::testing::Values(PowerCase{"Up", true, "main_ef_up", "main_ef_icon_up"},
                                           PowerCase{"Down", false, "main_ef_down", "main_ef_icon_down"}),
                         [](const ::testing::TestParamInfo<PowerCase>& row) { return std::string(row.param.name); });

TEST_F(EffectSpritesTest, RestartedBurstReplacesItsIcon) {
    PowerEffectSprite* effect = PowerEffectSprite::create(true);
    ASSERT_NE(effect, nullptr);
    scene->addChild(effect);
    run(54);
    ASSERT_NE(effect->getIcon(), nullptr);
    // The first burst has faded the effect to 0, so the opacity is restored before the restart.
    effect->setOpacity(255);
    effect->startAction(true);
    run(54);
    // A count of 2 would mean that the first icon was left behind beside the new one.
    EXPECT_EQ(effect->getChildrenCount(), 1u);
    EXPECT_NE(effect->getIcon(), nullptr);
}

// No sheet loaded: every factory's first frame is missing.
class NoSheetsTest : public EffectSpritesTest {
protected:
    // SetUp calls this once the fixture is fully constructed, so the override takes effect and the
    // sheet loop is skipped.
    bool loadSheets() const override { return false; }
};

// make returns the base Node so that factories of different sprite classes fit in one table.
struct FactoryCase {
    const char* name;
    std::function<eng::Node*()> make;
    const char* logLine;
};

class MissingFrameFactoryTest : public NoSheetsTest, public ::testing::WithParamInterface<FactoryCase> {};

TEST_P(MissingFrameFactoryTest, FactoryWithoutItsFirstFrameGivesNullAndSaysSo) {
    // Drops whatever SetUp logged, so that the count below covers the factory call alone.
    harness.logs().clear();
    EXPECT_EQ(GetParam().make(), nullptr);
    EXPECT_EQ(harness.logs().count(GetParam().logLine), 1u);
    run(2);  // nothing half-made is left running
}

// Each log line names the first frame of its sprite, built from the arguments where there are any:
// group 3 asks for main_back_3_1.png, and the power flag chooses between the up and down names.
INSTANTIATE_TEST_SUITE_P(
    Factories, MissingFrameFactoryTest,
    ::testing::Values(
        FactoryCase{"Aura", [] { return AuraSprite::create(); }, "AuraSprite: no frame \"main_ball_effect_1.png\""},
        FactoryCase{"Explosion", [] { return ExplosionSprite::create(); },
                    "ExplosionSprite: no frame \"cut_in_back_1_1.png\""},
        FactoryCase{"Background", [] { return BackgroundSprite::create(3); },
                    "BackgroundSprite: no frame \"main_back_3_1.png\""},
        FactoryCase{"PowerUp", [] { return PowerEffectSprite::create(true); },
                    "PowerEffectSprite: no frame \"main_ef_up_1.png\""},
        FactoryCase{"PowerDown", [] { return PowerEffectSprite::create(false); },
                    "PowerEffectSprite: no frame \"main_ef_down_1.png\""},
        FactoryCase{"Player", [] { return PlayerSprite::create(); }, "PlayerSprite: no frame \"main_player_stay_1.png\""},
        FactoryCase{"Enemy", [] { return EnemySprite::create(1, 1); },
                    "EnemySprite: no frame \"main_enemy_1_1_stay_1.png\""}),
    [](const ::testing::TestParamInfo<FactoryCase>& row) { return std::string(row.param.name); });

// The sheets are loaded in this test, so null comes from the group number and not from a missing
// sheet. 0 and 11 lie just outside the lowest and highest groups used above, 1 and 10.
TEST_F(EffectSpritesTest, BackgroundOfAGroupWithoutFramesIsNull) {
    EXPECT_EQ(BackgroundSprite::create(11), nullptr);
    EXPECT_EQ(BackgroundSprite::create(0), nullptr);
}

}  // namespace
