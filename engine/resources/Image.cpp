/*
 * Turns PNG bytes from a file or from memory into 8-bit RGBA rows through libpng. Both loading
 * paths meet in decode, which empties the image first, gathers everything in a local Reader and
 * moves the pixels into the members after the last libpng call, so a failure leaves the image
 * empty. Errors travel by longjmp: onError stores the message and jumps back into decode, which
 * frees the libpng structs and words the reason. The init methods log that reason, while
 * decodeFile hands it to its caller.
 */
#include "engine/resources/Image.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/base/Log.h"

namespace eng {
namespace {

// Everything changed between setjmp and a possible longjmp lives here, reachable by libpng
// through its io pointer, so its state is in memory when libpng jumps.
struct Reader {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool tooLarge = false;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // pos never exceeds size, so the subtraction cannot wrap; with 10 bytes left, a request for 12
    // ends in png_error instead of reading past the buffer.
    if (length > r->size - r->pos) png_error(png, "unexpected end of data");
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
}

// libpng reports through longjmp; keep its messages for the one log line.
void onError(png_structp png, png_const_charp message) {
    // The error pointer is the message string local to decode; it is filled before the jump, since
    // nothing after png_longjmp runs.
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = message ? message : "error";
    png_longjmp(png, 1);
}
// An empty handler silences libpng's default printing to stderr; warnings neither stop the decode
// nor reach the log.
void onWarning(png_structp, png_const_charp) {}

}  // namespace

bool Image::initWithImageFile(const std::string& path) {
    std::string error;
    if (decodeFile(path, 16384, error)) return true;
    log("Image: '%s' %s", path.c_str(), error.c_str());
    return false;
}

bool Image::decodeFile(const std::string& path, int maxSide, std::string& error) {
    _width = _height = 0;
    _data.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(bytes.data(), bytes.size(), maxSide, error);
}

bool Image::initWithImageData(const unsigned char* data, std::size_t size, const std::string& source) {
    std::string error;
    if (decode(data, size, 16384, error)) return true;
    log("Image: '%s' %s", source.c_str(), error.c_str());
    return false;
}

std::vector<std::uint8_t> Image::takeData() {
    std::vector<std::uint8_t> out = std::move(_data);
    _data.clear();
    _width = _height = 0;
    return out;
}

bool Image::decode(const unsigned char* data, std::size_t size, int maxSide, std::string& error) {
    _width = _height = 0;
    _data.clear();
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = "is not a PNG image";
        return false;
    }
    std::string message;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "could not be read: out of memory";
        return false;
    }
    Reader reader{data, size, 0, {}, {}, 0, 0, false};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (reader.tooLarge)
            error = "is " + std::to_string(reader.width) + " x " + std::to_string(reader.height) +
                    " pixels, beyond the largest texture side " + std::to_string(maxSide);
        else
            error = "is damaged: " + message;
        return false;
    }
    png_set_read_fn(png, &reader, readFromMemory);
    png_set_user_limits(png, 16384, 16384);
    png_read_info(png, info);
    reader.width = png_get_image_width(png, info);
    reader.height = png_get_image_height(png, info);
    const png_uint_32 width = reader.width, height = reader.height;
    // With maxSide 4096, a 5000 x 100 header sets tooLarge and jumps to the setjmp branch, before
    // the pixel buffer is allocated.
    if (width > static_cast<png_uint_32>(maxSide) || height > static_cast<png_uint_32>(maxSide)) {
        reader.tooLarge = true;
        png_error(png, "too large");
    }
    // Every colour type and depth to 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds opaque alpha where expansion left none; alpha from the file stays.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below assume width * 4 bytes, 400 for a width of 100; a longer row would
    // overrun the buffer.
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) png_error(png, "unexpected row layout");
    reader.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    reader.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        reader.rows[y] = reader.pixels.data() + static_cast<std::size_t>(y) * width * 4;
    png_read_image(png, reader.rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels still fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _data = std::move(reader.pixels);
    return true;
}

Color4B Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {0, 0, 0, 0};
    // In an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* p = _data.data() + (static_cast<std::size_t>(y) * _width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace eng
