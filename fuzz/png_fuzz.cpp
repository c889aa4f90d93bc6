// A PNG as the image decoder reads it: with its pixels and only checked (as a sheet loaded with no
// renderer is), straight and premultiplied. Both ways must agree on whether the file is readable.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "engine/resources/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace dec = eng::image_decoder;
    dec::Scratch scratch;
    dec::Size decoded, checked;
    std::string error;
    // Sides up to 1024 keep a decode within the fuzzer's memory limit.
    const bool read = dec::decode(data, size, 1024, dec::Alpha::Premultiplied, true, scratch, decoded, error);
    if (read && scratch.pixels.size() != static_cast<std::size_t>(decoded.width) * decoded.height * 4) std::abort();
    if (dec::decode(data, size, 1024, dec::Alpha::Straight, false, scratch, checked, error) != read) std::abort();
    if (read && (checked.width != decoded.width || checked.height != decoded.height)) std::abort();
    return 0;
}
