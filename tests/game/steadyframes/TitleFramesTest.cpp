// The title as the game opens: its opening animation, then the title waiting for a tap.
#include <gtest/gtest.h>

#include "Screens/TitleLayer.h"
#include "Utils/SoundManager.h"
#include "game/startup/GameBoot.h"
#include "game/steadyframes/SteadyFrames.h"

namespace steady_test {
namespace {

class TitleFramesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Playing a sound still resolves its file each time; that cost is measured apart.
        SoundManager::getInstance()->setSoundEnable(false);
        SoundManager::getInstance()->setBackgroundMusicEnable(false);
        ASSERT_TRUE(boot.launch());
        title = dynamic_cast<TitleLayer*>(eng::Director::getInstance()->getRunningScene());
        ASSERT_NE(title, nullptr);
        ASSERT_NE(title->getChildByTag(TitleLayer::TagOpening), nullptr);
    }

    game_test::GameBoot boot{{640.f, 1136.f}};
    TitleLayer* title = nullptr;
};

// Every frame of the opening between the moments it puts up or takes down a picture.
TEST_F(TitleFramesTest, OpeningAllocatesOnlyWhenItPutsUpOrTakesDownAPicture) {
    boot.step();  // the first frame sets the opening going
    int steady = 0;
    int frame = 1;
    for (; frame < 600 && title->getChildByTag(TitleLayer::TagOpening); ++frame) {
        const Frame f = countFrame([&] { boot.step(); });
        if (f.addedOrRemoved) continue;
        ++steady;
        EXPECT_EQ(f.allocations, 0u) << "frame " << frame << " (BM_TRACE_ALLOCATIONS=1 shows where)";
    }
    EXPECT_EQ(title->getChildByTag(TitleLayer::TagOpening), nullptr) << "the opening ends";
    // About four seconds, with some twenty steps that put up or take down pictures.
    EXPECT_GT(steady, 200);
    EXPECT_GE(steady, frame - 25);
}

TEST_F(TitleFramesTest, WaitingTitleAllocatesNothing) {
    boot.harness().advance(6.f);
    ASSERT_EQ(title->getChildByTag(TitleLayer::TagOpening), nullptr);
    boot.step(2);
    eng::test::AllocationScope scope;
    boot.step(300);
    EXPECT_EQ(scope.allocations(), 0u);
}

}  // namespace
}  // namespace steady_test
