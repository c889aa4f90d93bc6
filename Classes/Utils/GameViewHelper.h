#pragma once
// Screen metrics and shape tests. Each reads one source, as its comment says: the frame (pixels),
// the visible size (design points) or the window size (design points).
#include "engine/base/Types.h"

namespace eng {
class Label;
}

class GameViewHelper {
public:
    // Visible size over frame size; computed once, logging both sizes.
    [[nodiscard]] static eng::Vec2 getNativeScreenScale();
    // Window size over the design size (320 x 480, or 480 x 320 on a wide window); computed once,
    // so it keeps its first value for the rest of the run.
    [[nodiscard]] static eng::Vec2 getBGScaleRate();
    // Design points kept free for the advertisement banner.
    [[nodiscard]] static float getAdHeight() { return 50.f; }
    // Visible height greater than visible width.
    [[nodiscard]] static bool isOrientationPortrait();
    // Frame's shorter side over its longer side above 2:3 (exactly 2:3 is not wide).
    [[nodiscard]] static bool isAspectRatioWidePortrait();
    // Frame height over width exactly 1.5.
    [[nodiscard]] static bool isIphone4s();
    // Forgets both cached scales, as a new run of the game starts without them.
    static void resetCachedScales();
    // Sets a TrueType label's font size, truncated to whole points.
    static void changeLabelTTFFontSize(eng::Label* label, float size);

private:
    static eng::Vec2 s_nativeScreenScale;
    static eng::Vec2 s_bgScaleRate;
};
