// The off-screen target: refused sizes, the clear colour that reaches the file, and PNG output.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/render/DecodedPng.h"
#include "engine/render/RenderTexture.h"
#include "harness/EngineHarness.h"

namespace eng::test {
namespace {

TEST(RenderTextureTest, RefusesSizesNoTextureCouldHave) {
    EngineHarness engine;
    // Every pair has exactly one unusable side, so a check that looked at only one of them would
    // let a case through; the last pair is one past the largest side.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 10}, {10, 0}, {-5, 10}, {RenderTexture::MAX_SIDE + 1, 4}}) {
        // Emptied for each size, so the count of 1 below belongs to this size alone.
        engine.logs().clear();
        EXPECT_EQ(RenderTexture::create(w, h), nullptr) << w << " x " << h;
        EXPECT_EQ(engine.logs().count("RenderTexture: cannot create"), 1u);
    }
    RenderTexture* ok = RenderTexture::create(640, 320);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getContentSize(), Size(320.f, 160.f));  // points at content scale 2
}

TEST(RenderTextureTest, SavesTheClearColourAtItsPixelSize) {
    EngineHarness engine;
    RenderTexture* target = RenderTexture::create(640, 320);
    ASSERT_NE(target, nullptr);
    // The game passes 255 for each component: clamped to full white.
    target->beginWithClear(255.f, 255.f, 255.f, 255.f);
    EXPECT_TRUE(target->isDrawing());
    target->end();
    ASSERT_TRUE(target->saveToFile("tweet_img.png"));

    const DecodedPng img = decodePng(engine.writableDir() + "tweet_img.png");
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.width, 640u);
    EXPECT_EQ(img.height, 320u);
    EXPECT_TRUE(img.hasAlpha);
    EXPECT_TRUE(img.everyPixelIs({255, 255, 255, 255}));

    // Components are limited to 0..1 and then scaled to bytes: 0.5 gives 127.5, stored as 128, and
    // 2 gives 255. The zero alpha must not darken the colour: the file is saved without alpha, so
    // the decoder reports 255 there and blue stays 255.
    target->clear(0.f, 0.5f, 2.f, 0.f);
    ASSERT_TRUE(target->saveToFile("screenshot.png", false));
    const DecodedPng rgb = decodePng(engine.writableDir() + "screenshot.png");
    ASSERT_TRUE(rgb.ok);
    EXPECT_FALSE(rgb.hasAlpha);
    EXPECT_TRUE(rgb.everyPixelIs({0, 128, 255, 255}));
}

TEST(RenderTextureTest, UnwritablePathReportsFalseOnce) {
    EngineHarness engine;
    RenderTexture* target = RenderTexture::create(8, 8);
    ASSERT_NE(target, nullptr);
    engine.logs().clear();
    // The folder does not exist, and the last check shows that a failed save does not create it.
    EXPECT_FALSE(target->saveToFile("missing-dir/x.png"));
    EXPECT_FALSE(target->saveToFile(""));
    EXPECT_EQ(engine.logs().count("missing-dir/x.png"), 1u);
    EXPECT_FALSE(std::filesystem::exists(engine.writableDir() + "missing-dir"));
}

}  // namespace
}  // namespace eng::test
