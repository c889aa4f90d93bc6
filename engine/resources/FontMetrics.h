#pragma once
// Text layout for labels: bitmap fonts (".fnt" text format, with their page images) and TrueType
// fonts (FreeType; glyphs rasterised into shared glyph pages when drawn). Measuring and drawing use
// the same layout, so a label's box is exactly where its glyphs land. Both return nothing when the
// font cannot be found or read; labels then fall back to a fixed advance per glyph.
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace eng {

class Texture2D;

// One glyph placed by a layout: its box in points from the text block's top-left corner (x to the
// right, y down), and its rectangle in its page (pixels, origin top-left). A glyph whose page is
// missing or too small has no page and draws nothing.
struct PlacedGlyph {
    float x = 0.f;
    float y = 0.f;
    float width = 0.f;
    float height = 0.f;
    Rect pageRect;
    Texture2D* page = nullptr;  // owned by the font, which lives as long as the process
    int line = 0;
};

struct TextLayout {
    Size size;                       // what the measure functions return
    float lineHeight = 0.f;          // points
    std::vector<float> lineWidths;   // points, one per line
    std::vector<PlacedGlyph> glyphs; // only when asked for
};

// Size in points of a (possibly multi-line) text set in a bitmap font found through the search paths:
// the widest line's sum of advances and kerning, by line height times lines, over the content scale.
// Code points the font lacks take no room. An empty text measures 0 x 0.
std::optional<Size> measureBitmapFontText(const std::string& fntFile, const std::string& text);
// Size in points of a text set in a TrueType font at a size in points. The face is set to
// fontSize x content scale pixels (as drawn), measured with hinted advances and kerning, and the
// result divided by the content scale; a line is ascender - descender high. Code points the face
// lacks take its default glyph's advance.
std::optional<Size> measureTrueTypeText(const std::string& ttfFile, float fontSize, const std::string& text);

// The same measures with every glyph placed (the pages are loaded, TrueType glyphs rasterised).
// A bitmap font's glyph that lies outside its page is dropped when the font is read, and a page
// image that is missing draws nothing; each is logged once per font.
bool layoutBitmapFontText(const std::string& fntFile, const std::string& text, TextLayout& out);
bool layoutTrueTypeText(const std::string& ttfFile, float fontSize, const std::string& text, TextLayout& out);

// Forgets every font read so far (for tools that rewrite a font file in place, such as the fuzzer).
void clearFontMetricsCache();

}  // namespace eng
