/*
 * Writes small PNG files whose pixel values follow from their coordinates, loads them through
 * Image and compares single pixels with values worked out by hand. Because each pixel encodes its
 * position, swapped rows, columns or channels show up as a wrong colour. The same pattern is
 * stored in several colour types and interlaced, and all must come back as RGBA. The last test
 * spoils such a file and checks that a failed load leaves nothing of the earlier picture behind.
 */
#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "engine/resources/Image.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// Writes an image whose pixel (x, y) is (x, y, x + y, 255 - x), in the given libpng colour type.
void writePattern(const fs::path& path, int width, int height, int colorType, int interlace = PNG_INTERLACE_NONE) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, colorType, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Any type other than RGBA and RGB is written as one channel, so grey is the only other one
    // this helper can produce.
    const int channels = colorType == PNG_COLOR_TYPE_RGBA ? 4 : colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>(static_cast<std::size_t>(width) * channels));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            png_byte px[4] = {static_cast<png_byte>(x), static_cast<png_byte>(y), static_cast<png_byte>(x + y),
                              static_cast<png_byte>(255 - x)};
            // Grey stores x + y, so pixel (3, 1) is 4 and reads back as (4, 4, 4, 255).
            if (channels == 1) px[0] = static_cast<png_byte>(x + y);
            // Copying only the first channels drops the alpha for RGB, which then has to read back
            // as 255.
            for (int c = 0; c < channels; ++c) rows[y][x * channels + c] = px[c];
        }
        pointers.push_back(rows[y].data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the file, which the caller reads straight afterwards.
    std::fclose(f);
}

class Images : public ResourceTest {};

TEST_F(Images, DecodesRgbaPixelsTopRowFirst) {
    writePattern(root / "p.png", 5, 3, PNG_COLOR_TYPE_RGBA);
    Image image;

    ASSERT_TRUE(image.initWithImageFile((root / "p.png").string()));

    EXPECT_EQ(image.getWidth(), 5);
    EXPECT_EQ(image.getHeight(), 3);
    EXPECT_EQ(image.getData().size(), 5u * 3u * 4u);
    EXPECT_EQ(image.getPixel(0, 0), Color4B(0, 0, 0, 255));
    // The last pixel: 4 + 2 = 6 and 255 - 4 = 251. Read bottom row first, it would have y = 0.
    EXPECT_EQ(image.getPixel(4, 2), Color4B(4, 2, 6, 251));
    // x = 5 is one past the right edge and gives transparent black.
    EXPECT_EQ(image.getPixel(5, 0), Color4B(0, 0, 0, 0));
}

struct Layout {
    const char* name;
    int colorType;
    int interlace;
    Color4B at31;  // pixel (3, 1)
};

class ImageLayouts : public Images, public ::testing::WithParamInterface<Layout> {};

TEST_P(ImageLayouts, AllBecomeRgba) {
    writePattern(root / "l.png", 6, 4, GetParam().colorType, GetParam().interlace);
    Image image;

    ASSERT_TRUE(image.initWithImageFile((root / "l.png").string()));

    EXPECT_EQ(image.getPixel(3, 1), GetParam().at31);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImageLayouts,
                         ::testing::Values(Layout{"Rgba", PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, {3, 1, 4, 252}},
                                           Layout{"Rgb", PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, {3, 1, 4, 255}},
                                           Layout{"Gray", PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, {4, 4, 4, 255}},
                                           Layout{"Interlaced", PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7,
                                                  {3, 1, 4, 252}}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Images, DamagedOrMissingFilesLeaveTheImageEmptyWithOneLogLine) {
    writePattern(root / "good.png", 16, 16, PNG_COLOR_TYPE_RGBA);
    const std::string good = FileUtils::getInstance()->getStringFromFile((root / "good.png").string());
    // Half the file keeps a valid signature and header, so the load fails only further in.
    writeFile(root / "cut.png", good.substr(0, good.size() / 2));
    writeFile(root / "text.png", "plain text");

    for (const char* name : {"cut.png", "text.png", "none.png"}) {
        Image image;
        // Loaded with a good picture first, so that the failure has something to clear.
        ASSERT_TRUE(image.initWithImageFile((root / "good.png").string()));
        EXPECT_FALSE(image.initWithImageFile((root / name).string())) << name;
        EXPECT_TRUE(image.isEmpty()) << name;
        EXPECT_EQ(image.getWidth(), 0) << name;
        EXPECT_EQ(logs().count(name), 1u) << name;
    }
}

}  // namespace
}  // namespace eng::test
