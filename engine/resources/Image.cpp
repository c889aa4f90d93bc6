/*
 * Loads PNG data from a path or from memory into an image that owns its RGBA pixels. Loading ends
 * in decode, which empties the image first and fills it only after image_decoder succeeds, so a
 * failed load leaves it empty. decodeFile hands the error text back; the two init methods log it
 * with the source's name.
 */
#include "engine/resources/Image.h"

#include "engine/base/Log.h"
#include "engine/resources/ImageDecoder.h"

namespace eng {

bool Image::initWithImageFile(const std::string& path) {
    std::string error;
    if (decodeFile(path, 16384, error)) return true;
    log("Image: '%s' %s", path.c_str(), error.c_str());
    return false;
}

bool Image::decodeFile(const std::string& path, int maxSide, std::string& error, bool premultiplied) {
    // Emptied here too, since a failed read returns before decode is reached.
    _width = _height = 0;
    _premultiplied = false;
    _data.clear();
    std::vector<unsigned char> bytes;
    if (!image_decoder::readFile(path, bytes, error)) return false;
    return decode(bytes.data(), bytes.size(), maxSide, premultiplied, error);
}

bool Image::initWithImageData(const unsigned char* data, std::size_t size, const std::string& source) {
    std::string error;
    if (decode(data, size, 16384, false, error)) return true;
    log("Image: '%s' %s", source.c_str(), error.c_str());
    return false;
}

std::vector<std::uint8_t> Image::takeData() {
    std::vector<std::uint8_t> out = std::move(_data);
    // A moved-from vector has no promised content; clearing it makes isEmpty true.
    _data.clear();
    _width = _height = 0;
    return out;
}

bool Image::decode(const unsigned char* data, std::size_t size, int maxSide, bool premultiplied, std::string& error) {
    _width = _height = 0;
    _premultiplied = false;
    _data.clear();
    image_decoder::Scratch scratch;
    image_decoder::Size decoded;
    const auto alpha = premultiplied ? image_decoder::Alpha::Premultiplied : image_decoder::Alpha::Straight;
    if (!image_decoder::decode(data, size, maxSide, alpha, true, scratch, decoded, error)) return false;
    _width = decoded.width;
    _height = decoded.height;
    _premultiplied = premultiplied;
    _data = std::move(scratch.pixels);
    return true;
}

Color4B Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {0, 0, 0, 0};
    // Four bytes a pixel: in an image 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* p = _data.data() + (static_cast<std::size_t>(y) * _width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace eng
