// A PNG as the image decoder reads it: with its pixels, in bands (as a sheet goes to the GPU) and
// only checked (as a sheet loaded with no renderer is), straight and premultiplied. Every way must
// agree on whether the file is readable, and the bands must make up the same pixels.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/resources/ImageDecoder.h"

namespace {

namespace dec = eng::image_decoder;

// The rows, in order, gathered into one picture.
class Gather final : public dec::RowSink {
public:
    bool begin(int width, int height) override {
        _width = width;
        pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        return true;
    }
    void rows(int first, int count, const std::uint8_t* rgba) override {
        if (first != _next || count <= 0) std::abort();
        const std::size_t row = static_cast<std::size_t>(_width) * 4;
        if ((static_cast<std::size_t>(first) + static_cast<std::size_t>(count)) * row > pixels.size()) std::abort();
        std::memcpy(pixels.data() + static_cast<std::size_t>(first) * row, rgba, static_cast<std::size_t>(count) * row);
        _next = first + count;
    }
    std::vector<std::uint8_t> pixels;

private:
    int _width = 0;
    int _next = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    dec::Scratch scratch;
    dec::Size decoded, checked;
    std::string error;
    // Sides up to 1024 keep a decode within the fuzzer's memory limit.
    const bool read = dec::decode(data, size, 1024, dec::Alpha::Premultiplied, true, scratch, decoded, error);
    if (read && scratch.pixels.size() != static_cast<std::size_t>(decoded.width) * decoded.height * 4) std::abort();
    if (dec::decode(data, size, 1024, dec::Alpha::Straight, false, scratch, checked, error) != read) std::abort();
    if (read && (checked.width != decoded.width || checked.height != decoded.height)) std::abort();
    Gather bands;
    dec::Size banded;
    if (dec::decodeInBands(data, size, 1024, dec::Alpha::Premultiplied, bands, scratch, banded, error) != read) std::abort();
    if (read) {
        dec::decode(data, size, 1024, dec::Alpha::Premultiplied, true, scratch, decoded, error);
        if (bands.pixels != scratch.pixels) std::abort();
    }
    return 0;
}
