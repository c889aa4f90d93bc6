// Label sizes when the font cannot be read: fixed advances per UTF-8 code point.
#include <string>

#include "NodesFixture.h"
#include "engine/nodes/Label.h"

using eng::Label;
using eng::Size;

namespace nodes_test {
namespace {

// Measures labels whose font file cannot be loaded, where the size comes from fixed advances
// instead of glyph metrics. The table builds one label per row, through the bitmap or the TrueType
// factory, and compares both sides of its content size. The later tests change an existing label
// through its setters and check that its size follows.
struct FallbackCase {
    const char* name;
    bool bitmap;
    std::string text;
    // Reaches the factory in TrueType rows alone; bitmap rows leave it 0.
    float fontSize;
    Size expected;
};

class LabelFallback : public NodesTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(LabelFallback, SizeCountsCodePointsAndLines) {
    const FallbackCase& c = GetParam();
    Label* label = c.bitmap ? Label::createWithBMFont("missing_font.fnt", c.text)
                            : Label::createWithTTF(c.text, "missing_font.ttf", c.fontSize);
    // A missing font must still give a label, and the next lines dereference it.
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getContentSize().width, c.expected.width);
    EXPECT_FLOAT_EQ(label->getContentSize().height, c.expected.height);
}

// Bitmap text takes 16 per code point and 24 per line, so "ab\nabcde" is 5 x 16 = 80 wide, from
// its longest line, and 48 high. TrueType text takes 0.6 of the font size across and 1.2 down: 17
// x 12 = 204 by 24.
INSTANTIATE_TEST_SUITE_P(
    Texts, LabelFallback,
    ::testing::Values(FallbackCase{"BitmapDigits", true, "1234", 0, {64, 24}},
                      FallbackCase{"BitmapPlus", true, "+30", 0, {48, 24}},
                      FallbackCase{"BitmapTwoLines", true, "ab\nabcde", 0, {80, 48}},
                      FallbackCase{"BitmapEmpty", true, "", 0, {0, 0}},
                      // 17 code points in 51 bytes
                      FallbackCase{"TrueTypeJapanese", false, "あなたが最強の卓球ファイターです！", 20, {204, 24}},
                      FallbackCase{"TrueTypeMixed", false, "é1", 10, {12, 12}}),
    [](const auto& row) { return std::string(row.param.name); });

using LabelText = NodesTest;

TEST_F(LabelText, SettingTheTextOrFontSizeResizesTheLabel) {
    Label* score = Label::createWithBMFont("missing_font.fnt", "0", eng::TextHAlignment::RIGHT);
    EXPECT_FLOAT_EQ(score->getContentSize().width, 16);
    score->setString("12345");
    EXPECT_EQ(score->getString(), "12345");
    EXPECT_FLOAT_EQ(score->getContentSize().width, 80);
    EXPECT_EQ(score->getHorizontalAlignment(), eng::TextHAlignment::RIGHT);

    Label* text = Label::createWithTTF("動画", "missing_font.ttf", 10);
    eng::TTFConfig config = text->getTTFConfig();
    EXPECT_EQ(config.fontFilePath, "missing_font.ttf");
    // The config is a local copy, so the label changes once it is handed back. Two code points at
    // size 20 are 2 x 12 = 24 wide.
    config.fontSize = 20;
    text->setTTFConfig(config);
    EXPECT_FLOAT_EQ(text->getTTFConfig().fontSize, 20);
    EXPECT_FLOAT_EQ(text->getContentSize().width, 24);
    EXPECT_FLOAT_EQ(text->getContentSize().height, 24);
}

TEST_F(LabelText, FixedDimensionsOverrideTheMeasuredSide) {
    // A zero side stays measured: the height is 1.2 x 10 = 12, while 100 replaces the measured
    // width of 18.
    Label* label = Label::createWithTTF("abc", "missing_font.ttf", 10, Size(100, 0), eng::TextHAlignment::RIGHT,
                                        eng::TextVAlignment::BOTTOM);
    EXPECT_EQ(label->getContentSize(), Size(100, 12));
    EXPECT_EQ(label->getVerticalAlignment(), eng::TextVAlignment::BOTTOM);
}

}  // namespace
}  // namespace nodes_test
