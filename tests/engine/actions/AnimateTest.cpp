// Frame animations: which frame shows when, what stays at the end, and restarting.
#include <string>
#include <vector>

#include "ActionsFixture.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrame.h"

namespace actions_test {
namespace {

using namespace eng;

// Adds a sprite showing "original" to the running scene. That frame sits at index 0, so f1 to f3
// have the indices 1 to 3, and the RefPtrs keep the frames alive for the whole test.
class AnimateTest : public ActionsTest {
protected:
    void SetUp() override {
        // The base creates the scene that the sprite is added to, so it must run first.
        ActionsTest::SetUp();
        for (const char* name : {"original", "f1", "f2", "f3"})
            frames.emplace_back(SpriteFrame::create(name, nullptr, Rect(0, 0, 8, 8), false, Vec2(), Size(8, 8)));
        sprite = Sprite::createWithSpriteFrame(frames[0].get());
        scene->addChild(sprite);
    }
    Animation* threeFrames(float delay, unsigned loops = 1) {
        return Animation::createWithSpriteFrames({frames[1].get(), frames[2].get(), frames[3].get()}, delay, loops);
    }
    std::string shown() const { return sprite->getSpriteFrame()->getName(); }
    // The frame name after each of `count` frames.
    std::vector<std::string> play(int count) {
        // Each name is taken after its step, so the first entry is the picture after frame 1, not
        // the one before playing.
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            step();
            out.push_back(shown());
        }
        return out;
    }

    std::vector<RefPtr<SpriteFrame>> frames;
    Sprite* sprite = nullptr;
};

// Expands runs into one name per frame: {{"f1", 2}, {"f2", 1}} gives f1, f1, f2.
std::vector<std::string> repeated(std::initializer_list<std::pair<const char*, int>> runs) {
    std::vector<std::string> out;
    for (const auto& [name, n] : runs) out.insert(out.end(), static_cast<std::size_t>(n), name);
    return out;
}

// A delay of 0.1 s is 6 frames. The change to f2 falls on step 6, so f1 is seen only on steps 1 to
// 5, f2 on 6 to 11 and f3 from 12 on. The action ends at step 18, and f3 stays for the rest.
TEST_F(AnimateTest, FramesChangeAtMultiplesOfTheDelayAndTheLastStays) {
    sprite->runAction(Animate::create(threeFrames(0.1f)));
    // Queuing the action does not touch the picture; the first step does.
    EXPECT_EQ(shown(), "original");
    EXPECT_EQ(play(24), repeated({{"f1", 5}, {"f2", 6}, {"f3", 13}}));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, RestoringTheOriginalFrameIsOptIn) {
    Animation* animation = threeFrames(0.05f);
    EXPECT_FALSE(animation->getRestoreOriginalFrame());
    animation->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(animation));
    // At 3 frames per picture the animation ends on step 9, which is also the first to show the
    // original again.
    EXPECT_EQ(play(11), repeated({{"f1", 2}, {"f2", 3}, {"f3", 3}, {"original", 3}}));
}

TEST_F(AnimateTest, StoppingLeavesTheCurrentFrame) {
    // The actors' lose and win animations freeze on the current frame at the end of a match.
    sprite->runAction(RepeatForever::create(Animate::create(threeFrames(0.1f))));
    // Step 8 lies within f2, which would give way to f3 at step 12 if the action were still
    // running.
    step(8);
    sprite->stopAllActions();
    step(10);
    EXPECT_EQ(shown(), "f2");
}

TEST_F(AnimateTest, LoopsAndRepeatsPlayTheFramesAgain) {
    sprite->runAction(Animate::create(threeFrames(0.05f, 2)));
    // One round takes 9 frames. The second f1 starts on step 9 and gets its full 3 frames, while
    // the first is seen for 2 because sampling begins after one step.
    EXPECT_EQ(play(21), repeated({{"f1", 2}, {"f2", 3}, {"f3", 3}, {"f1", 3}, {"f2", 3}, {"f3", 7}}));
    sprite->runAction(Sequence::create(Repeat::create(Animate::create(threeFrames(0.05f)), 2),
                                       CallFunc::create([] {})));
    EXPECT_EQ(play(21), repeated({{"f1", 2}, {"f2", 3}, {"f3", 3}, {"f1", 3}, {"f2", 3}, {"f3", 7}}));
}

TEST_F(AnimateTest, RetainedAnimateRunsAgainFromTheFirstFrame) {
    // Actors build their animations once and wrap them again and again.
    RefPtr<Animate> stroke(Animate::create(threeFrames(0.1f)));
    // The same object is run inside a Sequence, then a Repeat, then directly. Each run must count
    // from zero: progress left from the 14 steps would show f3 instead of f1.
    sprite->runAction(Sequence::create(stroke.get(), CallFunc::create([] {})));
    step(14);
    ASSERT_EQ(shown(), "f3");
    sprite->stopAllActions();
    sprite->runAction(Repeat::create(stroke.get(), 1));
    EXPECT_EQ(play(6), repeated({{"f1", 5}, {"f2", 1}}));
    sprite->stopAllActions();
    sprite->runAction(stroke.get());
    EXPECT_EQ(play(1), repeated({{"f1", 1}}));
}

TEST_F(AnimateTest, RestartedEveryFrameStaysOnTheFirstFrame) {
    // The walking opponent restarts its move animation on every frame.
    RefPtr<Animate> walk(Animate::create(threeFrames(0.1f)));
    // Leaving f1 takes 6 steps in one run, so 20 steps would show it if progress survived a
    // restart.
    for (int i = 0; i < 20; ++i) {
        sprite->stopAllActions();
        sprite->runAction(walk.get());
        step();
        ASSERT_EQ(shown(), "f1") << "frame " << frame;
    }
}

TEST_F(AnimateTest, DurationAndFramesAreReadable) {
    Animation* animation = threeFrames(0.2f, 3);
    // 3 frames x 0.2 s x 3 loops = 1.8 s. The frame list still holds 3 entries, as loops do not
    // multiply it.
    EXPECT_FLOAT_EQ(animation->getDuration(), 1.8f);
    EXPECT_FLOAT_EQ(Animate::create(animation)->getDuration(), 1.8f);
    ASSERT_EQ(animation->getFrames().size(), 3u);
    EXPECT_EQ(animation->getFrames().at(1), frames[2].get());
    // Game code shows a chosen frame of an animation directly.
    sprite->setSpriteFrame(animation->getFrame(2));
    EXPECT_EQ(shown(), "f3");
}

TEST_F(AnimateTest, MissingFramesAreSkippedAndANonSpriteTargetIsHarmless) {
    // The null entry is dropped when the animation is built, so the count is 2 and the remaining
    // frames take 0.2 s, or 12 steps.
    Animation* animation = Animation::createWithSpriteFrames({frames[1].get(), nullptr, frames[3].get()}, 0.1f);
    EXPECT_EQ(animation->getFrameCount(), 2u);
    EXPECT_TRUE(logs().contains("missing sprite frame"));
    node->runAction(Animate::create(animation));
    step(15);
    EXPECT_TRUE(logs().contains("not a sprite"));
    // An animation without frames has nothing to show and leaves the picture alone.
    sprite->runAction(Animate::create(Animation::create()));
    step(2);
    EXPECT_EQ(shown(), "original");
}

TEST_F(AnimateTest, FramesMayCountDown) {
    sprite->runAction(Animate::create(
        Animation::createWithSpriteFrames({frames[3].get(), frames[2].get(), frames[1].get()}, 0.05f)));
    EXPECT_EQ(play(10), repeated({{"f3", 2}, {"f2", 3}, {"f1", 5}}));
}

TEST_F(AnimateTest, FlipActionsSetTheSpritePicture) {
    // Instant actions in a sequence all run within one step, so the second FlipY has already
    // undone the first when the checks run.
    sprite->runAction(Sequence::create(FlipX::create(true), FlipY::create(true), FlipY::create(false)));
    node->runAction(FlipX::create(true));
    step();
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_FALSE(sprite->isFlippedY());
    EXPECT_TRUE(logs().contains("FlipX: the target is not a sprite"));
}

}  // namespace
}  // namespace actions_test
