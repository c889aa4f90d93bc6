/*
 * Encodes images row by row through libpng and reads back the header fields of a PNG. Both public
 * writers end in writeFile(), which picks the destination, has encode() fill it, then flushes,
 * closes and renames, keeping the first error for its log line. libpng reports errors through
 * onError(), which jumps back to the setjmp in encode() or readHeader(), so those two free their
 * resources by hand.
 */
#include "engine/render/PngFile.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/base/Log.h"

namespace eng::png {
namespace {

// Lives in the caller of encode(), so the message survives the jump out of libpng.
struct WriteState {
    std::string error;
};

// Must not return, as libpng cannot go on after an error. The state is null when reading, because
// readHeader() passes none and reports failure through `valid` alone.
void onError(png_structp png, png_const_charp message) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    if (state) state->error = message ? message : "libpng error";
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr.
void onWarning(png_structp, png_const_charp) {}

// Kept apart from the writers so that no object with a destructor lives across setjmp. Rows come
// from `pixels` (upright RGBA) or, when it is null, are all of `color`.
bool encode(FILE* file, int width, int height, const Color4B& color, const std::uint8_t* pixels, bool withAlpha,
            WriteState& state) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    if (!png) {
        state.error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        state.error = "out of memory";
        return false;
    }
    const std::size_t columns = static_cast<std::size_t>(width);
    const std::size_t channels = withAlpha ? 4 : 3;
    // Allocated before setjmp and not reassigned after it, so the pointer still has a defined
    // value on the error path.
    png_bytep row = static_cast<png_bytep>(std::malloc(columns * channels));
    if (!row) {
        png_destroy_write_struct(&png, &info);
        state.error = "out of memory";
        return false;
    }
    // Fills the row with the single colour once; for a solid image the loop below writes this same
    // row `height` times.
    for (std::size_t x = 0; x < columns; ++x) {
        png_bytep px = row + x * channels;
        px[0] = color.r;
        px[1] = color.g;
        px[2] = color.b;
        if (withAlpha) px[3] = color.a;
    }
    // An error in any libpng call below lands here, with the message already in `state`.
    if (setjmp(png_jmpbuf(png))) {
        std::free(row);
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Level 1 is zlib's fastest compression: quicker writing for a larger file.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        if (pixels) {
            // The source has 4 bytes a pixel even when the output has 3. At width 10, row 2 starts
            // at byte 80; without alpha, its pixel 3 is read from byte 12 of that row and stored
            // at byte 9 of `row`.
            const std::uint8_t* src = pixels + static_cast<std::size_t>(y) * columns * 4;
            for (std::size_t x = 0; x < columns; ++x) {
                png_bytep px = row + x * channels;
                px[0] = src[x * 4];
                px[1] = src[x * 4 + 1];
                px[2] = src[x * 4 + 2];
                if (withAlpha) px[3] = src[x * 4 + 3];
            }
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    std::free(row);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

namespace {

bool writeFile(const std::string& path, int width, int height, const Color4B& color, const std::uint8_t* pixels,
               bool withAlpha) {
    if (width <= 0 || height <= 0) {
        log("PNG: cannot write '%s': empty image (%d x %d)", path.c_str(), width, height);
        return false;
    }
    // A regular file (or none yet) is replaced whole through a file beside it; anything else (a
    // device, a pipe, a link such as /dev/stdout) is written where it is, never replaced.
    struct stat status {};
    // lstat, not stat, so that a symbolic link counts as itself and not as the regular file it may
    // point to.
    const bool inPlace = ::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
    // The process id keeps two processes writing the same path apart: "a.png" in process 42 goes
    // through "a.png.tmp-42". Being in the same directory, it can be renamed without crossing file
    // systems.
    const std::string temp = inPlace ? path : path + ".tmp-" + std::to_string(::getpid());
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        log("PNG: cannot write '%s': %s", path.c_str(), std::strerror(errno));
        return false;
    }
    WriteState state;
    bool ok = encode(file, width, height, color, pixels, withAlpha, state);
    // The data must be on disk before the rename makes it visible under the final name. In-place
    // targets skip fsync, which fails on a pipe.
    if (std::fflush(file) != 0 || (!inPlace && ::fsync(::fileno(file)) != 0)) {
        if (ok) state.error = std::strerror(errno);
        ok = false;
    }
    // Closed whether or not encoding worked; a late write error counts only if nothing failed
    // before it.
    if (std::fclose(file) != 0 && ok) {
        state.error = std::strerror(errno);
        ok = false;
    }
    std::error_code ec;
    if (inPlace) {
        if (!ok) log("PNG: cannot write '%s': %s", path.c_str(), state.error.c_str());
        return ok;
    }
    if (ok) {
        // Replaces an existing file in one step, so readers see either the old picture or the
        // whole new one.
        std::filesystem::rename(temp, path, ec);
        if (ec) {
            state.error = ec.message();
            ok = false;
        }
    }
    if (!ok) {
        std::filesystem::remove(temp, ec);
        log("PNG: cannot write '%s': %s", path.c_str(), state.error.c_str());
    }
    return ok;
}

}  // namespace

bool writeSolid(const std::string& path, int width, int height, const Color4B& color, bool withAlpha) {
    return writeFile(path, width, height, color, nullptr, withAlpha);
}

// The colour passed on is only a filler: each row is overwritten from `rgba` before it is written.
bool writeRgba(const std::string& path, int width, int height, const std::uint8_t* rgba, bool withAlpha) {
    if (!rgba) {
        log("PNG: cannot write '%s': no pixels", path.c_str());
        return false;
    }
    return writeFile(path, width, height, Color4B(), rgba, withAlpha);
}

Header readHeader(const std::string& path) {
    Header h;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return h;
    png_byte signature[8] = {};
    // Files shorter than 8 bytes or with another signature are turned away before any libpng
    // structure is made.
    if (std::fread(signature, 1, sizeof signature, file) != sizeof signature || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(file);
        return h;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return h;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        // `h` may have been changed since setjmp, so its value cannot be relied on here; a new
        // Header, with valid false, is returned instead.
        return Header{};
    }
    png_init_io(png, file);
    // Tells libpng that the 8 signature bytes are already consumed; otherwise it would look for
    // them again at byte 8 and fail.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    h.width = png_get_image_width(png, info);
    h.height = png_get_image_height(png, info);
    h.bitDepth = png_get_bit_depth(png, info);
    h.colorType = png_get_color_type(png, info);
    h.valid = true;
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return h;
}

}  // namespace eng::png
