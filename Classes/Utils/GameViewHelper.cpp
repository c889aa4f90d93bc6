/*
 * Derives screen scales and shape tests from the Director's view and window, and resizes label
 * fonts. The frame and visible sizes read as zero without a view, so code that divides by them
 * checks first. Both scales are cached in static fields where zero means not computed yet; a
 * changed window shows in them only after resetCachedScales.
 */
#include "Utils/GameViewHelper.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/nodes/Label.h"

eng::Vec2 GameViewHelper::s_nativeScreenScale;
eng::Vec2 GameViewHelper::s_bgScaleRate;

namespace {

eng::GLView* view() {
    eng::GLView* v = eng::Director::getInstance()->getOpenGLView();
    if (!v) {
        // Static, so a missing view is logged once and not at every query.
        static bool reported = false;
        if (!reported) eng::log("GameViewHelper: no view, screen metrics read as zero");
        reported = true;
    }
    return v;
}

eng::Size frameSize() {
    eng::GLView* v = view();
    return v ? v->getFrameSize() : eng::Size::ZERO;
}

eng::Size visibleSize() {
    eng::GLView* v = view();
    return v ? v->getVisibleSize() : eng::Size::ZERO;
}

}  // namespace

eng::Vec2 GameViewHelper::getNativeScreenScale() {
    // Without a view the scale stays zero, so a later call tries again.
    if (s_nativeScreenScale == eng::Vec2::ZERO) {
        const eng::Size frame = frameSize();
        const eng::Size visible = visibleSize();
        eng::log("native framesize = %f %f", static_cast<double>(frame.width), static_cast<double>(frame.height));
        eng::log("visible size = %f %f", static_cast<double>(visible.width), static_cast<double>(visible.height));
        // Dividing by a zero frame would give NaN or infinity, which differs from zero and would
        // stay cached.
        if (frame.width > 0.f && frame.height > 0.f)
            s_nativeScreenScale = {visible.width / frame.width, visible.height / frame.height};
    }
    return s_nativeScreenScale;
}

void GameViewHelper::resetCachedScales() {
    s_nativeScreenScale = eng::Vec2::ZERO;
    s_bgScaleRate = eng::Vec2::ZERO;
}

eng::Vec2 GameViewHelper::getBGScaleRate() {
    if (s_bgScaleRate == eng::Vec2::ZERO) {
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        // A square window counts as wide. A 640 x 960 window uses 320 x 480 and gives (2, 2).
        const eng::Size design = win.width < win.height ? eng::Size(320.f, 480.f) : eng::Size(480.f, 320.f);
        s_bgScaleRate = {win.width / design.width, win.height / design.height};
    }
    return s_bgScaleRate;
}

bool GameViewHelper::isOrientationPortrait() {
    const eng::Size visible = visibleSize();
    return visible.height > visible.width;
}

bool GameViewHelper::isAspectRatioWidePortrait() {
    const eng::Size frame = frameSize();
    const float shorter = std::min(frame.width, frame.height);
    const float longer = std::max(frame.width, frame.height);
    if (longer <= 0.f) return false;
    // The constant rounds to the same float as 2/3, so 640 x 960 is not wide, while 768 x 1024
    // gives 0.75 and is. Sorting the sides first makes the answer the same in both orientations.
    return shorter / longer > 0.6666667f;
}

bool GameViewHelper::isIphone4s() {
    const eng::Size frame = frameSize();
    if (frame.width <= 0.f) return false;
    // Orientation matters here: 640 x 960 matches, 960 x 640 does not.
    return frame.height / frame.width == 1.5f;
}

void GameViewHelper::changeLabelTTFFontSize(eng::Label* label, float size) {
    if (!label) {
        eng::log("GameViewHelper::changeLabelTTFFontSize: no label");
        return;
    }
    // The present configuration is read first so that its other fields are kept.
    eng::TTFConfig config = label->getTTFConfig();
    config.fontSize = static_cast<float>(static_cast<int>(size));
    label->setTTFConfig(config);
}
