#pragma once
// Writes and inspects PNG files through libpng.
#include <cstdint>
#include <string>

#include "engine/base/Types.h"

namespace eng::png {

// An image of one colour, 8 bits per channel, RGBA (or RGB without alpha). Written to a temporary
// file beside `path` and renamed into place; a `path` that is there but not a regular file (a
// device, a pipe, a link) is written in place instead. Returns false (with one log line) on any
// failure, leaving no file behind.
bool writeSolid(const std::string& path, int width, int height, const Color4B& color, bool withAlpha = true);

// An upright RGBA picture (top row first, straight alpha) written the same way; without alpha the
// alpha channel is dropped.
bool writeRgba(const std::string& path, int width, int height, const std::uint8_t* rgba, bool withAlpha = true);

struct Header {
    bool valid = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    int colorType = 0;
};
// Reads the header of a PNG file; valid is false for a missing or non-PNG file.
[[nodiscard]] Header readHeader(const std::string& path);

}  // namespace eng::png
