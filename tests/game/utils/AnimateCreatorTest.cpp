// Frame animations from a name pattern: the frames they show, frame by frame, counting up and
// down, and what missing frames and bad patterns give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utils/AnimateCreator.h"
#include "engine/actions/Animation.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/director/Director.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"
#include "harness/EngineHarness.h"

namespace {

// Builds animations from a numbered name pattern or a list of names and checks them in two ways:
// by reading the animation object, and by playing it on a sprite and noting which frames appear.
// SetUp() loads the sheet and puts the sprite in a running scene, and play() steps that scene and
// returns the names seen. The sheet has this pattern's frames 1 to 3, so a range beyond those
// numbers tests missing frames. The pattern check also has its own table of valid and invalid
// strings.
constexpr const char* kPattern = "chanse_box_flash_%d.png";

class AnimateCreatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sheet has to be cached before a test builds an animation, since frames are looked up
        // there by name.
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("main_gameimage3.plist");
        scene = eng::Scene::create();
        harness.director()->runWithScene(scene);
        sprite = eng::Sprite::create();
        // The sprite must belong to the running scene, or its actions would not advance when the
        // harness steps.
        scene->addChild(sprite);
    }

    eng::SpriteFrame* frame(const std::string& name) {
        return eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }

    // The frame names the sprite shows on each frame of the animation, changes only.
    std::vector<std::string> play(eng::Animate* animate, const std::vector<std::string>& candidates) {
        sprite->runAction(animate);
        std::vector<std::string> shown;
        for (int i = 0; i < 60; ++i) {
            // Steps of 0.05 s are half the 0.1 s delay used by the tests, so no frame is passed
            // over. Sixty of them make 3 s, ten times the length of a three-frame animation.
            harness.step(1, 0.05f);
            for (const std::string& name : candidates)
                if (sprite->getSpriteFrame() == frame(name) && (shown.empty() || shown.back() != name))
                    shown.push_back(name);
        }
        return shown;
    }

    eng::test::EngineHarness harness;
    eng::Scene* scene = nullptr;
    eng::Sprite* sprite = nullptr;
    const std::vector<std::string> all = {"chanse_box_flash_1.png", "chanse_box_flash_2.png", "chanse_box_flash_3.png"};
};

TEST_F(AnimateCreatorTest, CountsUpFromFirstToLast) {
    EXPECT_EQ(play(AnimateCreator::createAnimate(kPattern, 1, 3, 0.1f), all), all);
}

TEST_F(AnimateCreatorTest, CountsDownWhenFirstIsGreater) {
    EXPECT_EQ(play(AnimateCreator::createAnimate(kPattern, 3, 1, 0.1f), all),
              (std::vector<std::string>{"chanse_box_flash_3.png", "chanse_box_flash_2.png", "chanse_box_flash_1.png"}));
}

TEST_F(AnimateCreatorTest, EqualBoundsGiveOneFrame) {
    // Both bounds are included, so 2 to 2 gives one frame and not an empty range.
    eng::Animation* animation = AnimateCreator::createAnimation(kPattern, 2, 2, 0.1f);
    ASSERT_EQ(animation->getFrameCount(), 1u);
    EXPECT_EQ(animation->getFrame(0), frame("chanse_box_flash_2.png"));
    EXPECT_EQ(play(eng::Animate::create(animation), all), std::vector<std::string>{"chanse_box_flash_2.png"});
}

TEST_F(AnimateCreatorTest, PlaysOnceAtTheGivenDelayAndKeepsItsLastFrame) {
    eng::Animation* animation = AnimateCreator::createAnimation(kPattern, 1, 3, 0.1f);
    EXPECT_EQ(animation->getLoops(), 1u);
    EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0.1f);
    EXPECT_FALSE(animation->getRestoreOriginalFrame());
    // Three frames of 0.1 s each.
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);
    // Played only to get well past the end; the list of names is not needed.
    play(eng::Animate::create(animation), all);
    EXPECT_EQ(sprite->getSpriteFrame(), frame("chanse_box_flash_3.png"));
}

TEST_F(AnimateCreatorTest, ListFormKeepsListOrder) {
    // Neither rising nor falling, so any sorting of the names would show up.
    const std::vector<std::string> names = {"chanse_box_flash_2.png", "chanse_box_flash_1.png", "chanse_box_flash_3.png"};
    EXPECT_EQ(play(AnimateCreator::createAnimate(names, 0.1f), all), names);
}

TEST_F(AnimateCreatorTest, MissingFramesAreSkippedWithOneLine) {
    eng::LogCapture logs;
    // 0 to 4 asks for five numbers, of which 0 and 4 do not exist. The gaps close up, so index 0
    // holds the frame numbered 1, and a single log line reports both.
    eng::Animation* animation = AnimateCreator::createAnimation(kPattern, 0, 4, 0.1f);
    ASSERT_EQ(animation->getFrameCount(), 3u);
    EXPECT_EQ(animation->getFrame(0), frame("chanse_box_flash_1.png"));
    EXPECT_EQ(logs.count("AnimateCreator: 2 of 5 frames missing"), 1u);
}

struct PatternCase {
    const char* name;
    const char* pattern;
    bool valid;
};

class FramePatternTest : public ::testing::TestWithParam<PatternCase> {};

// The pattern is filled in with one int, printf style, so a second field or one of another type
// would read an argument that does not match. A doubled percent sign is literal text and does not
// count as a field, while a lone one at the end makes the pattern invalid.
TEST_P(FramePatternTest, OnlyOneIntegerFieldIsAFramePattern) {
    EXPECT_EQ(AnimateCreator::isFramePattern(GetParam().pattern), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Patterns, FramePatternTest,
                         ::testing::Values(PatternCase{"Plain", "a_%d.png", true},
                                           PatternCase{"Padded", "a_%02d.png", true},
                                           PatternCase{"PercentLiteral", "100%%_%d.png", true},
                                           PatternCase{"NoField", "a.png", false},
                                           PatternCase{"TwoFields", "main_enemy_%d_%d.png", false},
                                           PatternCase{"StringField", "a_%s.png", false},
                                           PatternCase{"LongField", "a_%ld.png", false},
                                           PatternCase{"TrailingPercent", "a_%d%", false},
                                           PatternCase{"Null", nullptr, false}),
                         [](const ::testing::TestParamInfo<PatternCase>& row) { return std::string(row.param.name); });

TEST_F(AnimateCreatorTest, BadPatternGivesAnEmptyAnimationThatPlaysSafely) {
    eng::LogCapture logs;
    // The caller still gets an animate object, not null, so it can be run without a check; it has
    // no frames and the sprite shows nothing.
    eng::Animate* animate = AnimateCreator::createAnimate("main_enemy_%d_%s.png", 1, 3, 0.1f);
    ASSERT_NE(animate, nullptr);
    EXPECT_EQ(animate->getAnimation()->getFrameCount(), 0u);
    EXPECT_TRUE(logs.contains("is not a frame pattern"));
    EXPECT_TRUE(play(animate, all).empty());
}

}  // namespace
