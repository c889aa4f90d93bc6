// The off-screen target: refused sizes, the clear colour that reaches the file, and PNG output.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <vector>

#include "engine/render/RenderTexture.h"
#include "harness/EngineHarness.h"

namespace eng::test {
namespace {

struct Image {
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    bool hasAlpha = false;
    std::vector<png_byte> rgba;  // first pixel, RGBA
};

Image readPng(const std::string& path) {
    Image img;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return img;
    img.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return img;
    img.ok = true;
    img.width = image.width;
    img.height = image.height;
    img.rgba.assign(pixels.begin(), pixels.begin() + 4);
    return img;
}

TEST(RenderTextureTest, RefusesSizesNoTextureCouldHave) {
    EngineHarness engine;
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 10}, {10, 0}, {-5, 10}, {RenderTexture::MAX_SIDE + 1, 4}}) {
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

    const Image img = readPng(engine.writableDir() + "tweet_img.png");
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.width, 640u);
    EXPECT_EQ(img.height, 320u);
    EXPECT_TRUE(img.hasAlpha);
    EXPECT_EQ(img.rgba, (std::vector<png_byte>{255, 255, 255, 255}));

    target->clear(0.f, 0.5f, 2.f, 0.f);
    ASSERT_TRUE(target->saveToFile("screenshot.png", false));
    const Image rgb = readPng(engine.writableDir() + "screenshot.png");
    ASSERT_TRUE(rgb.ok);
    EXPECT_FALSE(rgb.hasAlpha);
    EXPECT_EQ(rgb.rgba, (std::vector<png_byte>{0, 128, 255, 255}));
}

TEST(RenderTextureTest, UnwritablePathReportsFalseOnce) {
    EngineHarness engine;
    RenderTexture* target = RenderTexture::create(8, 8);
    ASSERT_NE(target, nullptr);
    engine.logs().clear();
    EXPECT_FALSE(target->saveToFile("missing-dir/x.png"));
    EXPECT_FALSE(target->saveToFile(""));
    EXPECT_EQ(engine.logs().count("missing-dir/x.png"), 1u);
    EXPECT_FALSE(std::filesystem::exists(engine.writableDir() + "missing-dir"));
}

}  // namespace
}  // namespace eng::test
