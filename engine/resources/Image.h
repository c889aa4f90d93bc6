#pragma once
// A decoded PNG image as 8-bit RGBA rows, top row first. Textures are made from these; an image is
// judged by decoding it whole, so a truncated or damaged file is refused, not half drawn.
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
    // As initWithImageFile, without logging: false with what is wrong in `error` ("is damaged: ...",
    // to follow the file's name). An image wider
    // or higher than `maxSide` is refused from its header, before its pixels are read.
    bool decodeFile(const std::string& path, int maxSide, std::string& error);

    // Hands the pixels over, leaving the image empty.
    [[nodiscard]] std::vector<std::uint8_t> takeData();

    [[nodiscard]] bool isEmpty() const { return _data.empty(); }
    [[nodiscard]] int getWidth() const { return _width; }
    [[nodiscard]] int getHeight() const { return _height; }
    [[nodiscard]] const std::vector<std::uint8_t>& getData() const { return _data; }
    // Transparent black outside the image.
    [[nodiscard]] Color4B getPixel(int x, int y) const;

private:
    bool decode(const unsigned char* data, std::size_t size, int maxSide, std::string& error);

    int _width = 0;
    int _height = 0;
    std::vector<std::uint8_t> _data;
};

}  // namespace eng
