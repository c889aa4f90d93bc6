#pragma once
// A scratch resource tree for the resource tests: files written under a temporary root that
// FileUtils searches, real PNG images of a chosen size, and a clean slate of caches afterwards.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "harness/EngineHarness.h"
#include "harness/TempDir.h"

namespace eng::test {

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A complete, decodable RGBA image.
inline void writePng(const std::filesystem::path& path, int width, int height) {
    std::filesystem::create_directories(path.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        FAIL() << "libpng failed writing " << path;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 4, 0x80);
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Boots the headless engine (content scale 2) with a temporary folder as the only resource root.
class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<EngineHarness>();
        ASSERT_TRUE(temp.ok());
        root = temp.path();
        FileUtils::getInstance()->setResourceRoots({root.string()});
        FileUtils::getInstance()->setSearchPaths({"images", "data", "fonts"});
    }
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        harness.reset();
        FileUtils::destroyInstance();
    }
    [[nodiscard]] LogCapture& logs() { return harness->logs(); }
    void step(int frames = 1) { harness->step(frames); }

    std::unique_ptr<EngineHarness> harness;
    TempDir temp{"bm_resources"};
    std::filesystem::path root;
};

}  // namespace eng::test
