#pragma once
// PNG decoding for images (Image.cpp): the layouts the game's sheets use (8-bit RGBA and RGB,
// palettes of 1 to 8 bits, not interlaced) in one pass of libdeflate's inflate; every other layout
// through libpng. Both refuse a damaged or truncated file whole, with what is wrong.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng::image_decoder {

// The ancillary, private, unsafe-to-copy chunk that marks a file whose colours are already
// multiplied by their alpha (the game's generated art): an editor that changes the pixels drops it.
inline constexpr char kPremultipliedChunk[5] = "bmPM";

enum class Alpha { Straight, Premultiplied };

// Memory for decoding, kept from one decode to the next, so that a run of loads (the sheets of a
// launch) writes into pages it has touched already instead of faulting in fresh ones each time.
struct Scratch {
    std::vector<std::uint8_t> pixels;  // RGBA, width x height x 4 after a decode that keeps pixels
    std::vector<unsigned char> joined;  // the image data when it spans several chunks
    std::vector<std::uint8_t> rows;     // two rows being unfiltered
    std::vector<std::uint8_t> band;     // RGBA rows on their way to a RowSink
    void release();
};

struct Size {
    int width = 0;
    int height = 0;
};

// Decodes `data` into 8-bit RGBA in `scratch.pixels`, with the alpha `want`ed whatever the file
// holds; with `keepPixels` false the whole file is still checked but no pixels are written. False
// with what is wrong in `error` ("is not a PNG image", "is W x H pixels, beyond ...", "is damaged:
// ...").
bool decode(const unsigned char* data, std::size_t length, int maxSide, Alpha want, bool keepPixels, Scratch& scratch,
            Size& size, std::string& error);

// Takes a picture's rows as they are decoded, a band at a time, top row first: an upload that never
// needs the whole picture in memory. begin() comes once the whole file has been checked; false
// there drops the rows.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual bool begin(int width, int height) = 0;
    virtual void rows(int first, int count, const std::uint8_t* rgba) = 0;
};

// As decode(), with the rows going to `sink` instead of `scratch.pixels`.
bool decodeInBands(const unsigned char* data, std::size_t length, int maxSide, Alpha want, RowSink& sink,
                   Scratch& scratch, Size& size, std::string& error);

// Reads a whole file (a regular file at its length, a pipe or device to its end); false with
// "cannot be opened" or "could not be read: ..." in `error`.
bool readFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error);

// readFile, then decode.
bool decodeFile(const std::string& path, int maxSide, Alpha want, bool keepPixels, Scratch& scratch, Size& size,
                std::string& error);

bool decodeFileInBands(const std::string& path, int maxSide, Alpha want, RowSink& sink, Scratch& scratch, Size& size,
                       std::string& error);

}  // namespace eng::image_decoder
