#pragma once
// Text measurement for labels: bitmap fonts (".fnt" text format) and TrueType fonts (FreeType).
// Both return nullopt when the font cannot be found or read; labels then fall back to a fixed
// advance per glyph.
#include <optional>
#include <string>

#include "engine/base/Types.h"

namespace eng {

// Size in points of a (possibly multi-line) text set in a bitmap font found through the search paths:
// the widest line's sum of advances and kerning, by line height times lines, over the content scale.
// Code points the font lacks take no room. An empty text measures 0 x 0.
std::optional<Size> measureBitmapFontText(const std::string& fntFile, const std::string& text);
// Size in points of a text set in a TrueType font at a size in points. The face is set to
// fontSize x content scale pixels (as drawn), measured with hinted advances and kerning, and the
// result divided by the content scale; a line is ascender - descender high. Code points the face
// lacks take its default glyph's advance.
std::optional<Size> measureTrueTypeText(const std::string& ttfFile, float fontSize, const std::string& text);

// Forgets every font read so far (for tools that rewrite a font file in place, such as the fuzzer).
void clearFontMetricsCache();

}  // namespace eng
