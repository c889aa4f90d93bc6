// The image decoder against libpng: every layout decodes to libpng's own RGBA, premultiplied when
// asked (at no loss for the game's premultiplied art), and any damage libpng refuses is refused.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "ResourceTestSupport.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/Image.h"
#include "engine/resources/ImageDecoder.h"
#include "engine/resources/Texture2D.h"
#include "harness/RenderHarness.h"

namespace eng::test {
namespace {

namespace dec = image_decoder;

// The cases below fill this aggregate by position, so a field added or moved in the middle shifts
// the meaning of their arguments.
struct Layout {
    const char* name;
    int colorType;
    int depth = 8;
    int interlace = PNG_INTERLACE_NONE;
    // PNG_ALL_FILTERS leaves libpng to choose a filter for each row; a single PNG_FILTER_ value
    // forces that one on all rows.
    int filters = PNG_ALL_FILTERS;
    bool transparent = true;  // a tRNS chunk (palette alphas, or a grey or RGB colour key)
    bool marked = false;      // the premultiplied chunk, before the image data
    std::size_t chunkBytes = 8192;  // image data per IDAT chunk
};

// libpng's write callback: the io pointer is the vector that encode() gave to png_set_write_fn.
void toVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Must be given although it does nothing: with a null flush function libpng may fall back to its
// stdio one, which would treat the vector as a FILE*.
void noFlush(png_structp) {}

// A 23 x 9 picture of varied pixels in `layout`, written by libpng.
std::vector<unsigned char> encode(const Layout& layout, int width = 23, int height = 9) {
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handler was given, so a fatal libpng error jumps back here. The test is marked as
    // failed and the caller gets an empty file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write " << layout.name;
        return {};
    }
    png_set_write_fn(png, &out, toVector, noFlush);
    // libpng writes an IDAT chunk each time this buffer fills, so the size sets how the stream is
    // split: at 40, a stream of 100 bytes becomes chunks of 40, 40 and 20.
    png_set_compression_buffer_size(png, layout.chunkBytes);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), layout.depth,
                 layout.colorType, layout.interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palettes of 1, 2 and 4 bits are full (2, 4 and 16 colours), while 8 bits stops at 200 of
    // 256. Zero means that the layout has no palette, and the code below tests it as such.
    const int entries = layout.colorType == PNG_COLOR_TYPE_PALETTE ? std::min(1 << layout.depth, 200) : 0;
    std::vector<png_color> palette(static_cast<std::size_t>(std::max(entries, 1)));
    // Alphas cover the first three quarters of the palette, 150 of 200 entries for instance. PNG
    // takes the entries past the end of tRNS as opaque, so a short table is tested too.
    std::vector<png_byte> alphas(static_cast<std::size_t>(std::max(entries * 3 / 4, 1)));
    for (int i = 0; i < entries; ++i)
        palette[static_cast<std::size_t>(i)] = {static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i),
                                                static_cast<png_byte>(i * 11 + 5)};
    // The values wrap at 256: 0, 53, 106, 159, 212, then 265 - 256 = 9. Entry 0 is thus fully
    // transparent and the others vary.
    for (std::size_t i = 0; i < alphas.size(); ++i) alphas[i] = static_cast<png_byte>(i * 53);
    if (entries) png_set_PLTE(png, info, palette.data(), entries);
    if (layout.transparent) {
        // Grey layouts read only `gray` and RGB ones only the three colours, so one key serves
        // both. Layouts with an alpha channel of their own get no tRNS, whatever `transparent`
        // says.
        png_color_16 key{};
        key.red = key.gray = 7;
        key.green = 200;
        key.blue = 99;
        if (entries) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
        else if (layout.colorType == PNG_COLOR_TYPE_GRAY || layout.colorType == PNG_COLOR_TYPE_RGB)
            png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (layout.marked) {
        // Zeroed, so the chunk has no data and a size of 0: its presence alone is the mark.
        png_unknown_chunk chunk{};
        // Five bytes are the four letters of the chunk type and the terminator.
        std::memcpy(chunk.name, dec::kPremultipliedChunk, 5);
        // Places the chunk after the palette and ahead of the first IDAT.
        chunk.location = PNG_HAVE_PLTE;
        // Without this libpng may leave a chunk it does not know out of the file.
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
        png_set_unknown_chunks(png, info, &chunk, 1);
    }
    png_set_filter(png, 0, layout.filters);
    // Writes everything that precedes the image data, so the palette, tRNS and marker must be set
    // by now.
    png_write_info(png, info);
    if (layout.depth == 16) png_set_swap(png);  // rows below are little-endian samples
    const int channels = png_get_channels(png, info);
    // Rounded up to whole bytes, since rows of small depths end in spare bits: 23 pixels of 1 bit
    // need (23 + 7) / 8 = 3 bytes, and 23 of 16-bit RGBA need 184.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * channels * layout.depth + 7) / 8;
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(height), std::vector<png_byte>(rowBytes));
    // A fixed seed makes the same layout and size give the same bytes on each call.
    // PremultipliedArt encodes a layout several times and compares the results, so it depends on
    // this.
    std::uint32_t seed = 12345;
    for (auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) {
            // The top byte is used below because the low bits of such a generator repeat after a
            // short period.
            seed = seed * 1103515245u + 12345u;
            // Runs of repeats among noise, so that every filter has something to do.
            row[i] = (i % 7 < 3) ? static_cast<png_byte>(i * 3) : static_cast<png_byte>(seed >> 24);
            // Keeps 8-bit indices inside the 200 entries, 230 becoming 30. Smaller depths need no
            // such step, as their palettes hold a colour for every possible index.
            if (entries && layout.depth == 8) row[i] = static_cast<png_byte>(row[i] % entries);
        }
    std::vector<png_bytep> pointers;
    pointers.reserve(rows.size());
    for (auto& row : rows) pointers.push_back(row.data());
    // Takes whole rows even for an interlaced layout: libpng makes the Adam7 passes itself.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// libpng's own reading of the whole file, every layout expanded to 8-bit RGBA with straight alpha
// (as the engine read images before it had a decoder of its own); empty when libpng refuses it.
struct Source {
    // Borrowed: the file must outlive the read.
    const std::vector<unsigned char>* file;
    std::size_t pos = 0;
};
// libpng's read callback has no way to report a short read, so it either copies the full length or
// leaves through png_error, which lands in the setjmp of reference().
void fromVector(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // Compared with what is left rather than as pos + length, which could wrap. With 10 bytes
    // left, a request for 20 ends the read, and this is how a cut file is refused.
    if (length > source->file->size() - source->pos) png_error(png, "unexpected end of data");
    std::memcpy(out, source->file->data() + source->pos, length);
    source->pos += length;
}
// Drops warnings only, which the damaged files would otherwise print in bulk. Errors keep libpng's
// default handler and its jump.
void quiet(png_structp, png_const_charp) {}

std::vector<std::uint8_t> reference(const std::vector<unsigned char>& file) {
    // The size is tested first because png_sig_cmp reads eight bytes. Nothing is consumed here:
    // the read below starts again at byte 0.
    if (file.size() < 8 || png_sig_cmp(file.data(), 0, 8) != 0) return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quiet);
    png_infop info = png_create_info_struct(png);
    Source source{&file};
    std::vector<std::uint8_t> rgba;
    std::vector<png_bytep> rows;
    // Any damage that libpng treats as an error ends here, and the empty result is what the tests
    // take as a refusal.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_set_read_fn(png, &source, fromVector);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // Turns palette indices into RGB, widens small grey samples to 8 bits and makes a tRNS chunk
    // into an alpha channel.
    png_set_expand(png);
    // Keeps the high byte of a 16-bit sample without rounding, so 0x12ff becomes 0x12. The decoder
    // has to do the same to match.
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Gives opaque alpha to pictures that still have none and leaves an existing alpha channel
    // alone.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Has to follow all the transformations above, so that libpng works out the final row layout
    // from them.
    png_read_update_info(png, info);
    // Four bytes per pixel holds only because those transformations end in 8-bit RGBA for every
    // layout.
    rgba.resize(static_cast<std::size_t>(width) * height * 4);
    // The pointers are taken after the resize, which may move the buffer.
    for (png_uint_32 y = 0; y < height; ++y) rows.push_back(rgba.data() + static_cast<std::size_t>(y) * width * 4);
    png_read_image(png, rows.data());
    // Reads on to the end of the file, so damage behind the last pixel can still make it refused.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return rgba;
}

// Works on its own copy, so the caller keeps the straight pixels. Adding 127 rounds to the nearest
// value: 200 at alpha 128 gives (25600 + 127) / 255 = 100. Alpha 255 leaves a colour unchanged and
// alpha 0 makes it 0.
std::vector<std::uint8_t> premultiplied(std::vector<std::uint8_t> rgba) {
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<std::uint8_t>((rgba[i + c] * rgba[i + 3] + 127) / 255);
    return rgba;
}

// Drops the decoded size: callers look only at the verdict, at `error` and, when `keepPixels` is
// set, at scratch.pixels.
bool decodes(const std::vector<unsigned char>& file, dec::Alpha alpha, bool keepPixels, dec::Scratch& scratch,
             std::string& error) {
    dec::Size size;
    return dec::decode(file.data(), file.size(), 4096, alpha, keepPixels, scratch, size, error);
}

// A picture's rows as the decoder hands them over, gathered in order.
struct Gather final : dec::RowSink {
    // Must run before the first rows(), which copies into the buffer sized here and uses the width
    // for its offsets.
    bool begin(int w, int h) override {
        width = w;
        pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        return true;
    }
    void rows(int first, int count, const std::uint8_t* rgba) override {
        // Bands must join without gap or overlap: after rows 0 to 31 the next one has to start at
        // 32. As `next` starts at 0, the first band is checked as well.
        EXPECT_EQ(first, next);
        std::memcpy(pixels.data() + static_cast<std::size_t>(first) * width * 4, rgba,
                    static_cast<std::size_t>(count) * width * 4);
        next = first + count;
        ++bands;
    }
    int width = 0, next = 0, bands = 0;
    std::vector<std::uint8_t> pixels;
};

class DecodedLayouts : public ::testing::TestWithParam<Layout> {};

TEST_P(DecodedLayouts, MatchLibpngStraightAndPremultiplied) {
    const std::vector<unsigned char> file = encode(GetParam());
    const std::vector<std::uint8_t> expected = reference(file);
    // An empty reference means that libpng refused the file, which would leave nothing to compare
    // with.
    ASSERT_FALSE(expected.empty());
    dec::Scratch scratch;
    std::string error;
    ASSERT_TRUE(decodes(file, dec::Alpha::Straight, true, scratch, error)) << error;
    EXPECT_EQ(scratch.pixels, expected);
    // The same scratch again, as a run of loads uses it.
    ASSERT_TRUE(decodes(file, dec::Alpha::Premultiplied, true, scratch, error)) << error;
    EXPECT_EQ(scratch.pixels, premultiplied(expected));
    // Nothing is kept here, so only the verdict is checked.
    EXPECT_TRUE(decodes(file, dec::Alpha::Premultiplied, false, scratch, error)) << error;
    // In bands, as a sheet goes to the GPU: the same rows, in order.
    Gather bands;
    dec::Size size;
    ASSERT_TRUE(dec::decodeInBands(file.data(), file.size(), 4096, dec::Alpha::Premultiplied, bands, scratch, size, error));
    EXPECT_EQ(bands.pixels, premultiplied(expected));
}

// Each name becomes part of a test name, so it must be unique and made of letters and digits. At a
// width of 23 the small palettes end their rows mid-byte: 92 of 96 bits at depth 4, 46 of 48 at
// depth 2, 23 of 24 at depth 1.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DecodedLayouts,
    ::testing::Values(Layout{"Palette8", PNG_COLOR_TYPE_PALETTE}, Layout{"Palette4", PNG_COLOR_TYPE_PALETTE, 4},
                      Layout{"Palette2", PNG_COLOR_TYPE_PALETTE, 2}, Layout{"Palette1", PNG_COLOR_TYPE_PALETTE, 1},
                      Layout{"PaletteOpaque", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE, PNG_ALL_FILTERS, false},
                      Layout{"PalettePaeth", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE, PNG_FILTER_PAETH},
                      Layout{"RgbaNone", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE, PNG_FILTER_NONE},
                      Layout{"RgbaSub", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE, PNG_FILTER_SUB},
                      Layout{"RgbaUp", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE, PNG_FILTER_UP},
                      Layout{"RgbaAverage", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE, PNG_FILTER_AVG},
                      Layout{"RgbaPaeth", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE, PNG_FILTER_PAETH},
                      Layout{"RgbaInSmallChunks", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE, PNG_ALL_FILTERS,
                             false, false, 40},
                      Layout{"Rgb", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, PNG_ALL_FILTERS, false},
                      Layout{"RgbColourKey", PNG_COLOR_TYPE_RGB}, Layout{"Gray", PNG_COLOR_TYPE_GRAY},
                      Layout{"GrayAlpha", PNG_COLOR_TYPE_GRAY_ALPHA}, Layout{"Rgba16", PNG_COLOR_TYPE_RGBA, 16},
                      Layout{"InterlacedPalette", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_ADAM7},
                      Layout{"InterlacedRgba", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_ADAM7}),
    [](const auto& row) { return std::string(row.param.name); });

// A sheet as wide as the game's goes to the GPU in several bands, the last one short.
TEST(DecodedInBands, AWideSheetMakesUpTheSamePicture) {
    const std::vector<unsigned char> file = encode({"Palette", PNG_COLOR_TYPE_PALETTE}, 2048, 70);
    const std::vector<std::uint8_t> expected = premultiplied(reference(file));
    dec::Scratch scratch;
    dec::Size size;
    std::string error;
    Gather bands;
    ASSERT_TRUE(dec::decodeInBands(file.data(), file.size(), 4096, dec::Alpha::Premultiplied, bands, scratch, size, error));
    // More than two bands means that at least one lies between the first and the last.
    EXPECT_GT(bands.bands, 2);
    // Bands are checked to be contiguous, so ending at 70 shows that no row at the bottom was left
    // out.
    EXPECT_EQ(bands.next, 70);
    EXPECT_EQ(bands.pixels, expected);
}

// The game's art is stored premultiplied and marked: it loads as it is, and reads back straight.
TEST(PremultipliedArt, LoadsAsStoredAndReadsBackStraight) {
    for (const Layout& layout : {Layout{"Palette", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE, PNG_ALL_FILTERS, true, true},
                                 Layout{"Rgba", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE, PNG_ALL_FILTERS, true, true},
                                 Layout{"Interlaced", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_ADAM7, PNG_ALL_FILTERS,
                                        true, true}}) {
        // As the generator stores it: colours already multiplied by their alpha.
        const std::vector<std::uint8_t> stored = reference(encode(layout));
        ASSERT_FALSE(stored.empty()) << layout.name;
        dec::Scratch scratch;
        std::string error;
        // Asked for premultiplied pixels, the decoder must see the mark and not multiply a second
        // time.
        ASSERT_TRUE(decodes(encode(layout), dec::Alpha::Premultiplied, true, scratch, error)) << error;
        EXPECT_EQ(scratch.pixels, stored) << layout.name;
        ASSERT_TRUE(decodes(encode(layout), dec::Alpha::Straight, true, scratch, error)) << error;
        // Stops the test on a mismatch, before the loop indexes both buffers with one range.
        ASSERT_EQ(scratch.pixels.size(), stored.size());
        for (std::size_t i = 0; i < stored.size(); i += 4) {
            const unsigned a = stored[i + 3];
            for (int c = 0; c < 3; ++c) {
                // Divides by alpha with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
                // The generated pixels are noise, so a colour can exceed its alpha: 200 at alpha
                // 100 gives 510 and is held at 255. With alpha 0 there is nothing to divide by and
                // the stored colour stays.
                const unsigned straight = a == 0 ? stored[i + c] : std::min(255u, (stored[i + c] * 255u + a / 2) / a);
                ASSERT_EQ(scratch.pixels[i + c], straight) << layout.name << " byte " << i + c;
            }
        }
    }
}

// Cut anywhere, or any byte changed: what libpng refuses is refused, with or without pixels, and
// what it reads decodes to the same pixels.
TEST(DamagedFiles, AreRefusedWhereLibpngRefusesThem) {
    for (const Layout& layout : {Layout{"Palette", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE, PNG_ALL_FILTERS,
                                        true, true, 64},
                                 Layout{"Rgba", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE, PNG_ALL_FILTERS, true,
                                        false, 200}}) {
        // Kept tiny because the loops below decode the file several times for each of its bytes.
        const std::vector<unsigned char> good = encode(layout, 7, 5);
        dec::Scratch scratch;
        std::string error;
        // Stops short of the full size, so every file tried lacks at least its last byte, which
        // belongs to the CRC of IEND.
        for (std::size_t n = 0; n < good.size(); ++n) {
            const std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
            ASSERT_FALSE(decodes(cut, dec::Alpha::Premultiplied, true, scratch, error)) << layout.name << " cut at " << n;
            ASSERT_FALSE(decodes(cut, dec::Alpha::Premultiplied, false, scratch, error)) << layout.name << " cut at " << n;
        }
        for (std::size_t at = 0; at < good.size(); ++at) {
            // The lowest and the highest bit, one at a time: a small and a large change of the
            // same byte.
            for (unsigned char flip : {0x01, 0x80}) {
                std::vector<unsigned char> bad = good;
                bad[at] ^= flip;
                // The verdict comes from libpng and is not assumed to be a refusal. By default it
                // only warns about a bad CRC in an ancillary chunk such as tRNS and goes on
                // without that chunk, so some changed files still have to decode.
                const std::vector<std::uint8_t> expected = reference(bad);
                const bool read = decodes(bad, dec::Alpha::Straight, true, scratch, error);
                ASSERT_EQ(read, !expected.empty()) << layout.name << " byte " << at << " ^ " << int(flip) << ": " << error;
                if (read) {
                    ASSERT_EQ(scratch.pixels, expected) << layout.name << " byte " << at;
                }
                // A check without pixels must reach the same verdict as the full decode.
                ASSERT_EQ(decodes(bad, dec::Alpha::Straight, false, scratch, error), read) << layout.name << " byte " << at;
            }
        }
    }
}

// A row filter PNG does not have, behind a valid compressed stream and CRCs: refused even when
// only checked, as a texture loaded with no renderer is.
class CheckedImages : public ResourceTest {};

TEST_F(CheckedImages, AnUnknownRowFilterIsRefusedWhenOnlyChecked) {
    // With no filter and no interlacing, the raw data is 9 rows of 24 bytes: a filter byte of 0,
    // then 23 indices.
    std::vector<unsigned char> file = encode({"Palette", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE, PNG_FILTER_NONE});
    // Re-deflate the image data with the second row's filter byte set to 5.
    std::size_t at = 8;
    while (std::memcmp(&file[at + 4], "IDAT", 4) != 0) at += 12 + (file[at] << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3]);
    // Chunk lengths are big-endian and count the data only. The loop above therefore adds 12 per
    // chunk for the length, type and CRC fields.
    const std::size_t length = file[at] << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    std::vector<unsigned char> raw(std::size_t{9} * 24);
    // In and out: the room in `raw` before the call, the number of bytes written after it.
    uLongf rawLength = raw.size();
    // Works on one chunk alone because the default chunk size holds the whole stream of this small
    // picture.
    ASSERT_EQ(uncompress(raw.data(), &rawLength, &file[at + 8], length), Z_OK);
    // Byte 24 is the first of the second row, its filter type. PNG defines types 0 to 4.
    raw[24] = 5;
    std::vector<unsigned char> packed(compressBound(rawLength));
    uLongf packedLength = packed.size();
    ASSERT_EQ(compress(packed.data(), &packedLength, raw.data(), rawLength), Z_OK);
    std::vector<unsigned char> chunk = {static_cast<unsigned char>(packedLength >> 24), static_cast<unsigned char>(packedLength >> 16),
                                        static_cast<unsigned char>(packedLength >> 8), static_cast<unsigned char>(packedLength),
                                        'I', 'D', 'A', 'T'};
    chunk.insert(chunk.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedLength));
    // A chunk's CRC covers the type and the data but not the length, so it starts 4 bytes in and
    // runs for 4 more than the data.
    const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(packedLength + 4));
    for (int shift : {24, 16, 8, 0}) chunk.push_back(static_cast<unsigned char>(crc >> shift));
    // Removes the old chunk with its 12 bytes of framing; the new one then goes in at the same
    // offset.
    file.erase(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + 12 + length));
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), chunk.begin(), chunk.end());
    // Confirms that libpng refuses the rebuilt file too, before the engine is tried.
    ASSERT_TRUE(reference(file).empty()) << "libpng reads it";
    writeFile(root / "images/filter.png", std::string(file.begin(), file.end()));

    EXPECT_EQ(TextureCache::getInstance()->addImage("filter.png"), nullptr);
    // The reason matters: a mistake in the rebuilt CRC or stream would also give a null texture,
    // but not this message.
    EXPECT_TRUE(logs().contains("bad adaptive filter value"));
}

// Loaded with no renderer, a sheet is only checked and is read again when first drawn; a picture
// in the writable directory keeps its pixels, since it may be deleted before then.
TEST(HeadlessLoads, AreDrawnLaterFromTheFileOrFromTheirPixels) {
    EngineHarness engine;
    TempDir dir("bm_headless_loads");
    ASSERT_TRUE(writeSheet(dir.path().string(), "sheet", {{"red.png", {255, 0, 0, 255}, 40, 40}}));
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile((dir / "sheet.plist").string());
    const std::string capture = FileUtils::getInstance()->getWritablePath() + "capture.png";
    ASSERT_TRUE(writePicture(capture, Picture{2, 2, std::vector<std::uint8_t>(16, 255)}));
    Texture2D* captured = TextureCache::getInstance()->addImage(capture);
    ASSERT_NE(captured, nullptr);
    // Removed before anything is drawn, so the white square can only come from the pixels kept in
    // memory.
    std::filesystem::remove(capture);

    // Created after both loads on purpose: until here there is nothing to draw with, which is the
    // case under test.
    OffscreenDrawing drawing({640.f, 960.f});
    if (!drawing.ready()) GTEST_SKIP() << "no OpenGL ES context: " << drawing.error();
    Scene* scene = Scene::create();
    Sprite* red = Sprite::createWithSpriteFrameName("red.png");
    ASSERT_NE(red, nullptr);
    red->setPosition(100.f, 100.f);
    scene->addChild(red);
    Sprite* white = Sprite::createWithTexture(captured);
    // Makes the 2 x 2 picture 20 units wide, enough to sample its colour away from the edges.
    white->setScale(10.f);
    white->setPosition(200.f, 100.f);
    scene->addChild(white);
    Director::getInstance()->runWithScene(scene);
    engine.step();
    const Picture frame = drawing.lastFrame();
    EXPECT_TRUE(near(OffscreenDrawing::atDesign(frame, {100.f, 100.f}), {255, 0, 0, 255}));
    EXPECT_TRUE(near(OffscreenDrawing::atDesign(frame, {200.f, 100.f}), {255, 255, 255, 255}));
    // Both colours could be right for other reasons, so the log must also be free of the complaint
    // about lost pixels.
    EXPECT_FALSE(engine.logs().contains("are gone"));
    // The caches outlive a test, so they are emptied here to keep these textures out of later
    // ones.
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();
}

}  // namespace
}  // namespace eng::test
