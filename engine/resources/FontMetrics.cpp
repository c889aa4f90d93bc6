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
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/resources/FileUtils.h"

namespace eng {
namespace {

std::mutex g_mutex;
std::set<std::string> g_reported;  // one log line per problem

void logOnce(const std::string& key, const std::string& line) {
    if (g_reported.insert(key).second) logMessage(line);
}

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
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
        if (extra < 0 || end - p <= extra) {
            out.push_back(0xfffd);
            ++p;
            continue;
        }
        char32_t cp = extra == 0 ? c : (c & (0x3f >> extra));
        bool ok = true;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xc0) != 0x80) ok = false;
            cp = (cp << 6) | (p[i] & 0x3f);
        }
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

struct BitmapFont {
    bool valid = false;
    float lineHeight = 0.f;
    std::unordered_map<char32_t, float> advances;
    std::map<std::pair<char32_t, char32_t>, float> kerning;
};

// "key=value" pairs of one line of a ".fnt" file; values may be quoted.
std::unordered_map<std::string, std::string> fields(const std::string& line, std::string& tag) {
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
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            std::size_t close = line.find('"', i + 1);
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

bool number(const std::unordered_map<std::string, std::string>& f, const char* key, long& out) {
    auto it = f.find(key);
    if (it == f.end()) return false;
    char* end = nullptr;
    out = std::strtol(it->second.c_str(), &end, 10);
    return end != it->second.c_str();
}

BitmapFont parseBitmapFont(const std::string& text) {
    BitmapFont font;
    std::istringstream in(text);
    std::string line, tag;
    bool haveCommon = false;
    while (std::getline(in, line)) {
        auto f = fields(line, tag);
        long v = 0, a = 0, b = 0;
        if (tag == "common") {
            if (number(f, "lineHeight", v) && v > 0) {
                font.lineHeight = static_cast<float>(v);
                haveCommon = true;
            }
        } else if (tag == "char") {
            if (number(f, "id", v) && v >= 0 && number(f, "xadvance", a))
                font.advances[static_cast<char32_t>(v)] = static_cast<float>(a);
        } else if (tag == "kerning") {
            if (number(f, "first", a) && number(f, "second", b) && number(f, "amount", v) && a >= 0 && b >= 0)
                font.kerning[{static_cast<char32_t>(a), static_cast<char32_t>(b)}] = static_cast<float>(v);
        }
    }
    font.valid = haveCommon;
    return font;
}

std::unordered_map<std::string, std::shared_ptr<BitmapFont>> g_bitmapFonts;

// ---- TrueType fonts -----------------------------------------------------------------------------

struct FreeType {
    FT_Library library = nullptr;
    std::unordered_map<std::string, FT_Face> faces;  // nullptr: the file could not be opened
    FreeType() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~FreeType() {
        for (auto& kv : faces)
            if (kv.second) FT_Done_Face(kv.second);
        if (library) FT_Done_FreeType(library);
    }
};

FreeType& freeType() {
    static FreeType ft;
    return ft;
}

bool setPixelSize(FT_Face face, unsigned pixels) {
    if (FT_Set_Pixel_Sizes(face, 0, pixels) == 0) return true;
    // Bitmap-only faces offer fixed strikes: take the nearest.
    if (face->num_fixed_sizes <= 0) return false;
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i)
        if (std::abs(face->available_sizes[i].height - static_cast<int>(pixels)) <
            std::abs(face->available_sizes[best].height - static_cast<int>(pixels)))
            best = i;
    return FT_Select_Size(face, best) == 0;
}

}  // namespace

std::optional<Size> measureBitmapFontText(const std::string& fntFile, const std::string& text) {
    std::lock_guard lock(g_mutex);
    const std::string path = FileUtils::getInstance()->fullPathIfExists(fntFile);
    if (path.empty()) {
        logOnce("missing:" + fntFile, "FontMetrics: bitmap font '" + fntFile + "' not found");
        return std::nullopt;
    }
    auto& slot = g_bitmapFonts[path];
    if (!slot) {
        slot = std::make_shared<BitmapFont>(parseBitmapFont(FileUtils::getInstance()->getStringFromFile(path)));
        if (!slot->valid) logOnce("bad:" + path, "FontMetrics: '" + path + "' is not a readable bitmap font");
    }
    const BitmapFont& font = *slot;
    if (!font.valid) return std::nullopt;

    const auto lines = splitLines(text);
    float width = 0.f;
    for (const auto& line : lines) {
        float w = 0.f;
        for (std::size_t i = 0; i < line.size(); ++i) {
            auto it = font.advances.find(line[i]);
            if (it == font.advances.end()) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "FontMetrics: '%s' has no glyph U+%04X", fntFile.c_str(),
                              static_cast<unsigned>(line[i]));
                logOnce(path + "#" + std::to_string(line[i]), buf);
                continue;
            }
            w += it->second;
            if (i > 0)
                if (auto k = font.kerning.find({line[i - 1], line[i]}); k != font.kerning.end()) w += k->second;
        }
        width = std::max(width, w);
    }
    const float scale = contentScale();
    return Size(width / scale, font.lineHeight * static_cast<float>(lines.size()) / scale);
}

std::optional<Size> measureTrueTypeText(const std::string& ttfFile, float fontSize, const std::string& text) {
    std::lock_guard lock(g_mutex);
    const std::string path = FileUtils::getInstance()->fullPathIfExists(ttfFile);
    if (path.empty()) {
        logOnce("missing:" + ttfFile, "FontMetrics: TrueType font '" + ttfFile + "' not found");
        return std::nullopt;
    }
    FreeType& ft = freeType();
    if (!ft.library) {
        logOnce("freetype", "FontMetrics: FreeType could not be started");
        return std::nullopt;
    }
    auto [it, added] = ft.faces.try_emplace(path, nullptr);
    if (added && FT_New_Face(ft.library, path.c_str(), 0, &it->second) != 0) {
        it->second = nullptr;
        logOnce("bad:" + path, "FontMetrics: '" + path + "' is not a readable TrueType font");
    }
    FT_Face face = it->second;
    if (!face) return std::nullopt;

    // Set at the pixel size the label is drawn with, then brought back to points.
    const float scale = contentScale();
    float wanted = std::round(fontSize * scale);
    if (!(wanted >= 1.f)) wanted = 1.f;  // also NaN
    const auto pixels = static_cast<unsigned>(std::min(wanted, 4096.f));
    if (!setPixelSize(face, pixels)) {
        logOnce("size:" + path, "FontMetrics: '" + path + "' cannot be set to " + std::to_string(pixels) + " pixels");
        return std::nullopt;
    }
    const FT_Size_Metrics& m = face->size->metrics;
    const float lineHeight = static_cast<float>(m.ascender - m.descender) / 64.f;

    auto advanceOf = [&](FT_UInt glyph) -> float {
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) return 0.f;
        return static_cast<float>(face->glyph->advance.x) / 64.f;
    };
    float fallback = -1.f;  // the face's .notdef advance, once needed

    float width = 0.f;
    const auto lines = splitLines(text);
    for (const auto& line : lines) {
        float w = 0.f;
        FT_UInt previous = 0;
        for (char32_t cp : line) {
            FT_UInt glyph = FT_Get_Char_Index(face, cp);
            if (glyph == 0) {
                if (fallback < 0.f) {
                    fallback = advanceOf(0);
                    if (fallback <= 0.f) fallback = static_cast<float>(m.max_advance) / 64.f;
                }
                w += fallback;
                previous = 0;
                continue;
            }
            if (previous && FT_HAS_KERNING(face)) {
                FT_Vector delta{};
                if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &delta) == 0)
                    w += static_cast<float>(delta.x) / 64.f;
            }
            w += advanceOf(glyph);
            previous = glyph;
        }
        width = std::max(width, w);
    }
    return Size(width / scale, lineHeight * static_cast<float>(lines.size()) / scale);
}

void clearFontMetricsCache() {
    std::lock_guard lock(g_mutex);
    g_bitmapFonts.clear();
}

}  // namespace eng
