#pragma once
// Small reference pictures of one drawing rule each, in tests/engine/render/reference/. A scene is
// compared with its picture channel by channel within a small tolerance (GPUs round blending and
// filtering a little differently). Run with BM_WRITE_REFERENCES=1 to write the pictures anew, then
// look at each one before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "harness/RenderHarness.h"

namespace eng::test {

// `width` x `height` pixels of `picture` from (x, y), origin top-left.
inline Picture crop(const Picture& picture, int x, int y, int width, int height) {
    Picture out;
    out.width = width;
    out.height = height;
    out.rgba.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int row = y; row < y + height; ++row)
        for (int col = x; col < x + width; ++col) {
            const Color4B c = picture.at(col, row);
            out.rgba.insert(out.rgba.end(), {c.r, c.g, c.b, c.a});
        }
    return out;
}

inline ::testing::AssertionResult matchesReference(const Picture& actual, const std::string& name,
                                                   int tolerance = 4) {
    const std::string path = std::string(BM_SOURCE_DIR) + "/tests/engine/render/reference/" + name + ".png";
    if (const char* write = std::getenv("BM_WRITE_REFERENCES"); write && std::string(write) == "1") {
        if (!writePicture(path, actual)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionFailure() << "wrote " << path << ": look at it, then run again without "
                                             << "BM_WRITE_REFERENCES";
    }
    const Picture expected = readPicture(path);
    if (expected.empty()) return ::testing::AssertionFailure() << "no reference picture " << path;
    if (expected.width != actual.width || expected.height != actual.height)
        return ::testing::AssertionFailure() << actual.width << " x " << actual.height << " is not the size of "
                                             << path << " (" << expected.width << " x " << expected.height << ")";
    int unlike = 0;
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            const Color4B a = actual.at(x, y), e = expected.at(x, y);
            if (near(a, e, tolerance)) continue;
            if (++unlike <= 3)
                result << "at (" << x << ", " << y << ") (" << int(a.r) << "," << int(a.g) << "," << int(a.b) << ","
                       << int(a.a) << ") is not (" << int(e.r) << "," << int(e.g) << "," << int(e.b) << ","
                       << int(e.a) << "); ";
        }
    if (unlike == 0) return ::testing::AssertionSuccess();
    return result << unlike << " pixels unlike " << path;
}

}  // namespace eng::test
