// The app leaving during a decided match (its result panel or its last seconds): no pause
// overlay, and coming back resumes everything, so the ending runs on to its records.
#include <gtest/gtest.h>

#include "Utils/PrivateUserDefault.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/resources/SpriteFrameCache.h"
#include "game/scene/SceneFixture.h"
#include "game/startup/GameBoot.h"

namespace scene_test {
namespace {

TEST(DecidedMatchTest, BackgroundShowsNoOverlayAndForegroundResumesPlay) {
    game_test::GameBoot boot;
    ASSERT_TRUE(boot.launch());
    boot.step(2);
    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("main_gameimage2.plist");
    PrivateUserDefault::setShowTutorial(false);
    PrivateUserDefault::setCurrentStage(3);
    TestScene* scene = TestScene::create(GameModeStory);
    ASSERT_NE(scene, nullptr);
    eng::Director::getInstance()->replaceScene(scene);
    boot.step(3);
    boot.harness().tap({160.f, 200.f});
    boot.step();
    ASSERT_TRUE(scene->getIsGameStart());

    scene->setMatchDecided();
    boot.background();
    EXPECT_EQ(scene->getChildByTag(GameScene::kTagPause), nullptr);
    boot.foreground();
    EXPECT_FALSE(eng::Director::getInstance()->isPaused());
    EXPECT_TRUE(eng::SimpleAudioEngine::getInstance()->isBackgroundMusicPlaying());
}

}  // namespace
}  // namespace scene_test
