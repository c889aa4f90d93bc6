/*
 * Turns a PNG file into its size and a flat run of RGBA bytes that tests can check pixel by pixel;
 * ok is set last, so a failed read leaves it false with size 0 and no pixels.
 */
#pragma once
// Reads a PNG with libpng's simplified reader, independent of the engine's writer.
#include <png.h>

#include <array>
#include <string>
#include <vector>

namespace eng::test {

struct DecodedPng {
    bool ok = false;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool hasAlpha = false;       // as stored in the file
    std::vector<png_byte> rgba;  // every pixel, converted to RGBA

    [[nodiscard]] bool everyPixelIs(const std::array<png_byte, 4>& colour) const {
        // Without this an empty picture would pass, since the loop would find nothing to compare.
        if (!ok || rgba.empty()) return false;
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            for (std::size_t c = 0; c < 4; ++c)
                if (rgba[i + c] != colour[c]) return false;
        return true;
    }
    [[nodiscard]] bool allOpaque() const {
        if (!ok) return false;
        // Alpha is the fourth byte of each pixel, hence the start at 3.
        for (std::size_t i = 3; i < rgba.size(); i += 4)
            if (rgba[i] != 255) return false;
        return true;
    }
};

inline DecodedPng decodePng(const std::string& path) {
    DecodedPng d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return d;
    // Read before the next line overwrites the stored format with the wanted one.
    d.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    d.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr)) {
        d.rgba.clear();
        return d;
    }
    d.ok = true;
    d.width = image.width;
    d.height = image.height;
    return d;
}

}  // namespace eng::test
