#pragma once
// A decoded PNG image as 8-bit RGBA rows, top row first, with straight alpha unless premultiplied
// alpha was asked for (textures are made from those). An image is judged by decoding it whole, so
// a truncated or damaged file is refused, not half drawn.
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
    // to follow the file's name). An image wider or higher than `maxSide` is refused from its
    // header, before its pixels are read. With `premultiplied` the colours come multiplied by their
    // alpha, as textures keep them (the game's generated art is stored so, and costs nothing more).
    bool decodeFile(const std::string& path, int maxSide, std::string& error, bool premultiplied = false);

    // Hands the pixels over, leaving the image empty.
    [[nodiscard]] std::vector<std::uint8_t> takeData();

    [[nodiscard]] bool isEmpty() const { return _data.empty(); }
    [[nodiscard]] int getWidth() const { return _width; }
    [[nodiscard]] int getHeight() const { return _height; }
    [[nodiscard]] bool isPremultiplied() const { return _premultiplied; }
    [[nodiscard]] const std::vector<std::uint8_t>& getData() const { return _data; }
    // Transparent black outside the image.
    [[nodiscard]] Color4B getPixel(int x, int y) const;

private:
    bool decode(const unsigned char* data, std::size_t size, int maxSide, bool premultiplied, std::string& error);

    int _width = 0;
    int _height = 0;
    bool _premultiplied = false;
    std::vector<std::uint8_t> _data;
};

}  // namespace eng
