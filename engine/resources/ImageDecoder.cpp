/*
 * Decodes PNG data to 8-bit RGBA, either whole into a Scratch or in bands to a RowSink. The public
 * functions meet in decodeTo, where scan first walks the chunks and fills a Layout without
 * inflating anything. From that Layout, decodeTo picks decodeDirect, which inflates with
 * libdeflate and unfilters the rows itself, or decodeWithLibpng for the remaining formats. Both
 * finish with the alpha form the caller wants, and a sink receives rows only after the whole image
 * has passed its checks. The Scratch buffers keep their capacity between calls, so one can serve
 * many decodes.
 */
#include "engine/resources/ImageDecoder.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace eng::image_decoder {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// PNG stores its numbers high byte first: 0, 0, 1, 44 gives 300. The bytes are widened before the
// shift, so a first byte of 128 or more does not shift into a sign bit.
std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

// What the chunks say, checked as libpng checks them: a bad CRC in a critical chunk, an unknown
// critical chunk, chunks out of order or a file that ends before IEND refuse the file.
struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int depth = 0;
    int colorType = 0;
    int interlace = 0;
    // 0 until a PLTE chunk is accepted, which scan uses to spot a second or a missing palette.
    int paletteSize = 0;
    unsigned char palette[256 * 3] = {};
    int alphaSize = 0;  // tRNS entries of a palette
    unsigned char alpha[256] = {};
    bool colourKey = false;  // tRNS of a grey or RGB image: a colour that is transparent
    bool premultiplied = false;
    // Pointers into the caller's file bytes, not copies, so those bytes must outlive the Layout.
    std::vector<std::pair<const unsigned char*, std::uint32_t>> data;  // the IDAT chunks in order
};

// The bit depths PNG allows for grey (0), RGB (2), palette (3), grey with alpha (4) and RGBA (6).
// A palette index has at most 8 bits, so 16 is not allowed there.
bool validHeader(int depth, int colorType) {
    switch (colorType) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6: return depth == 8 || depth == 16;
        default: return false;
    }
}

// Walks the chunks from the signature to IEND, noting the header, palette, transparency and the
// IDAT ranges. The compressed data is not opened here, so true means sound chunks, not yet sound
// pixels. On false `error` is set and the layout may be partly filled.
bool scan(const unsigned char* data, std::size_t size, int maxSide, Layout& layout, std::string& error) {
    if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) {
        error = "is not a PNG image";
        return false;
    }
    auto damaged = [&error](const char* what) {
        error = std::string("is damaged: ") + what;
        return false;
    };
    std::size_t pos = 8;
    bool first = true, dataEnded = false;
    for (;;) {
        // A chunk takes at least 12 bytes: length, type and CRC, 4 each. `pos` only moves past
        // chunks that were found to fit, so size - pos does not wrap below zero.
        if (size - pos < 12) return damaged("unexpected end of data");
        const unsigned char* p = data + pos;
        const std::uint32_t length = bigEndian32(p);
        if (length > 0x7fffffffu) return damaged("chunk length too large");
        // Written as a subtraction so that a huge length cannot overflow a sum; the check above
        // guarantees at least 12 bytes remain.
        if (length > size - pos - 12) return damaged("unexpected end of data");
        const unsigned char* type = p + 4;
        const unsigned char* body = p + 8;
        for (int i = 0; i < 4; ++i)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
                return damaged("invalid chunk type");
        // Bit 0x20 is what tells lower case from capitals in ASCII, and a capital first letter
        // marks a critical chunk: IDAT is critical, tRNS is not.
        const bool critical = (type[0] & 0x20) == 0;
        // The CRC covers the type and the body but not the length field, hence length + 4. It is
        // stored right after the body.
        const bool crcOk = libdeflate_crc32(0, type, length + 4u) == bigEndian32(body + length);
        // Advanced before the checks below, so that each `continue` goes on with the next chunk.
        pos += 12 + static_cast<std::size_t>(length);
        if (!crcOk) {
            if (critical) return damaged("CRC error");
            continue;  // a damaged ancillary chunk is left out, as libpng does
        }
        auto is = [type](const char* name) { return std::memcmp(type, name, 4) == 0; };
        if (first) {
            if (!is("IHDR") || length != 13) return damaged("missing IHDR");
            first = false;
            layout.width = bigEndian32(body);
            layout.height = bigEndian32(body + 4);
            layout.depth = body[8];
            layout.colorType = body[9];
            layout.interlace = body[12];
            if (layout.width == 0 || layout.height == 0 || layout.width > 0x7fffffffu || layout.height > 0x7fffffffu)
                return damaged("invalid image size");
            // Refused before any buffer is sized from the width and height, so a tiny file
            // claiming huge sides costs no memory.
            if (layout.width > static_cast<std::uint32_t>(maxSide) || layout.height > static_cast<std::uint32_t>(maxSide)) {
                error = "is " + std::to_string(layout.width) + " x " + std::to_string(layout.height) +
                        " pixels, beyond the largest texture side " + std::to_string(maxSide);
                return false;
            }
            if (!validHeader(layout.depth, layout.colorType) || body[10] != 0 || body[11] != 0 || layout.interlace > 1)
                return damaged("invalid IHDR");
            continue;
        }
        // IDAT chunks must follow one another. The first other chunk after them sets dataEnded,
        // and a later IDAT then refuses the file.
        const bool inData = !layout.data.empty() && !dataEnded;
        if (is("IDAT")) {
            if (dataEnded) return damaged("too many IDATs found");
            layout.data.emplace_back(body, length);
            continue;
        }
        if (inData) dataEnded = true;
        if (is("IEND")) break;
        if (is("IHDR")) return damaged("out of place IHDR");
        const bool beforeData = layout.data.empty();
        if (is("PLTE")) {
            if (!beforeData || layout.paletteSize) return damaged("out of place PLTE");
            if (layout.colorType != 3) continue;  // a suggested palette
            if (length == 0 || length % 3 != 0 || length > 256 * 3) return damaged("invalid palette");
            // Entries that the depth cannot address are dropped: at depth 2 a palette of 16
            // colours keeps its first 4.
            layout.paletteSize = std::min<int>(static_cast<int>(length / 3), 1 << layout.depth);
            std::memcpy(layout.palette, body, static_cast<std::size_t>(layout.paletteSize) * 3);
        } else if (is("tRNS")) {
            if (!beforeData) continue;
            if (layout.colorType == 3) {
                // Also skips a tRNS that comes before PLTE, because paletteSize is still 0 then.
                if (length == 0 || static_cast<int>(length) > layout.paletteSize) continue;  // invalid: ignored
                layout.alphaSize = static_cast<int>(length);
                std::memcpy(layout.alpha, body, length);
            } else if (layout.colorType == 0 || layout.colorType == 2) {
                // The key colour itself is not read here; the flag makes decodeTo choose libpng,
                // which applies it.
                layout.colourKey = true;
            }
        } else if (is(kPremultipliedChunk)) {
            // Counts only before the pixel data; a later one is ignored and the colours are taken
            // as straight.
            if (beforeData) layout.premultiplied = true;
        } else if (critical) {
            return damaged("unknown critical chunk");
        }
    }
    if (layout.data.empty()) return damaged("missing IDAT");
    if (layout.colorType == 3 && layout.paletteSize == 0) return damaged("missing PLTE");
    return true;
}

// c * a / 255 rounded, and back.
inline std::uint8_t multiply(unsigned c, unsigned a) { return static_cast<std::uint8_t>((c * a + 127) / 255); }
// `a` must not be 0. The round trip loses precision: 200 at alpha 128 is stored as 100 and comes
// back as 199. The limit of 255 matters when a stored colour is greater than its alpha, as 200 at
// alpha 100 would give 510.
inline std::uint8_t divide(unsigned c, unsigned a) { return static_cast<std::uint8_t>(std::min(255u, (c * 255u + a / 2) / a)); }

// Between straight and premultiplied alpha, in place, as the file has and the caller wants.
void convertAlpha(std::uint8_t* rgba, std::size_t pixels, bool filePremultiplied, Alpha want) {
    // At most one of these two is true; when the file already has the wanted form, nothing is
    // touched.
    const bool premultiply = want == Alpha::Premultiplied && !filePremultiplied;
    const bool unpremultiply = want == Alpha::Straight && filePremultiplied;
    if (!premultiply && !unpremultiply) return;
    for (std::size_t i = 0; i < pixels; ++i, rgba += 4) {
        const unsigned a = rgba[3];
        // At full alpha both forms are the same.
        if (a == 255) continue;
        if (premultiply) {
            rgba[0] = multiply(rgba[0], a);
            rgba[1] = multiply(rgba[1], a);
            rgba[2] = multiply(rgba[2], a);
        } else if (a != 0) {
            rgba[0] = divide(rgba[0], a);
            rgba[1] = divide(rgba[1], a);
            rgba[2] = divide(rgba[2], a);
        }
    }
}

// Undoes a row's filter in place; `previous` is the row above (zeros for the first).
bool unfilter(int filter, std::uint8_t* row, const std::uint8_t* previous, std::size_t length, std::size_t bpp) {
    // Each filter stored a byte as its difference from a prediction, so the prediction is added
    // back modulo 256. `bpp` is the distance to the same channel of the pixel on the left; the row
    // must be worked from left to right, because later bytes build on the ones already restored.
    switch (filter) {
        case 0: return true;
        case 1:
            // The first pixel has no left neighbour, which counts as 0, so its bytes are already
            // right.
            for (std::size_t i = bpp; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
            return true;
        case 2:
            for (std::size_t i = 0; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + previous[i]);
            return true;
        case 3:
            // Average of left and above, with the left taken as 0 for the first pixel. The sum
            // below is made in int, so 200 and 100 average to 150 instead of wrapping.
            for (std::size_t i = 0; i < bpp; ++i) row[i] = static_cast<std::uint8_t>(row[i] + (previous[i] >> 1));
            for (std::size_t i = bpp; i < length; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - bpp] + previous[i]) >> 1));
            return true;
        case 4:
            // With nothing on the left the Paeth predictor always comes out as the byte above.
            for (std::size_t i = 0; i < bpp; ++i) row[i] = static_cast<std::uint8_t>(row[i] + previous[i]);
            for (std::size_t i = bpp; i < length; ++i) {
                // Left, above and above left. The one nearest to a + b - c is chosen, and ties go
                // to a, then b. With a = 100, b = 120 and c = 110 the estimate is 110, the
                // distances are 10, 10 and 0, and c is used.
                const int a = row[i - bpp], b = previous[i], c = previous[i - bpp];
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                const int predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                row[i] = static_cast<std::uint8_t>(row[i] + predictor);
            }
            return true;
        default: return false;
    }
}

// Inflates every row into the end of the one buffer the pixels go to, then turns the rows into RGBA
// from the top down: a row's RGBA never reaches the inflated rows not read yet, so the decode
// needs no more memory than the picture (and a row of RGBA more).
bool decodeDirect(const Layout& layout, Alpha want, bool keepPixels, RowSink* sink, Scratch& scratch,
                  std::string& error) {
    const std::size_t width = layout.width, height = layout.height;
    // Only RGBA and RGB at depth 8 and palette images arrive here; decodeTo sees to that. A
    // palette image has one channel, its index.
    const int channels = layout.colorType == 6 ? 4 : layout.colorType == 2 ? 3 : 1;
    // Rounded up to whole bytes: 10 pixels at depth 1 need 2 bytes.
    const std::size_t rowBytes = (width * static_cast<std::size_t>(channels * layout.depth) + 7) / 8;
    // Filters work on whole bytes, so with several pixels in a byte the distance is still 1.
    const std::size_t bpp = std::max<std::size_t>(1, static_cast<std::size_t>(channels * layout.depth) / 8);
    const std::size_t rawSize = (rowBytes + 1) * height;
    const std::size_t pixelSize = width * height * 4;
    if (sink) keepPixels = false;  // the rows go out a band at a time
    // Either size can be the larger: RGBA rows carry a filter byte each, which makes them longer
    // raw than as pixels, while palette rows usually grow.
    const std::size_t bufferSize = keepPixels ? std::max(pixelSize, rawSize) : rawSize;

    const unsigned char* compressed = layout.data.front().first;
    std::size_t compressedSize = layout.data.front().second;
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    try {
        // A single IDAT is inflated straight from the file's bytes; several must be joined, since
        // together they form one zlib stream.
        if (layout.data.size() > 1) {
            scratch.joined.clear();
            for (const auto& chunk : layout.data)
                scratch.joined.insert(scratch.joined.end(), chunk.first, chunk.first + chunk.second);
            compressed = scratch.joined.data();
            compressedSize = scratch.joined.size();
        }
        scratch.pixels.resize(bufferSize);
        scratch.rows.resize(2 * (rowBytes + 1));
    } catch (const std::bad_alloc&) {
        // Dropping the inflater sends a failed buffer allocation through the same branch as a
        // failed inflater.
        inflater.reset();
    }
    if (!inflater) {
        scratch.release();
        error = "could not be read: out of memory";
        return false;
    }
    std::uint8_t* const buffer = scratch.pixels.data();
    // For RGB of 100 x 10, raw takes 3010 bytes and the pixels 4000, so raw starts at 990. After n
    // rows the pixels end at 400n and the next raw row starts at 990 + 301n; the two meet only at
    // n = 10, when no raw row is left.
    std::uint8_t* const raw = buffer + (bufferSize - rawSize);
    auto fail = [&](const char* what) {
        scratch.pixels.clear();
        error = std::string("is damaged: ") + what;
        return false;
    };
    std::size_t produced = 0;
    // Because `produced` is passed, a stream that ends early still counts as success, so its
    // length has to be compared below.
    const libdeflate_result result =
        libdeflate_zlib_decompress_ex(inflater.get(), compressed, compressedSize, raw, rawSize, nullptr, &produced);
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE) return fail("too much image data");
    if (result != LIBDEFLATE_SUCCESS) return fail("invalid compressed data");
    if (produced != rawSize) return fail("not enough image data");
    // Every row's filter must be one PNG knows, all checked before a row is handed on.
    for (std::size_t y = 0; y < height; ++y)
        if (raw[y * (rowBytes + 1)] > 4) return fail("bad adaptive filter value");
    // The caller only wanted the file checked, and that is done once the data has inflated to the
    // right length with known filters.
    if (!keepPixels && !sink) {
        scratch.pixels.clear();
        return true;
    }
    // Bands of about 256 KB of RGBA.
    const std::size_t bandRows = sink ? std::max<std::size_t>(1, std::size_t{256} * 1024 / (width * 4)) : 0;
    if (sink) {
        // A sink may decline after seeing the size. The image was still found good, so this
        // returns true.
        if (!sink->begin(static_cast<int>(width), static_cast<int>(height))) {
            scratch.pixels.clear();
            return true;
        }
        // At 1000 pixels wide a band holds 262144 / 4000 = 65 rows.
        scratch.band.resize(bandRows * width * 4);
    }

    // A palette (every entry premultiplied once, not every pixel); unset entries are opaque black.
    std::uint8_t table[256 * 4];
    // The table has all 256 entries, so an index beyond the file's palette still reads a defined
    // colour.
    if (layout.colorType == 3) {
        for (int i = 0; i < 256; ++i) {
            const bool set = i < layout.paletteSize;
            const auto at = static_cast<std::size_t>(i);
            table[at * 4] = set ? layout.palette[at * 3] : 0;
            table[at * 4 + 1] = set ? layout.palette[at * 3 + 1] : 0;
            table[at * 4 + 2] = set ? layout.palette[at * 3 + 2] : 0;
            table[at * 4 + 3] = i < layout.alphaSize ? layout.alpha[at] : 255;
        }
        convertAlpha(table, 256, layout.premultiplied, want);
    }

    // The row being turned and the one above it, unfiltered, outside the buffer.
    std::uint8_t* row = scratch.rows.data();
    std::uint8_t* previous = row + rowBytes + 1;
    // The rows buffer may hold data from an earlier decode, and the filters of the first row must
    // see zeros above it.
    std::memset(previous, 0, rowBytes + 1);
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* line = raw + y * (rowBytes + 1);
        // Copied out first, because writing this row's RGBA can overwrite its own raw bytes. The
        // leading filter byte is left behind.
        std::memcpy(row, line + 1, rowBytes);
        if (!unfilter(line[0], row, previous, rowBytes, bpp)) return fail("bad adaptive filter value");
        std::uint8_t* dst = sink ? scratch.band.data() + (y % bandRows) * width * 4 : buffer + y * width * 4;
        if (layout.colorType == 6) {
            std::memcpy(dst, row, width * 4);
            // Converted in `dst`, not in `row`: the next row's filter needs the bytes as the file
            // had them.
            convertAlpha(dst, width, layout.premultiplied, want);
        } else if (layout.colorType == 2) {
            for (std::size_t x = 0; x < width; ++x) {
                dst[x * 4] = row[x * 3];
                dst[x * 4 + 1] = row[x * 3 + 1];
                dst[x * 4 + 2] = row[x * 3 + 2];
                dst[x * 4 + 3] = 255;
            }
        } else if (layout.depth == 8) {
            for (std::size_t x = 0; x < width; ++x) std::memcpy(dst + x * 4, table + std::size_t{row[x]} * 4, 4);
        } else {
            const int depth = layout.depth, perByte = 8 / depth, mask = (1 << depth) - 1;
            for (std::size_t x = 0; x < width; ++x) {
                // Pixels are packed from the high bits down. At depth 2, pixel 5 is the second in
                // byte 1, so the shift is 8 - 2 * 2 = 4.
                const int shift = 8 - depth * (1 + static_cast<int>(x % perByte));
                const int index = (row[x / perByte] >> shift) & mask;
                std::memcpy(dst + x * 4, table + static_cast<std::size_t>(index) * 4, 4);
            }
        }
        // The finished row becomes the one above, and the older buffer is reused for the next row.
        std::swap(row, previous);
        // Sent when the band is full or the image ends. With 65 rows a band and a height of 100,
        // the sink gets rows 0 to 64, then 35 rows from row 65.
        if (sink && ((y + 1) % bandRows == 0 || y + 1 == height)) {
            const std::size_t first = y - y % bandRows;
            sink->rows(static_cast<int>(first), static_cast<int>(y + 1 - first), scratch.band.data());
        }
    }
    // After a sink no pixels are left in the scratch; otherwise any room that only the raw rows
    // needed is cut off.
    if (sink) scratch.pixels.clear();
    else scratch.pixels.resize(pixelSize);
    return true;
}

// --- every other layout, through libpng --------------------------------------------------------

// Everything changed between setjmp and a possible longjmp lives here, reachable by libpng
// through its io pointer, so its state is in memory when libpng jumps.
struct Reader {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos = 0;
    std::vector<std::uint8_t>* pixels;
    // Pointers into `pixels`, which must not be resized once they are set.
    std::vector<png_bytep> rows;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // `pos` does not pass `size`, so the difference cannot wrap. png_error does not return, so the
    // copy below is not reached.
    if (length > r->size - r->pos) png_error(png, "unexpected end of data");
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
}

// libpng reports through longjmp; keep its messages for the one log line.
void onError(png_structp png, png_const_charp message) {
    // The text is copied before the jump, into a string that decodeWithLibpng owns and reads after
    // landing.
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = message ? message : "error";
    png_longjmp(png, 1);
}
// Given to libpng because its default handler prints warnings to stderr.
void onWarning(png_structp, png_const_charp) {}

bool decodeWithLibpng(const unsigned char* data, std::size_t size, const Layout& layout, Alpha want, bool keepPixels,
                      Scratch& scratch, std::string& error) {
    std::string message;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, onError, onWarning);
    // Both creation failures show up as a null info, and the destroy call accepts whichever of the
    // two exists.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "could not be read: out of memory";
        return false;
    }
    Reader reader{data, size, 0, &scratch.pixels, {}};
    // Must come before the calls below: any error in them jumps back here, where libpng's
    // structures are freed and half-read pixels are dropped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        reader.pixels->clear();
        error = "is damaged: " + message;
        return false;
    }
    png_set_read_fn(png, &reader, readFromMemory);
    // libpng's own limit per side, applied here whatever maxSide was.
    png_set_user_limits(png, 16384, 16384);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Every colour type and depth to 8-bit RGBA.
    png_set_expand(png);
    // Keeps the high byte of each 16-bit sample: 0x1234 becomes 0x12.
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds opaque alpha only to pixels that still have none after the expansion above.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Valid only after the update call, which works the transforms into the row size. The row
    // pointers below rely on exactly 4 bytes a pixel.
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4) png_error(png, "unexpected row layout");
    reader.pixels->resize(static_cast<std::size_t>(width) * height * 4);
    reader.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        reader.rows[y] = reader.pixels->data() + static_cast<std::size_t>(y) * width * 4;
    png_read_image(png, reader.rows.data());
    // Reads on to IEND, so an error behind the pixels still refuses the image.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    // Whether the colours are premultiplied comes from scan's layout, as libpng has only delivered
    // the stored values.
    if (keepPixels) convertAlpha(scratch.pixels.data(), scratch.pixels.size() / 4, layout.premultiplied, want);
    else scratch.pixels.clear();
    return true;
}

}  // namespace

// Swapping with empty vectors gives the memory back, where clear would keep the capacity.
void Scratch::release() {
    std::vector<std::uint8_t>().swap(pixels);
    std::vector<unsigned char>().swap(joined);
    std::vector<std::uint8_t>().swap(rows);
    std::vector<std::uint8_t>().swap(band);
}

namespace {

// The common path of all decodes. `size` is set only on success, and pixels from an earlier decode
// are cleared before the scan when the caller wants new ones, so a refused file does not leave old
// ones behind.
bool decodeTo(const unsigned char* data, std::size_t length, int maxSide, Alpha want, bool keepPixels, RowSink* sink,
              Scratch& scratch, Size& size, std::string& error) {
    size = Size{};
    if (keepPixels || sink) scratch.pixels.clear();
    Layout layout;
    if (!scan(data, length, maxSide, layout, error)) return false;
    // An RGB image with a colour key is not direct, as decodeDirect makes every RGB pixel opaque.
    // Grey, 16-bit and interlaced images also go to libpng.
    const bool direct = layout.interlace == 0 && !layout.colourKey &&
                        (layout.colorType == 3 || ((layout.colorType == 6 || layout.colorType == 2) && layout.depth == 8));
    bool ok = false;
    if (direct) {
        ok = decodeDirect(layout, want, keepPixels, sink, scratch, error);
    } else {
        // A sink needs the whole picture kept here: it is passed on as one band, once libpng has
        // read to the end.
        ok = decodeWithLibpng(data, length, layout, want, keepPixels || sink, scratch, error);
        if (ok && sink) {
            if (sink->begin(static_cast<int>(layout.width), static_cast<int>(layout.height)))
                sink->rows(0, static_cast<int>(layout.height), scratch.pixels.data());
            scratch.pixels.clear();
        }
    }
    if (ok) size = {static_cast<int>(layout.width), static_cast<int>(layout.height)};
    return ok;
}

}  // namespace

bool decode(const unsigned char* data, std::size_t length, int maxSide, Alpha want, bool keepPixels, Scratch& scratch,
            Size& size, std::string& error) {
    return decodeTo(data, length, maxSide, want, keepPixels, nullptr, scratch, size, error);
}

bool decodeInBands(const unsigned char* data, std::size_t length, int maxSide, Alpha want, RowSink& sink,
                   Scratch& scratch, Size& size, std::string& error) {
    return decodeTo(data, length, maxSide, want, false, &sink, scratch, size, error);
}

bool readFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // A directory can be opened for reading, so it is ruled out by its mode.
    if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        error = "cannot be opened";
        return false;
    }
    bool ok = true;
    try {
        // One byte more than the file, so that the read which reports the end has room: 1000 bytes
        // fill 1000 of 1001, and the next read returns 0 without growing the buffer. Where there
        // is no regular file size, as with a pipe, it starts at 64 KB.
        bytes.resize(S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 65536);
        std::size_t got = 0;
        for (;;) {
            // A full buffer must grow first, since a read of 0 bytes would return 0 and look like
            // the end of the file.
            if (got == bytes.size()) bytes.resize(bytes.size() * 2);
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            // A signal interrupted the read before any data came, so it is tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = "could not be read: " + std::string(std::strerror(errno));
                ok = false;
            }
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // Cut to what was read. After a read error this can be part of the file, so callers go by
        // the result.
        bytes.resize(got);
    } catch (const std::bad_alloc&) {
        error = "could not be read: out of memory";
        ok = false;
    }
    ::close(fd);
    return ok;
}

bool decodeFile(const std::string& path, int maxSide, Alpha want, bool keepPixels, Scratch& scratch, Size& size,
                std::string& error) {
    // Cleared here as well, because a failed read returns before decode would do it.
    size = Size{};
    std::vector<unsigned char> bytes;
    if (!readFile(path, bytes, error)) return false;
    return decode(bytes.data(), bytes.size(), maxSide, want, keepPixels, scratch, size, error);
}

bool decodeFileInBands(const std::string& path, int maxSide, Alpha want, RowSink& sink, Scratch& scratch, Size& size,
                       std::string& error) {
    size = Size{};
    std::vector<unsigned char> bytes;
    if (!readFile(path, bytes, error)) return false;
    return decodeInBands(bytes.data(), bytes.size(), maxSide, want, sink, scratch, size, error);
}

}  // namespace eng::image_decoder
