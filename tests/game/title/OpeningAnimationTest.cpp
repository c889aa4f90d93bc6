// The opening: its three phases in time, where portraits enter, the hidden flash, and its end
// handing the menus back to the title.
#include <algorithm>

#include "Screens/OpeningAnimationSprite.h"
#include "Utils/PrivateUserDefault.h"
#include "Utils/VisibleRect.h"
#include "engine/audio/SimpleAudioEngine.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrame.h"
#include "game/title/TitleFixture.h"

namespace {

using title_test::TitleTest;

// The opening alone on a plain scene, so that its children can be read at any time.
class OpeningTest : public TitleTest {
protected:
    void SetUp() override {
        host = eng::Scene::create();
        eng::Director::getInstance()->replaceScene(host);
        boot.step();
        opening = OpeningAnimationSprite::create();
        ASSERT_NE(opening.get(), nullptr);
        host->addChild(opening.get());
    }
    // Runs frames up to `seconds` after the opening was created.
    void runTo(float seconds) {
        while (elapsed + 1e-4f < seconds) {
            boot.step();
            elapsed += 1.f / 60.f;
            watch();
        }
    }
    // The first x each portrait slot is seen at, per portrait in order of appearance.
    void watch() {
        if (!opening || opening->getParent() != host) return;
        for (int slot = 1; slot <= 4; ++slot) {
            auto* s = opening->getSlot(slot);
            if (!s || !s->getSpriteFrame()) continue;
            const std::string& name = s->getSpriteFrame()->getName();
            if (std::find(seen.begin(), seen.end(), name) == seen.end()) {
                seen.push_back(name);
                firstX.push_back(s->getPositionX());
                width.push_back(s->getBoundingBox().size.width);
            }
        }
    }
    std::size_t playsOf(const char* file) const {
        std::size_t n = 0;
        for (const auto& call : eng::SimpleAudioEngine::getInstance()->getCalls("playEffect")) n += call.path == file;
        return n;
    }

    eng::Scene* host = nullptr;
    eng::RefPtr<OpeningAnimationSprite> opening;  // held, so it can be read after it removes itself
    float elapsed = 0.f;
    std::vector<std::string> seen;  // frame names, in order of appearance
    std::vector<float> firstX;
    std::vector<float> width;
};

TEST_F(OpeningTest, PortraitsEnterInThreePhasesFromAlternateEdges) {
    const eng::Vec2 centre = VisibleRect::center();
    runTo(1.0f);
    EXPECT_EQ(playsOf("SE_Move_1.mp3"), 4u);
    ASSERT_EQ(seen.size(), 4u);
    for (int k = 1; k <= 4; ++k) {
        auto* s = opening->getSlot(k);
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->getPositionX(), centre.x) << k;
        // The lower half: the top edge on the centre line.
        EXPECT_FLOAT_EQ(s->getBoundingBox().getMaxY(), centre.y) << k;
    }
    // Phase 1 has closed at 1.15: portraits 1 to 3 are gone, portrait 4 lies flat until 1.65.
    runTo(1.3f);
    EXPECT_EQ(opening->getChildrenCount(), 2u);
    runTo(2.3f);
    EXPECT_EQ(playsOf("SE_Move_1.mp3"), 8u);
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(opening->getChildrenCount(), 5u);
    for (int k = 1; k <= 4; ++k) EXPECT_FLOAT_EQ(opening->getSlot(k)->getBoundingBox().getMinY(), centre.y) << k + 4;
    // Phase 2's close leads straight into phase 3 once the portraits are flat (2.70).
    runTo(2.8f);
    EXPECT_EQ(playsOf("SE_Move_1.mp3"), 9u);
    runTo(3.0f);
    EXPECT_EQ(playsOf("SE_Move_1.mp3"), 10u);
    ASSERT_EQ(seen.size(), 11u);
    EXPECT_EQ(seen[0], "opening_enemy_1.png");
    EXPECT_EQ(seen[9], "opening_enemy_10.png");
    EXPECT_EQ(seen[10], "opening_enemy_10_flash.png");

    const float right = VisibleRect::right().x;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Slot order: portraits 1-8, then 9 (from the right), 10 and the flash (from the left).
        const bool fromRight = i < 8 ? (i % 2 == 0) : i == 8;
        if (fromRight)
            EXPECT_GT(firstX[i], right) << "picture " << i + 1;
        else
            EXPECT_LT(firstX[i], 0.f) << "picture " << i + 1;
        EXPECT_GT(firstX[i], fromRight ? right : -width[i] / 2.f - 0.01f) << "picture " << i + 1;
    }
}

TEST_F(OpeningTest, FlashStaysHiddenUntilTheShotSound) {
    runTo(3.1f);
    auto* flash = opening->getSlot(3);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->getOpacity(), 0);
    EXPECT_EQ(playsOf("SE_Shot.mp3"), 0u);
    runTo(3.35f);
    EXPECT_EQ(playsOf("SE_Shot.mp3"), 1u);
    EXPECT_EQ(flash->getOpacity(), 255);
}

TEST_F(OpeningTest, UnderAnotherParentItStillEndsAndRemovesItself) {
    runTo(3.7f);
    EXPECT_EQ(opening->getParent(), host);
    runTo(3.9f);
    EXPECT_EQ(host->getChildrenCount(), 0u);
    EXPECT_TRUE(boot.harness().logs().contains("the parent is not the title"));
}

TEST_F(TitleTest, WithMusicOffTheOpeningStillGivesTheMenusBackAndPlaysNoTune) {
    boot.store()->setBoolForKey("music_state", true);
    PrivateUserDefault::setShowAnimation(true);
    auto* title = runTitle();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->getChildByTag(TitleLayer::TagOpening), nullptr);
    boot.harness().advance(4.f);
    EXPECT_EQ(title->getChildByTag(TitleLayer::TagOpening), nullptr);
    EXPECT_TRUE(menu(title, TitleLayer::TagStartMenu)->isEnabled());
    EXPECT_TRUE(menu(title, TitleLayer::TagRowMenu)->isEnabled());
    EXPECT_TRUE(eng::SimpleAudioEngine::getInstance()->getCalls("playBackgroundMusic").empty());
}

}  // namespace
