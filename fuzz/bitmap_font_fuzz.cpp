// A bitmap font's glyph table, measured with text of every glyph it could name.
#include "FuzzSupport.h"
#include "engine/resources/FontMetrics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::writeInput("font_fuzz.fnt", data, size);
    eng::clearFontMetricsCache();
    (void)eng::measureBitmapFontText("font_fuzz.fnt", "Score 0123456789\nABC abc !?");
    fuzz::endInput();
    return 0;
}
