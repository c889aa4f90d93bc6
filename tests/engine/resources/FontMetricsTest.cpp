/*
 * Measures text with bitmap and TrueType fonts and compares the sizes with known metrics or with
 * each other. Results are in points, that is pixels divided by the director's content scale
 * factor, which is 2 unless a test changes it. An unusable font gives an empty optional and one
 * log line, while odd text or an odd size still gives a size. The bitmap tests use a tiny font
 * written at set-up; the TrueType tests use whichever font the machine offers and therefore
 * compare measures instead of fixed numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ResourceTestSupport.h"
#include "engine/resources/FontMetrics.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// Advances in pixels: A 20, V 22, space 10, é 18, 日 40; "AV" kerns by -4. Line height 40.
constexpr const char* kFont =
    "info face=\"tiny\" size=40 bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=40 base=32 scaleW=256 scaleH=256 pages=1 packed=0\n"
    "page id=0 file=\"tiny.png\"\n"
    "chars count=5\n"
    "char id=65    x=0   y=0  width=18 height=30 xoffset=1 yoffset=2 xadvance=20 page=0 chnl=15\n"
    "char id=86    x=20  y=0  width=20 height=30 xoffset=1 yoffset=2 xadvance=22 page=0 chnl=15\n"
    "char id=32    x=0   y=0  width=0  height=0  xoffset=0 yoffset=0 xadvance=10 page=0 chnl=15\n"
    "char id=233   x=44  y=0  width=16 height=36 xoffset=1 yoffset=0 xadvance=18 page=0 chnl=15\n"
    "char id=26085 x=62  y=0  width=38 height=38 xoffset=1 yoffset=1 xadvance=40 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=86 amount=-4\n";

// Puts the tiny font where its bare name is found. The page image it names is never written, since
// measuring needs only the numbers in the .fnt file.
class BitmapFonts : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        writeFile(root / "fonts/tiny.fnt", kFont);
    }
};

struct Measure {
    const char* name;
    const char* text;
    Size expected;  // points at content scale 2
};

class BitmapFontText : public BitmapFonts, public ::testing::WithParamInterface<Measure> {};

TEST_P(BitmapFontText, MeasuresInPoints) {
    auto size = measureBitmapFontText("tiny.fnt", GetParam().text);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(*size, GetParam().expected);
}

// Widths are summed in pixels and then halved: "AV" is (20 - 4 + 22) / 2 = 19, but "VA" is (22 +
// 20) / 2 = 21, as the kerning pair holds in one order only. Each line adds 40 / 2 = 20 to the
// height, including the empty one after a trailing newline. The literals are split before "A"
// because a hex escape would otherwise take that letter as another digit.
INSTANTIATE_TEST_SUITE_P(Texts, BitmapFontText,
                         ::testing::Values(Measure{"Empty", "", {0, 0}},
                                           Measure{"OneGlyph", "A", {10, 20}},
                                           Measure{"KernedPair", "AV", {19, 20}},
                                           Measure{"KerningIsOrdered", "VA", {21, 20}},
                                           Measure{"NoKerningAcrossASpace", "A A", {25, 20}},
                                           Measure{"Utf8", "\xc3\xa9\xe6\x97\xa5", {29, 20}},  // "é日"
                                           Measure{"WidestOfTwoLines", "AV\nA", {19, 40}},
                                           Measure{"TrailingNewlineAddsALine", "A\n", {10, 40}},
                                           Measure{"MissingGlyphTakesNoRoom", "A\xe2\x98\x83" "A", {20, 20}},
                                           Measure{"MalformedUtf8Byte", "\xff" "A", {10, 20}}),
                         [](const auto& row) { return std::string(row.param.name); });

// At scale 1 a point is a pixel, so the 38 x 40 pixels come back unhalved.
TEST_F(BitmapFonts, SizesFollowTheContentScale) {
    Director::getInstance()->setContentScaleFactor(1.f);
    EXPECT_EQ(measureBitmapFontText("tiny.fnt", "AV"), Size(38, 40));
}

// The glyph is missing three times over two calls, yet only the first is reported.
TEST_F(BitmapFonts, MissingGlyphIsLoggedOnce) {
    (void)measureBitmapFontText("tiny.fnt", "A\xe2\x98\x83");
    (void)measureBitmapFontText("tiny.fnt", "\xe2\x98\x83\xe2\x98\x83");
    EXPECT_EQ(logs().count("U+2603"), 1u);
}

// Covers a file that is absent, one that is empty, and one that has a glyph but no "common" line
// and so no line height. Each is asked for twice to show that the second failure stays quiet.
TEST_F(BitmapFonts, UnusableFontsGiveNothingAndOneLogLine) {
    writeFile(root / "fonts/empty.fnt", "");
    writeFile(root / "fonts/nocommon.fnt", "info face=\"x\"\nchar id=65 xadvance=3\n");

    for (const char* name : {"absent.fnt", "empty.fnt", "nocommon.fnt"}) {
        EXPECT_FALSE(measureBitmapFontText(name, "A").has_value()) << name;
        EXPECT_FALSE(measureBitmapFontText(name, "AA").has_value()) << name;
        EXPECT_EQ(logs().count(name), 1u) << name;
    }
}

// The name's path is kept between measures (a score label changes every shot), but never past a
// change of the search paths, and a font that was missing is looked for again.
TEST_F(BitmapFonts, KeptPathFollowsTheSearchPathsAndFontsThatAppear) {
    std::string wide = kFont;
    // The first "xadvance=20", 11 characters long, is the one of "A", so only that glyph changes.
    // Its width in points goes from 10 to 60 / 2 = 30.
    wide.replace(wide.find("xadvance=20"), 11, "xadvance=60");
    writeFile(root / "wide/tiny.fnt", wide);
    EXPECT_EQ(measureBitmapFontText("tiny.fnt", "A"), Size(10, 20));
    FileUtils::getInstance()->setSearchPaths({"wide", "fonts"});
    EXPECT_EQ(measureBitmapFontText("tiny.fnt", "A"), Size(30, 20));

    // The first failure must not be remembered for good: once the file exists, the same name
    // measures without any change of the search paths.
    EXPECT_FALSE(measureBitmapFontText("late.fnt", "A").has_value());
    writeFile(root / "fonts/late.fnt", kFont);
    EXPECT_EQ(measureBitmapFontText("late.fnt", "A"), Size(10, 20));
}

TEST_F(BitmapFonts, ShippedScoreFontMeasuresItsDigits) {
    FileUtils::getInstance()->setResourceRoots({BM_RESOURCES_DIR});
    auto size = measureBitmapFontText("main_font_score.fnt", "0123");
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(*size, Size(64, 28));  // 4 x 32 px advance, 56 px line, at content scale 2
}

// ---- TrueType -----------------------------------------------------------------------------------

// The shipped font if there is one, else a system font; empty when neither exists.
std::string trueTypeFont() {
    const fs::path shipped = fs::path(BM_RESOURCES_DIR) / "fonts/Basic.ttf";
    if (fs::exists(shipped)) return shipped.string();
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                          "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"})
        if (fs::exists(p)) return p;
    return {};
}

class TrueTypeFonts : public ResourceTest {
protected:
    // Skipping in set-up keeps the test body from running, so the tests can rely on `font` being a
    // real path.
    void SetUp() override {
        ResourceTest::SetUp();
        font = trueTypeFont();
        if (font.empty()) GTEST_SKIP() << "no TrueType font on this machine";
    }
    // A failed measure is reported here and gives a negative size, which lets the test go on
    // without reading an empty optional.
    Size measure(const std::string& text, float size = 20.f) {
        auto s = measureTrueTypeText(font, size, text);
        EXPECT_TRUE(s.has_value()) << text;
        return s.value_or(Size(-1, -1));
    }
    std::string font;
};

// The height is exactly two lines, and the shorter second line leaves the width alone. Empty text
// has no height either, not that of one line.
TEST_F(TrueTypeFonts, LinesStackAndTheWidestLineSetsTheWidth) {
    const Size one = measure("AB");
    const Size two = measure("AB\nA");

    EXPECT_GT(one.width, 0.f);
    EXPECT_GT(one.height, 0.f);
    EXPECT_EQ(two.width, one.width);
    EXPECT_EQ(two.height, 2 * one.height);
    EXPECT_EQ(measure(""), Size(0, 0));
}

TEST_F(TrueTypeFonts, WidthIsTheSumOfAdvances) {
    const float a = measure("A").width;
    EXPECT_FLOAT_EQ(measure("AAAA").width, 4 * a);
    EXPECT_LT(measure("A").width, measure("AW").width);
}

// 20 points are 40 pixels at scale 2 and 20 pixels at scale 1. The text has 11 characters, so the
// widths may differ by 5.5 points.
TEST_F(TrueTypeFonts, PointSizeIsAboutTheSameAtEveryContentScale) {
    const Size atTwo = measure("Score 12345");
    Director::getInstance()->setContentScaleFactor(1.f);
    const Size atOne = measure("Score 12345");

    // Hinting rounds at each pixel size: allow half a point per glyph.
    EXPECT_NEAR(atOne.width, atTwo.width, 0.5f * 11);
    EXPECT_NEAR(atOne.height, atTwo.height, 1.f);
}

// Doubling the size need not double the result exactly, so a tenth of the larger measure is
// allowed.
TEST_F(TrueTypeFonts, LargerSizeGivesProportionallyLargerText) {
    const Size small = measure("Stage 10", 18.f);
    const Size large = measure("Stage 10", 36.f);

    EXPECT_NEAR(large.width, 2 * small.width, 0.1f * large.width);
    EXPECT_NEAR(large.height, 2 * small.height, 0.1f * large.height);
}

// Zero, negative, NaN and infinite sizes must still produce a finite width that is not negative.
// The empty optional is for fonts that cannot be used, not for bad sizes.
TEST_F(TrueTypeFonts, UnusableSizesAreClampedNotTrusted) {
    for (float size : {0.f, -5.f, std::nanf(""), INFINITY}) {
        auto s = measureTrueTypeText(font, size, "A");
        ASSERT_TRUE(s.has_value()) << size;
        EXPECT_TRUE(std::isfinite(s->width) && s->width >= 0.f) << size;
    }
}

// The four bytes are U+F0000 in UTF-8. Unlike in a bitmap font, where a missing glyph takes no
// room, the text gets wider here.
TEST_F(TrueTypeFonts, MissingGlyphTakesTheDefaultAdvance) {
    // A private-use code point no font maps.
    EXPECT_GT(measure("A\xf3\xb0\x80\x80").width, measure("A").width);
}

// A bare name must lead to the same measure as the full path that the other tests pass.
TEST_F(TrueTypeFonts, FoundThroughTheSearchPathsByName) {
    fs::create_directories(root / "fonts");
    fs::copy_file(font, root / "fonts/Game.ttf");
    auto byName = measureTrueTypeText("Game.ttf", 20.f, "Hi");
    ASSERT_TRUE(byName.has_value());
    EXPECT_EQ(*byName, measure("Hi"));
}

// Uses the plain fixture, so it also runs on a machine without a TrueType font. One name has no
// file, the other has a file that cannot be parsed as a font.
TEST_F(ResourceTest, UnusableTrueTypeFontsGiveNothingAndOneLogLine) {
    writeFile(root / "fonts/text.ttf", "this is not a font");

    for (const char* name : {"absent.ttf", "text.ttf"}) {
        EXPECT_FALSE(measureTrueTypeText(name, 20.f, "A").has_value()) << name;
        EXPECT_FALSE(measureTrueTypeText(name, 20.f, "A").has_value()) << name;
        EXPECT_EQ(logs().count(name), 1u) << name;
    }
}

}  // namespace
}  // namespace eng::test
