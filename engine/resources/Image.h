#pragma once
// A decoded PNG image as 8-bit RGBA rows, top row first. Texture loading reads headers only; this
// is for code that needs the pixels (a drawing back-end, image comparisons in tests).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace eng {

class Image {
public:
    // Reads a file by path as given; false (with one log line) for a missing, non-PNG or damaged
    // file, leaving the image empty.
    bool initWithImageFile(const std::string& path);
    bool initWithImageData(const unsigned char* data, std::size_t size, const std::string& source = "memory");

    [[nodiscard]] bool isEmpty() const { return _data.empty(); }
    [[nodiscard]] int getWidth() const { return _width; }
    [[nodiscard]] int getHeight() const { return _height; }
    [[nodiscard]] const std::vector<std::uint8_t>& getData() const { return _data; }
    // Transparent black outside the image.
    [[nodiscard]] Color4B getPixel(int x, int y) const;

private:
    int _width = 0;
    int _height = 0;
    std::vector<std::uint8_t> _data;
};

}  // namespace eng
