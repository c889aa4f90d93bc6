// Every font of the font list and every tune and effect the game plays is shipped and readable:
// bitmap fonts have their glyphs on their page, TrueType fonts have glyphs for the game's
// Japanese texts, and sound files are MPEG audio that one hears.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>
#include <map>
#include <sstream>
#include <string>

#include "engine/resources/FileUtils.h"
#include "engine/resources/TextureCache.h"
#include "harness/EngineHarness.h"

namespace {

// The font list, by index.
const char* const kFontList[] = {
    "Basic.ttf",
    "time_font_white.fnt",
    "main_select_frame_item_font_wm-export.fnt",
    "main_result_font_diamond_wm-export.fnt",
    "main_result_font_plus_wm-export.fnt",
    "PixelMplus10.ttf",
    "PixelMplus12.ttf",
    "main_font_score.fnt",
    "PixelMplus12_Bold.ttf",
};

// Texts the game sets in its TrueType fonts: the share hashtag, the result screen's lines and the
// messages of the stage map's dialogs, plus digits and Latin letters for scores.
const char* const kTexts[] = {
    "#ブリンドルマーシュ",
    "ブリンドルマーシュが今ここに見参",
    "あなたが最強の卓球ファイターです！",
    "ボス撃破！また一つ卓球の腕が磨かれた。",
    "ラスボス撃破！これで俺も卓球王！！",
    "伝説の",
    "エンドレスモード",
    "動画を見てセーブしますか？",
    "動画を表示できませんでした。",
    "時間を置いて再度お試しください。",
    "インターネットに接続できませんでした。",
    "接続を確認してお試しください。",
    "ツイート完了",
    "ツイートのノルマをこなしていない",
    "ヒントを得るためのノルマ達成",
    "ヒントを得るためのノルマをこなしていない",
    "…",
    "0123456789 Score: x+-/ ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz",
};

// Expects well-formed UTF-8: the length comes from the lead byte alone, and the bytes after it are
// taken without a check. An empty string gives an empty result.
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        // The cast matters where char is signed: there a lead byte such as 0xE3 would be negative,
        // compare below 0x80 and pass for a single-byte character.
        const auto c = static_cast<unsigned char>(s[i]);
        const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. Each following byte adds six bits. E3 83 96 gives 3, then 0xC3, then
        // 0x30D6, the character ブ.
        char32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Every entry of kFontList that fails this test is treated as a bitmap font, so the two font tests
// together cover the whole list. The comparison is case-sensitive.
bool isTrueType(const std::string& name) { return name.size() > 4 && name.substr(name.size() - 4) == ".ttf"; }

TEST(Fonts, TrueTypeFontsHaveGlyphsForTheGameTexts) {
    eng::test::EngineHarness engine;
    FT_Library ft = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&ft), 0);
    for (const char* name : kFontList) {
        if (!isTrueType(name)) continue;
        SCOPED_TRACE(name);
        // FreeType opens the file itself, so it needs the resolved path and not the bare name.
        const std::string path = eng::FileUtils::getInstance()->fullPathForFilename(name);
        ASSERT_FALSE(path.empty());
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(ft, path.c_str(), 0, &face), 0);
        // FreeType selects a Unicode character map when it opens a face, if there is one, and
        // returns glyph index 0 for a character the font lacks. The check does not stop at the
        // first gap, so one run lists the missing code points of a font.
        for (const char* text : kTexts)
            for (char32_t cp : decodeUtf8(text))
                EXPECT_NE(FT_Get_Char_Index(face, cp), 0u) << "U+" << std::hex << static_cast<uint32_t>(cp);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(ft);
}

// Splits a line such as "char id=65 x=10" into id -> 65 and x -> 10, dropping the leading tag.
// Values stay text, quotes included. Tokens end at white space, so a quoted value with a space in
// it is cut there.
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    std::istringstream in(line);
    std::string tok;
    in >> tok;  // the tag
    while (in >> tok) {
        const auto eq = tok.find('=');
        if (eq != std::string::npos) out[tok.substr(0, eq)] = tok.substr(eq + 1);
    }
    return out;
}

TEST(Fonts, BitmapFontsHoldEveryPrintableGlyphOnTheirPage) {
    eng::test::EngineHarness engine;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    for (const char* name : kFontList) {
        if (isTrueType(name)) continue;
        SCOPED_TRACE(name);
        const std::string text = files->getStringFromFile(name);
        ASSERT_FALSE(text.empty());
        std::istringstream in(text);
        std::string line;
        // The -1 makes a font without a "chars" line fail the comparison of counts, even if it has
        // no glyphs at all.
        int scaleW = 0, scaleH = 0, lineHeight = 0, declared = -1;
        // Keyed by character id: a repeated id replaces the earlier entry, so the map ends up
        // smaller than a declared count that includes both.
        std::map<int, std::map<std::string, std::string>> chars;
        std::string page;
        while (std::getline(in, line)) {
            auto f = fields(line);
            // rfind with position 0 tests only the start of the line. The space in each tag
            // matters, as it keeps "char " from matching the "chars " line. A numeric field that
            // is absent reads as an empty string, on which stoi throws and the test fails.
            if (line.rfind("common ", 0) == 0) {
                scaleW = std::stoi(f["scaleW"]);
                scaleH = std::stoi(f["scaleH"]);
                lineHeight = std::stoi(f["lineHeight"]);
                // Only one page name is kept below, so the glyph checks hold for single-page fonts
                // only.
                EXPECT_EQ(f["pages"], "1");
            } else if (line.rfind("page ", 0) == 0) {
                // Strips the surrounding quotes: "a.png" with them is 7 characters long, and the 5
                // from index 1 are the name.
                page = f["file"].substr(1, f["file"].size() - 2);
            } else if (line.rfind("chars ", 0) == 0) {
                declared = std::stoi(f["count"]);
            } else if (line.rfind("char ", 0) == 0) {
                chars[std::stoi(f["id"])] = f;
            }
        }
        EXPECT_GT(lineHeight, 0);
        EXPECT_EQ(declared, static_cast<int>(chars.size()));
        // The page sits beside the font and has the size the font declares.
        const std::string fntPath = files->fullPathForFilename(name);
        const auto png = eng::TextureCache::readPngSize(fntPath.substr(0, fntPath.rfind('/') + 1) + page);
        ASSERT_TRUE(png.valid) << page;
        EXPECT_EQ(png.width, scaleW);
        EXPECT_EQ(png.height, scaleH);
        // 32 to 126 are the printable ASCII characters, space included.
        for (int id = 32; id < 127; ++id) {
            // Has to come before chars[id], which would insert an empty entry for an absent glyph.
            ASSERT_EQ(chars.count(id), 1u) << "char " << id;
            auto& c = chars[id];
            const int x = std::stoi(c["x"]), y = std::stoi(c["y"]);
            const int w = std::stoi(c["width"]), h = std::stoi(c["height"]);
            // The far edges are exclusive: on a page 256 wide, a glyph at x = 250 may be 6 wide
            // but not 7.
            EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= scaleW && y + h <= scaleH) << "char " << id;
            EXPECT_GT(std::stoi(c["xadvance"]), 0) << "char " << id;
            // yoffset counts down from the top of the line, so this keeps a glyph from reaching
            // into the line below: offset 3 and height 9 just fit a line height of 12.
            EXPECT_LE(std::stoi(c["yoffset"]) + h, lineHeight) << "char " << id;
        }
    }
}

// Every file the game plays: the three tunes and the effects it preloads and plays.
const char* const kSounds[] = {
    "BGM_InGame.mp3", "BGM_Result.mp3",  "BGM_Title.mp3",     "SE_Enter.mp3",     "SE_Jump.mp3",
    "SE_Coin.mp3",    "SE_clear.mp3",    "SE_countup.mp3",    "SE_ITEMef.mp3",    "SE_ITEMget.mp3",
    "SE_Move_1.mp3",  "SE_sc_chance.mp3", "SE_Shot.mp3",      "SE_smash_charge.mp3", "SE_smash.mp3",
    "SE_Boss.mp3",    "SE_Bound.mp3",    "SE_Cheer.mp3",      "SE_Fall.mp3",      "SE_Flame_Loop.mp3",
    "SE_Hit.mp3",     "SE_Lose3.mp3",    "SE_win2.mp3",
};

TEST(Sounds, EverySoundIsAStreamOfMpegFrames) {
    eng::test::EngineHarness engine;
    for (const char* name : kSounds) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char> data = eng::FileUtils::getInstance()->getDataFromFile(name);
        ASSERT_GE(data.size(), 4u);
        // Frame sync, MPEG-1 Layer III, at every frame start.
        std::size_t frames = 0;
        // Walks from header to header by the computed frame length, so one wrong length or foreign
        // bytes between frames make the next sync check fail. Since the first header must be at
        // byte 0, a file that begins with a tag fails too.
        for (std::size_t at = 0; at + 4 <= data.size(); ++frames) {
            ASSERT_EQ(data[at], 0xFF) << "at " << at;
            // The mask leaves out the lowest bit, which only says whether a checksum follows the
            // header, so both 0xFA and 0xFB pass.
            ASSERT_EQ(data[at + 1] & 0xFE, 0xFA) << "at " << at;
            static const int kBitrates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
            const int bitrate = kBitrates[data[at + 2] >> 4];
            ASSERT_GT(bitrate, 0);
            ASSERT_EQ((data[at + 2] >> 2) & 3, 0) << "44.1 kHz";
            // Frame length in bytes, rounded down, plus one if the padding bit is set: 128 kbit/s
            // gives 144 * 128000 / 44100 = 417, or 418 with padding.
            at += 144 * bitrate * 1000 / 44100 + ((data[at + 2] >> 1) & 1);
        }
        EXPECT_GE(frames, 4u);
    }
}

// Decoded samples (mono mix, -1..1) as a gapless decoder plays them.
std::vector<float> decode(const std::string& path, long& rate) {
    std::vector<float> out;
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    // On failure the result is empty and rate keeps the caller's value; the caller starts it at 0,
    // so its check of the rate catches this.
    if (!mh) return out;
    // Gapless decoding drops the silence an encoder adds at both ends, which would otherwise count
    // against the edges of the loops.
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.);
    // Clears the accepted formats first, so that only the 16-bit ones added next remain and the
    // buffer of short fits what is decoded.
    mpg123_format_none(mh);
    for (long r : {44100L, 22050L, 48000L}) mpg123_format(mh, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    int channels = 1, encoding = 0;
    if (mpg123_open(mh, path.c_str()) == MPG123_OK && mpg123_getformat(mh, &rate, &channels, &encoding) == MPG123_OK) {
        std::vector<short> buf(8192);
        for (;;) {
            std::size_t got = 0;
            const int rc = mpg123_read(mh, reinterpret_cast<unsigned char*>(buf.data()), buf.size() * sizeof(short), &got);
            // got is in bytes, hence the division. Each round takes one sample per channel and
            // averages them: stereo 16384 and 0 become 0.25.
            for (std::size_t i = 0; i + channels <= got / sizeof(short); i += channels) {
                float v = 0.f;
                for (int c = 0; c < channels; ++c) v += float(buf[i + c]) / 32768.f;
                out.push_back(v / float(channels));
            }
            // A new format is a notice and not the end of the stream. Any other code but
            // MPG123_OK, the normal end included, stops the loop, after the samples delivered with
            // it have been taken.
            if (rc == MPG123_NEW_FORMAT) continue;
            if (rc != MPG123_OK) break;
        }
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return out;
}

// Root mean square over from (inclusive) to to (exclusive), 0 for an empty range. to must not
// exceed the size of v. The sum is a double, because a tune of 16 s has about 700,000 samples.
float rms(const std::vector<float>& v, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(v[i]) * v[i];
    return to > from ? float(std::sqrt(sum / double(to - from))) : 0.f;
}

// Each sound is audible, unclipped and of a length that fits its use; the music and the flame
// loop are seamless loops: they neither start nor end in silence.
TEST(Sounds, EverySoundIsAudibleUnclippedAndLoopsWithoutAGap) {
    eng::test::EngineHarness engine;
    const std::set<std::string> loops = {"BGM_InGame.mp3", "BGM_Result.mp3", "BGM_Title.mp3", "SE_Flame_Loop.mp3"};
    for (const char* name : kSounds) {
        SCOPED_TRACE(name);
        long rate = 0;
        const std::vector<float> pcm = decode(eng::FileUtils::getInstance()->fullPathForFilename(name), rate);
        // Also catches a file that could not be opened, for which rate is still 0.
        ASSERT_EQ(rate, 44100);
        ASSERT_FALSE(pcm.empty());
        const double seconds = double(pcm.size()) / double(rate);
        float peak = 0.f;
        for (float v : pcm) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.2f);
        EXPECT_LT(peak, 0.99f);
        // The peak alone would accept a single click in a silent file; the mean level does not.
        EXPECT_GT(rms(pcm, 0, pcm.size()), 0.02f);
        if (std::string(name).rfind("BGM_", 0) == 0) {
            EXPECT_TRUE(seconds >= 8.0 && seconds <= 16.0) << seconds << " s";
        } else if (std::string(name) == "SE_Flame_Loop.mp3") {
            EXPECT_GE(seconds, 4.5) << "the boss cut-in plays it for 4.5 s";
        } else {
            EXPECT_TRUE(seconds >= 0.04 && seconds <= 3.0) << seconds << " s";
        }
        if (loops.count(name)) {
            // 44100 / 50 = 882 samples. The edges are measured against the sound's own level, so a
            // quiet loop is not failed for being quiet: with 0.2 overall, each edge needs more
            // than 0.02.
            const std::size_t edge = std::size_t(rate / 50);  // 20 ms
            const float whole = rms(pcm, 0, pcm.size());
            EXPECT_GT(rms(pcm, 0, edge), 0.1f * whole) << "silent start";
            EXPECT_GT(rms(pcm, pcm.size() - edge, pcm.size()), 0.1f * whole) << "silent end";
        }
    }
}

// The texture is named inside the particle file, so it is looked up by the name found there and
// not by one written in the test.
TEST(Particles, ParticleFilesNameAShippedTexture) {
    eng::test::EngineHarness engine;
    for (const char* name : {"particle_rain.plist", "ending_particle.plist"}) {
        SCOPED_TRACE(name);
        const eng::ValueMap p = eng::FileUtils::getInstance()->getValueMapFromFile(name);
        ASSERT_FALSE(p.empty());
        EXPECT_GT(p.at("maxParticles").asInt(), 0);
        EXPECT_TRUE(eng::FileUtils::getInstance()->isFileExist(p.at("textureFileName").asString()));
    }
}

}  // namespace
