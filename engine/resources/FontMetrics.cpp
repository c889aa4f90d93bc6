#include "engine/resources/FontMetrics.h"

namespace eng {

std::optional<Size> measureBitmapFontText(const std::string&, const std::string&) { return std::nullopt; }
std::optional<Size> measureTrueTypeText(const std::string&, float, const std::string&) { return std::nullopt; }

}  // namespace eng
