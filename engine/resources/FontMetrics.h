#pragma once
// Text measurement for labels: bitmap fonts (".fnt" text format) and TrueType fonts (FreeType).
// Both return nullopt when the font cannot be found or read; labels then fall back to a fixed
// advance per glyph.
#include <optional>
#include <string>

#include "engine/base/Types.h"

namespace eng {

// Size in points of a (possibly multi-line) text set in a bitmap font found through the search paths.
std::optional<Size> measureBitmapFontText(const std::string& fntFile, const std::string& text);
// Size in points of a text set in a TrueType font at a size in points.
std::optional<Size> measureTrueTypeText(const std::string& ttfFile, float fontSize, const std::string& text);

}  // namespace eng
