/*
 * Measures and lays out text in bitmap (".fnt") and TrueType fonts, giving sizes and glyph
 * positions in points. Each public layout or measuring call takes the one lock, finds the font
 * file through the search paths, gets the parsed font or FreeType face from a cache, and walks the
 * text line by line with a pen kept in pixels. Measuring and placing share that walk, so both give
 * the same size; placing also loads font pages or rasterises glyphs into shared atlas pages.
 * Results are divided by the content scale at the end, and positions grow downwards from the top
 * of the first line.
 */
#include "engine/resources/FontMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Image.h"
#include "engine/resources/Texture2D.h"

namespace eng {
namespace {

// Guards every cache below as well as the FreeType faces, whose current size and glyph slot change
// during a layout. Only the public functions take it; the helpers expect it to be held. It is not
// recursive, so a helper that called a public function would deadlock.
std::mutex g_mutex;
// Holds the keys of problems already logged. Nothing empties it, so a problem stays silent for the
// rest of the run even after the font caches are cleared.
std::set<std::string> g_reported;  // one log line per problem

// The insert succeeds only for a new key, so the key decides what counts as the same problem.
// Callers put a prefix or a path in it to keep different problems with one font apart.
void logOnce(const std::string& key, const std::string& line) {
    if (g_reported.insert(key).second) logMessage(line);
}

// Pixels per point. Zero, negative and NaN factors all fail the comparison and become 1, so
// callers can divide by the result.
float contentScale() {
    float s = Director::getInstance()->getContentScaleFactor();
    return s > 0.f ? s : 1.f;
}

// Decodes UTF-8; a malformed byte reads as U+FFFD and costs one byte.
std::vector<char32_t> decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned char c = *p;
        // The lead byte gives the number of continuation bytes, or -1 when it cannot start a
        // sequence. For E2 82 AC the lead matches 1110xxxx, so two bytes follow.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
        // Also catches a sequence cut off by the end of the text, so the loop below cannot read
        // past it.
        if (extra < 0 || end - p <= extra) {
            out.push_back(0xfffd);
            ++p;
            continue;
        }
        // The mask keeps the payload bits of the lead byte. E2 with extra = 2 is masked by 0x0f
        // and gives 2; adding 82 gives 0x82, and adding AC gives 0x20AC, the euro sign.
        char32_t cp = extra == 0 ? c : (c & (0x3f >> extra));
        bool ok = true;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xc0) != 0x80) ok = false;
            cp = (cp << 6) | (p[i] & 0x3f);
        }
        // The smallest code point that needs each length. Anything below it is an overlong form:
        // C0 80 decodes to 0, which is under 0x80, and is rejected. Surrogates and values past
        // U+10FFFF are refused as well.
        static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
            out.push_back(0xfffd);
            ++p;
            continue;
        }
        out.push_back(cp);
        p += extra + 1;
    }
    return out;
}

// Code points split at '\n'; an empty text has no lines.
std::vector<std::vector<char32_t>> splitLines(const std::string& text) {
    // A trailing '\n' opens one more, empty line, so "a\n" counts as two lines and is two line
    // heights tall. A '\r' is kept as an ordinary code point.
    std::vector<std::vector<char32_t>> lines;
    if (text.empty()) return lines;
    lines.emplace_back();
    for (char32_t cp : decodeUtf8(text)) {
        if (cp == U'\n') lines.emplace_back();
        else lines.back().push_back(cp);
    }
    return lines;
}

// ---- bitmap fonts -------------------------------------------------------------------------------

struct BitmapGlyph {
    // All lengths here are font pixels; the layout divides them by the content scale. The y offset
    // counts downwards from the top of the line.
    float advance = 0.f;
    Rect rect;  // pixels in its page
    float xoffset = 0.f;
    float yoffset = 0.f;
    int page = 0;
};

struct BitmapFont {
    // Set when a "common" line gave a positive line height. Fonts without one stay in the cache as
    // invalid, so they are not parsed again on each call.
    bool valid = false;
    float lineHeight = 0.f;
    std::unordered_map<char32_t, BitmapGlyph> glyphs;
    // Keyed by (left, right) code points; the amount is added to the pen before the right glyph is
    // placed, and is usually negative.
    std::map<std::pair<char32_t, char32_t>, float> kerning;
    std::map<int, std::string> pageFiles;  // by page id, as written
    // Loaded on first drawing; a null entry is a page that could not be read.
    bool pagesLoaded = false;
    // A null entry and an absent one differ: null means the page was listed but unreadable and is
    // already logged, absent means the font never listed it.
    std::map<int, RefPtr<Texture2D>> pages;
};

// "key=value" pairs of one line of a ".fnt" file; values may be quoted.
std::unordered_map<std::string, std::string> fields(const std::string& line, std::string& tag) {
    // For `page id=0 file="a b.png"` the tag becomes "page" and the map holds id → 0 and file → a
    // b.png, with the space kept because of the quotes. A repeated key keeps its last value.
    std::unordered_map<std::string, std::string> out;
    std::size_t i = 0;
    auto skipSpace = [&] { while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i; };
    skipSpace();
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    tag = line.substr(start, i - start);
    while (i < line.size()) {
        skipSpace();
        start = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') ++i;
        std::string key = line.substr(start, i - start);
        // A word without '=' is skipped. The scan has already moved past it, so the loop still
        // advances.
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            std::size_t close = line.find('"', i + 1);
            // An unclosed quote takes the rest of the line. The index then lands one past the end,
            // which the loop condition accepts as finished.
            if (close == std::string::npos) close = line.size();
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(start, i - start);
        }
        if (!key.empty()) out[key] = value;
    }
    return out;
}

// False when the key is absent or its value does not start with a number. Trailing characters are
// ignored, so "12px" reads as 12. `out` may be set to 0 even when the result is false, so it
// counts only after true.
bool number(const std::unordered_map<std::string, std::string>& f, const char* key, long& out) {
    auto it = f.find(key);
    if (it == f.end()) return false;
    char* end = nullptr;
    out = std::strtol(it->second.c_str(), &end, 10);
    return end != it->second.c_str();
}

long numberOr(const std::unordered_map<std::string, std::string>& f, const char* key, long fallback) {
    long v = 0;
    return number(f, key, v) ? v : fallback;
}

// Glyphs outside their page (by the page size the font declares) are dropped, with one line.
BitmapFont parseBitmapFont(const std::string& text, const std::string& path) {
    // Reads line by line and ignores unknown tags. The page size comes from the "common" line, so
    // only "char" lines after it are checked against that size; a size of zero or less means no
    // limit.
    BitmapFont font;
    std::istringstream in(text);
    std::string line, tag;
    bool haveCommon = false;
    long scaleW = 0, scaleH = 0;
    std::size_t dropped = 0;
    char32_t firstDropped = 0;
    while (std::getline(in, line)) {
        auto f = fields(line, tag);
        long v = 0, a = 0, b = 0;
        if (tag == "common") {
            if (number(f, "lineHeight", v) && v > 0) {
                font.lineHeight = static_cast<float>(v);
                haveCommon = true;
            }
            scaleW = numberOr(f, "scaleW", 0);
            scaleH = numberOr(f, "scaleH", 0);
        } else if (tag == "page") {
            auto file = f.find("file");
            if (number(f, "id", v) && v >= 0 && file != f.end()) font.pageFiles[static_cast<int>(v)] = file->second;
        } else if (tag == "char") {
            // A glyph needs a valid code point and an advance; without either, the line is ignored
            // and not counted as dropped. The other values default to 0, which suits a space with
            // no picture.
            if (number(f, "id", v) && v >= 0 && v <= 0x10ffff && number(f, "xadvance", a)) {
                BitmapGlyph g;
                g.advance = static_cast<float>(a);
                const long x = numberOr(f, "x", 0), y = numberOr(f, "y", 0);
                const long w = numberOr(f, "width", 0), h = numberOr(f, "height", 0);
                g.xoffset = static_cast<float>(numberOr(f, "xoffset", 0));
                g.yoffset = static_cast<float>(numberOr(f, "yoffset", 0));
                const long page = numberOr(f, "page", 0);
                // Bounded before they are summed, so a huge position cannot overflow.
                const bool inside = x >= 0 && y >= 0 && x <= 65536 && y <= 65536 && w >= 0 && h >= 0 &&
                                    w <= 65536 && h <= 65536 && page >= 0 && page <= 4096 &&
                                    (scaleW <= 0 || x + w <= scaleW) &&
                                    (scaleH <= 0 || y + h <= scaleH) && std::abs(g.xoffset) <= 65536.f &&
                                    std::abs(g.yoffset) <= 65536.f;
                // With scaleW = 256, a glyph at x = 250 with width 8 ends at 258 and is dropped
                // whole. Its advance goes too, so the layout treats the character as missing from
                // the font.
                if (!inside) {
                    if (dropped++ == 0) firstDropped = static_cast<char32_t>(v);
                    continue;
                }
                g.rect = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
                g.page = static_cast<int>(page);
                font.glyphs[static_cast<char32_t>(v)] = g;
            }
        } else if (tag == "kerning") {
            if (number(f, "first", a) && number(f, "second", b) && number(f, "amount", v) && a >= 0 && b >= 0)
                font.kerning[{static_cast<char32_t>(a), static_cast<char32_t>(b)}] = static_cast<float>(v);
        }
    }
    font.valid = haveCommon;
    if (dropped > 0) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "FontMetrics: '%s': %zu glyph(s) lie outside their page (first U+%04X); dropped",
                       path.c_str(), dropped, static_cast<unsigned>(firstDropped));
        logMessage(buf);
    }
    return font;
}

// The page images beside the font; a missing or unreadable page is logged once and draws nothing.
void loadPages(BitmapFont& font, const std::string& path) {
    // Set before any page is tried, so a page that fails is not read again on every layout.
    font.pagesLoaded = true;
    // Keeps the trailing '/'. Without any '/' in the path, npos + 1 wraps to 0 and the folder is
    // empty.
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    for (const auto& [id, file] : font.pageFiles) {
        std::string pagePath = FileUtils::isAbsolutePath(file) ? file : folder + file;
        // The folder of the font is tried first, then the name as written is looked up through the
        // search paths.
        if (!FileUtils::getInstance()->isFileExist(pagePath)) pagePath = FileUtils::getInstance()->fullPathIfExists(file);
        Image image;
        std::string error;
        if (pagePath.empty() || !image.decodeFile(pagePath, Texture2D::getMaxTextureSide(), error, true)) {
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once per missing page
            logMessage("FontMetrics: page '" + file + "' of '" + path + "' " +
                       (pagePath.empty() ? std::string("not found") : error) + "; its glyphs draw nothing");
            // The null entry tells the layout that this page was listed and its failure already
            // logged.
            font.pages[id] = RefPtr<Texture2D>();
            continue;
        }
        auto page = RefPtr<Texture2D>::adopt(new Texture2D());
        page->initWithImage(pagePath, image);
        font.pages[id] = std::move(page);
    }
}

// Never destroyed, like the glyph pages: fonts hold their page textures.
std::unordered_map<std::string, std::shared_ptr<BitmapFont>>& g_bitmapFonts =
    *new std::unordered_map<std::string, std::shared_ptr<BitmapFont>>();

// ---- TrueType fonts -----------------------------------------------------------------------------

struct FreeType {
    FT_Library library = nullptr;
    // Keyed by full path. A face stays open until the process exits, so its pointer can serve as
    // part of the atlas key without being reused for another font.
    std::unordered_map<std::string, FT_Face> faces;  // nullptr: the file could not be opened
    FreeType() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~FreeType() {
        // Faces belong to the library and must be released before it.
        for (auto& kv : faces)
            if (kv.second) FT_Done_Face(kv.second);
        if (library) FT_Done_FreeType(library);
    }
};

FreeType& freeType() {
    // Started on first use. If that fails, the library stays null for the whole run and TrueType
    // layouts return false.
    static FreeType ft;
    return ft;
}

// A face is shared by all sizes of its font, so this must run before each layout reads metrics or
// loads glyphs. Width 0 tells FreeType to use the height for both.
bool setPixelSize(FT_Face face, unsigned pixels) {
    if (FT_Set_Pixel_Sizes(face, 0, pixels) == 0) return true;
    // Bitmap-only faces offer fixed strikes: take the nearest.
    if (face->num_fixed_sizes <= 0) return false;
    // With strikes of 12, 20 and 32 pixels, asking for 24 picks 20, which is 4 away rather than 8.
    // On a tie the earlier strike wins.
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i)
        if (std::abs(face->available_sizes[i].height - static_cast<int>(pixels)) <
            std::abs(face->available_sizes[best].height - static_cast<int>(pixels)))
            best = i;
    return FT_Select_Size(face, best) == 0;
}

// ---- TrueType glyph pages ------------------------------------------------------------------------

// Glyphs rasterised once per face, pixel size and glyph, packed on shelves into shared pages of
// premultiplied white, which labels tint with their colour.
constexpr int kPageSide = 1024;

struct AtlasGlyph {
    // Stays false for spaces and for glyphs that could not be rasterised or packed. Such entries
    // are cached too, and the layout still advances the pen for them.
    bool drawable = false;
    int page = 0;
    Rect rect;            // pixels in the page
    float left = 0.f;     // bitmap offset from the pen, pixels
    float top = 0.f;      // bitmap top above the baseline, pixels
};

// Only the bottom shelf is open: the next glyph goes at (shelfX, shelfY). Nothing lies below that
// shelf, so it can still grow when a taller glyph joins it.
struct AtlasPage {
    RefPtr<Texture2D> texture;
    int shelfX = 0;
    int shelfY = 0;
    int shelfHeight = 0;
};

// The pixel size is the one asked for, even when a bitmap-only face settled on another strike.
struct GlyphKey {
    FT_Face face;
    unsigned pixels;
    FT_UInt glyph;
    bool operator==(const GlyphKey& o) const { return face == o.face && pixels == o.pixels && glyph == o.glyph; }
};
struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const {
        return std::hash<const void*>()(k.face) ^ (std::size_t(k.pixels) << 20) ^ (std::size_t(k.glyph) * 2654435761u);
    }
};

// Kept for the whole run and never destroyed: the pages' GPU copies must not be released while the
// process exits.
std::vector<AtlasPage>& g_pages = *new std::vector<AtlasPage>();
std::unordered_map<GlyphKey, AtlasGlyph, GlyphKeyHash>& g_atlas = *new std::unordered_map<GlyphKey, AtlasGlyph, GlyphKeyHash>();

// Room for w x h pixels (plus a pixel of gap) in some page; false when it cannot fit any page.
bool reserve(int w, int h, int& page, int& x, int& y) {
    // Checked first because a new page is added below whenever the existing ones are full. With
    // the gap, the largest side that fits is 1023 pixels.
    if (w + 1 > kPageSide || h + 1 > kPageSide) return false;
    // Runs one step past the last page; that extra step appends an empty page, where the size
    // check above guarantees a fit.
    for (std::size_t i = 0; i <= g_pages.size(); ++i) {
        if (i == g_pages.size()) {
            AtlasPage fresh;
            fresh.texture = RefPtr<Texture2D>::adopt(new Texture2D());
            fresh.texture->initWithPremultipliedPixels(
                "glyph page " + std::to_string(i), kPageSide, kPageSide,
                std::vector<std::uint8_t>(std::size_t(kPageSide) * kPageSide * 4, 0), true);
            g_pages.push_back(std::move(fresh));
        }
        AtlasPage& p = g_pages[i];
        // The row is full, so the next shelf starts below its tallest glyph. After two 20 x 30
        // glyphs at (0, 0) and (21, 0), shelfX is 42 and shelfHeight 31, so the next shelf would
        // start at y = 31.
        if (p.shelfX + w + 1 > kPageSide) {
            p.shelfY += p.shelfHeight;
            p.shelfX = 0;
            p.shelfHeight = 0;
        }
        if (p.shelfY + h + 1 > kPageSide) continue;
        page = static_cast<int>(i);
        x = p.shelfX;
        y = p.shelfY;
        p.shelfX += w + 1;
        // Includes the gap row, which keeps texture filtering from picking up pixels of the shelf
        // below.
        p.shelfHeight = std::max(p.shelfHeight, h + 1);
        return true;
    }
    return false;
}

// The glyph's place in the pages, rasterising it on first use (the face is set to `pixels`).
const AtlasGlyph& atlasGlyph(FT_Face face, unsigned pixels, FT_UInt glyph) {
    // The entry is added before rasterising, so each early return below leaves a non-drawable
    // entry that is not tried again. References into the map survive later insertions, so the
    // caller may hold the result.
    auto [it, added] = g_atlas.try_emplace(GlyphKey{face, pixels, glyph});
    AtlasGlyph& entry = it->second;
    if (!added) return entry;
    // Rendering overwrites the glyph slot of the face; anything read from the slot earlier no
    // longer holds afterwards.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0) return entry;
    const FT_Bitmap& bm = face->glyph->bitmap;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    entry.left = static_cast<float>(face->glyph->bitmap_left);
    entry.top = static_cast<float>(face->glyph->bitmap_top);
    if (w <= 0 || h <= 0) return entry;  // a space
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return entry;
    int page = 0, x = 0, y = 0;
    if (!reserve(w, h, page, x, y)) return entry;
    Texture2D* texture = g_pages[static_cast<std::size_t>(page)].texture.get();
    std::vector<std::uint8_t>& px = texture->keptPixels();
    for (int row = 0; row < h; ++row) {
        // Rows are stepped by the pitch, which can be larger than the visible width because of
        // padding.
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
        for (int col = 0; col < w; ++col) {
            std::uint8_t cover = 0;
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                // Scales coverage to 0..255. With 17 grey levels the top value is 16, so a source
                // value of 8 becomes 8 * 255 / 16 = 127; with 256 levels the value is unchanged.
                const unsigned levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
                cover = static_cast<std::uint8_t>(std::min(255u, src[col] * 255u / levels));
            } else {
                // One bit a pixel, highest bit first: column 10 is in byte 1 under the mask 0x20.
                cover = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
            }
            std::uint8_t* d = px.data() + (static_cast<std::size_t>(y + row) * kPageSide + x + col) * 4;
            // Premultiplied white has colour equal to alpha, so half coverage is stored as (128,
            // 128, 128, 128).
            d[0] = d[1] = d[2] = d[3] = cover;
        }
    }
    texture->pixelsChanged();
    entry.drawable = true;
    entry.page = page;
    entry.rect = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
    return entry;
}

}  // namespace

namespace {

// Lets the map be searched with a string_view without building a string. This needs the
// transparent tag here as well as the std::equal_to<> of the map.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// Font names as found through the search paths, kept until the paths change: a label whose text
// changes every shot (a score) is measured again without touching the file system. Names that
// were not found are looked up again each time, so a font that appears later is still used.
struct ResolvedFonts {
    std::uint64_t generation = 0;
    std::unordered_map<std::string, std::string, NameHash, std::equal_to<>> paths;
};
ResolvedFonts& g_resolved = *new ResolvedFonts();

// The full path of `name`, or an empty string.
const std::string& resolvedFont(const std::string& name) {
    static const std::string kNone;
    // Read before the look-up. If the paths change in between, the result is stored under the
    // older number and the next call discards it.
    const std::uint64_t generation = FileUtils::getSearchGeneration();
    if (g_resolved.generation != generation) {
        g_resolved.paths.clear();
        g_resolved.generation = generation;
    }
    if (auto found = g_resolved.paths.find(std::string_view(name)); found != g_resolved.paths.end()) return found->second;
    std::string path = FileUtils::getInstance()->fullPathIfExists(name);
    // Not stored, which is what makes a missing font be looked for again on the next call.
    if (path.empty()) return kNone;
    return g_resolved.paths.emplace(name, std::move(path)).first->second;
}

// The font behind `fntFile`, parsed once; null when it cannot be found or read (logged once).
BitmapFont* bitmapFont(const std::string& fntFile, const std::string*& pathOut) {
    // The reference points into the cache of resolved names, or at an empty string, and holds
    // until that cache is cleared. Within one layout the name is resolved once and the lock is
    // held, so `pathOut` stays usable throughout.
    const std::string& path = resolvedFont(fntFile);
    pathOut = &path;
    if (path.empty()) {
        logOnce("missing:" + fntFile, "FontMetrics: bitmap font '" + fntFile + "' not found");
        return nullptr;
    }
    // Keyed by the full path, so different names that lead to one file share a parsed font, and a
    // change of search paths does not force it to be parsed again.
    auto found = g_bitmapFonts.find(path);
    if (found == g_bitmapFonts.end()) {
        auto parsed = std::make_shared<BitmapFont>(parseBitmapFont(FileUtils::getInstance()->getStringFromFile(path), path));
        if (!parsed->valid) logOnce("bad:" + path, "FontMetrics: '" + path + "' is not a readable bitmap font");
        found = g_bitmapFonts.emplace(path, std::move(parsed)).first;
    }
    return found->second->valid ? found->second.get() : nullptr;
}

// With `place` false it only measures: no page is loaded and `out.glyphs` ends up empty. On
// failure it returns before writing to `out`.
bool bitmapLayout(const std::string& fntFile, const std::string& text, TextLayout& out, bool place) {
    const std::string* pathFound = nullptr;
    BitmapFont* found = bitmapFont(fntFile, pathFound);
    if (!found) return false;
    const std::string& path = *pathFound;
    BitmapFont& font = *found;
    if (place && !font.pagesLoaded) loadPages(font, path);

    const float scale = contentScale();
    const auto lines = splitLines(text);
    out.lineHeight = font.lineHeight / scale;
    out.lineWidths.clear();
    out.glyphs.clear();
    float width = 0.f;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const auto& line = lines[l];
        float pen = 0.f;
        for (std::size_t i = 0; i < line.size(); ++i) {
            auto it = font.glyphs.find(line[i]);
            if (it == font.glyphs.end()) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "FontMetrics: '%s' has no glyph U+%04X", fntFile.c_str(),
                              static_cast<unsigned>(line[i]));
                logOnce(path + "#" + std::to_string(line[i]), buf);
                // A character the font lacks takes no width, unlike in a TrueType layout.
                continue;
            }
            // With A advancing 20, a kerning of -3 for the pair and V advancing 18, the pen goes
            // 20, 17, 35; at a content scale of 2 the line is 17.5 points wide.
            if (i > 0)
                if (auto k = font.kerning.find({line[i - 1], line[i]}); k != font.kerning.end()) pen += k->second;
            const BitmapGlyph& g = it->second;
            // Glyphs without a picture, such as spaces, are not placed but still advance the pen
            // below.
            if (place && g.rect.size.width > 0.f && g.rect.size.height > 0.f) {
                PlacedGlyph p;
                p.x = (pen + g.xoffset) / scale;
                p.y = (font.lineHeight * static_cast<float>(l) + g.yoffset) / scale;
                p.width = g.rect.size.width / scale;
                p.height = g.rect.size.height / scale;
                p.pageRect = g.rect;
                p.line = static_cast<int>(l);
                auto page = font.pages.find(g.page);
                Texture2D* texture = page == font.pages.end() ? nullptr : page->second.get();
                if (!texture && page == font.pages.end())
                    logOnce(path + "@page" + std::to_string(g.page),
                            "FontMetrics: '" + path + "' has glyphs on page " + std::to_string(g.page) +
                                ", which it does not list; they draw nothing");
                // Parsing checked the glyph against the page size the font declares; this checks
                // it against the image actually loaded, which may be smaller.
                if (texture && (g.rect.getMaxX() > static_cast<float>(texture->getPixelsWide()) ||
                                g.rect.getMaxY() > static_cast<float>(texture->getPixelsHigh()))) {
                    logOnce(path + "@small" + std::to_string(g.page),
                            "FontMetrics: page " + std::to_string(g.page) + " of '" + path +
                                "' is smaller than its glyphs; those outside it draw nothing");
                    texture = nullptr;
                }
                // May be null. The glyph is still listed with its position and line, but has
                // nothing to draw.
                p.page = texture;
                out.glyphs.push_back(p);
            }
            pen += g.advance;
        }
        out.lineWidths.push_back(pen / scale);
        // The width is the widest pen position, not the edge of the ink, so a glyph that overhangs
        // its advance does not widen the text.
        width = std::max(width, pen);
    }
    out.size = Size(width / scale, font.lineHeight * static_cast<float>(lines.size()) / scale);
    return true;
}

bool trueTypeLayout(const std::string& ttfFile, float fontSize, const std::string& text, TextLayout& out, bool place) {
    const std::string& path = resolvedFont(ttfFile);
    if (path.empty()) {
        logOnce("missing:" + ttfFile, "FontMetrics: TrueType font '" + ttfFile + "' not found");
        return false;
    }
    FreeType& ft = freeType();
    if (!ft.library) {
        logOnce("freetype", "FontMetrics: FreeType could not be started");
        return false;
    }
    // A null face is stored first and kept if opening fails, so a bad file is not opened again
    // during the run.
    auto [it, added] = ft.faces.try_emplace(path, nullptr);
    if (added && FT_New_Face(ft.library, path.c_str(), 0, &it->second) != 0) {
        it->second = nullptr;
        logOnce("bad:" + path, "FontMetrics: '" + path + "' is not a readable TrueType font");
    }
    FT_Face face = it->second;
    if (!face) return false;

    // Set at the pixel size the label is drawn with, then brought back to points.
    const float scale = contentScale();
    // Whole pixels only: a size of 12.3 at scale 2 gives 24.6 and is set at 25 pixels. The limits
    // below keep the conversion to unsigned in range.
    float wanted = std::round(fontSize * scale);
    if (!(wanted >= 1.f)) wanted = 1.f;  // also NaN
    const auto pixels = static_cast<unsigned>(std::min(wanted, 4096.f));
    if (!setPixelSize(face, pixels)) {
        logOnce("size:" + path, "FontMetrics: '" + path + "' cannot be set to " + std::to_string(pixels) + " pixels");
        return false;
    }
    // Valid only once the size is set. Values are in 1/64 pixel and the descender is normally
    // negative: an ascender of 1216 and a descender of -320 give (1216 + 320) / 64 = 24 pixels.
    const FT_Size_Metrics& m = face->size->metrics;
    const float lineHeight = static_cast<float>(m.ascender - m.descender) / 64.f;
    const float ascender = static_cast<float>(m.ascender) / 64.f;

    // Loads the glyph afresh each time, replacing what the slot of the face held. A glyph that
    // fails to load counts as zero width.
    auto advanceOf = [&](FT_UInt glyph) -> float {
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) return 0.f;
        return static_cast<float>(face->glyph->advance.x) / 64.f;
    };
    float fallback = -1.f;  // the face's .notdef advance, once needed

    out.lineHeight = lineHeight / scale;
    out.lineWidths.clear();
    out.glyphs.clear();
    float width = 0.f;
    const auto lines = splitLines(text);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        float pen = 0.f;
        FT_UInt previous = 0;
        for (char32_t cp : lines[l]) {
            FT_UInt glyph = FT_Get_Char_Index(face, cp);
            // Index 0 means the face has no such character. It draws nothing but takes the .notdef
            // width, or the largest advance of the face when that is zero, and it breaks the
            // kerning chain.
            if (glyph == 0) {
                if (fallback < 0.f) {
                    fallback = advanceOf(0);
                    if (fallback <= 0.f) fallback = static_cast<float>(m.max_advance) / 64.f;
                }
                pen += fallback;
                previous = 0;
                continue;
            }
            if (previous && FT_HAS_KERNING(face)) {
                FT_Vector delta{};
                if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &delta) == 0)
                    pen += static_cast<float>(delta.x) / 64.f;
            }
            if (place) {
                const AtlasGlyph& a = atlasGlyph(face, pixels, glyph);
                if (a.drawable) {
                    PlacedGlyph p;
                    p.x = (pen + a.left) / scale;
                    // The baseline lies one ascender below the top of the line. With line height
                    // 24, ascender 19 and a bitmap top of 14, a glyph on the second line starts at
                    // 24 + 19 - 14 = 29 pixels, or 14.5 points at scale 2.
                    p.y = (lineHeight * static_cast<float>(l) + ascender - a.top) / scale;
                    p.width = a.rect.size.width / scale;
                    p.height = a.rect.size.height / scale;
                    p.pageRect = a.rect;
                    p.page = g_pages[static_cast<std::size_t>(a.page)].texture.get();
                    p.line = static_cast<int>(l);
                    out.glyphs.push_back(p);
                }
            }
            // Added after placing, so the glyph sits at the pen position before its own advance.
            pen += advanceOf(glyph);
            previous = glyph;
        }
        out.lineWidths.push_back(pen / scale);
        width = std::max(width, pen);
    }
    out.size = Size(width / scale, lineHeight * static_cast<float>(lines.size()) / scale);
    return true;
}

}  // namespace

// Empty when the font cannot be used. An empty text in a good font is a valid result of size zero.
std::optional<Size> measureBitmapFontText(const std::string& fntFile, const std::string& text) {
    std::lock_guard lock(g_mutex);
    TextLayout layout;
    if (!bitmapLayout(fntFile, text, layout, false)) return std::nullopt;
    return layout.size;
}

// Rasterises nothing into the atlas, so measuring many sizes does not fill glyph pages.
std::optional<Size> measureTrueTypeText(const std::string& ttfFile, float fontSize, const std::string& text) {
    std::lock_guard lock(g_mutex);
    TextLayout layout;
    if (!trueTypeLayout(ttfFile, fontSize, text, layout, false)) return std::nullopt;
    return layout.size;
}

bool layoutBitmapFontText(const std::string& fntFile, const std::string& text, TextLayout& out) {
    std::lock_guard lock(g_mutex);
    return bitmapLayout(fntFile, text, out, true);
}

// May add glyphs, and whole pages, to the shared atlas. On false, `out` is left as it was.
bool layoutTrueTypeText(const std::string& ttfFile, float fontSize, const std::string& text, TextLayout& out) {
    std::lock_guard lock(g_mutex);
    return trueTypeLayout(ttfFile, fontSize, text, out, true);
}

// Drops parsed bitmap fonts, with this cache's hold on their pages, and the resolved names; the
// next use reads them from disk again. Open TrueType faces, atlas glyphs and the record of logged
// problems stay, so a changed TrueType file at the same path is not picked up.
void clearFontMetricsCache() {
    std::lock_guard lock(g_mutex);
    g_bitmapFonts.clear();
    g_resolved.paths.clear();
}

}  // namespace eng
