/*
 * Measures a text when it or its font changes and turns it into one textured quad per glyph when
 * drawn. Setters that affect the size end in updateContentSize(), which sizes the node at once and
 * marks the glyph layout stale. draw() rebuilds the layout only when it is stale, then places each
 * line inside the content box. Alignment is read afresh on each draw, so changing it needs no new
 * layout.
 */
#include "engine/nodes/Label.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/nodes/NodeCreate.h"
#include "engine/render/Renderer.h"
#include "engine/resources/FontMetrics.h"
#include "engine/resources/Texture2D.h"

namespace eng {

Label::Label() {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
    // A label fades and tints as one piece, with anything placed on it.
    _cascadeColorEnabled = true;
    _cascadeOpacityEnabled = true;
}

Label* Label::create() {
    auto* label = new (std::nothrow) Label();
    return finishCreate(label, label && label->init());
}

// The fields are set before updateContentSize(), which reads the kind, path, text and width limit.
// A negative maxLineWidth becomes 0, which means no limit.
Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth, const Vec2& imageOffset) {
    auto* label = new (std::nothrow) Label();
    if (!label || !label->init()) return finishCreate(label, false);
    label->_kind = Kind::BMFONT;
    label->_bmFontPath = fntFile;
    label->_hAlignment = hAlignment;
    label->_maxLineWidth = static_cast<float>(std::max(maxLineWidth, 0));
    label->_imageOffset = imageOffset;
    label->_text = text;
    label->updateContentSize();
    return finishCreate(label, true);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) Label();
    if (!label || !label->init()) return finishCreate(label, false);
    label->_kind = Kind::TTF;
    label->_ttfConfig = TTFConfig(fontFile, fontSize);
    label->_dimensions = dimensions;
    label->_hAlignment = hAlignment;
    label->_vAlignment = vAlignment;
    label->_text = text;
    label->updateContentSize();
    return finishCreate(label, true);
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth) {
    Label* label = createWithTTF(text, config.fontFilePath, config.fontSize, Size::ZERO, hAlignment);
    if (label) label->setMaxLineWidth(static_cast<float>(std::max(maxLineWidth, 0)));
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    Label* label = createWithTTF(text, font, fontSize, dimensions, hAlignment, vAlignment);
    // The kind can change after the size is set because TTF and SYSTEM are measured and laid out
    // the same way.
    if (label) label->_kind = Kind::SYSTEM;
    return label;
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    updateContentSize();
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
}

// A size of zero or less leaves the label unchanged. Otherwise a label of any kind becomes a TTF
// one, and a bitmap font's path is dropped so that its getter no longer reports it.
bool Label::setTTFConfig(const TTFConfig& config) {
    if (config.fontSize <= 0.f) {
        log("Label::setTTFConfig: font size %g is not positive; ignored", static_cast<double>(config.fontSize));
        return false;
    }
    if (_kind == Kind::BMFONT) _bmFontPath.clear();
    _kind = Kind::TTF;
    _ttfConfig = config;
    updateContentSize();
    return true;
}

bool Label::setBMFontFilePath(const std::string& fntFile) {
    _kind = Kind::BMFONT;
    _bmFontPath = fntFile;
    updateContentSize();
    return true;
}

// On a bitmap label the size is only stored, since measuring and drawing there don't read it. An
// empty label becomes a SYSTEM one.
void Label::setSystemFontSize(float size) {
    if (size <= 0.f) return;
    _ttfConfig.fontSize = size;
    if (_kind == Kind::EMPTY) _kind = Kind::SYSTEM;
    updateContentSize();
}

void Label::setDimensions(float width, float height) {
    _dimensions = Size(width, height);
    updateContentSize();
}

void Label::setMaxLineWidth(float maxLineWidth) {
    _maxLineWidth = maxLineWidth;
    updateContentSize();
}

void Label::setTextColor(const Color4B& color) {
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
}

// UTF-8 continuation bytes have the form 10xxxxxx, so only the other bytes are counted: "é" is C3
// A9, and just C3 counts, giving 1.
std::size_t Label::countCodePoints(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;  // continuation bytes belong to the previous code point
    return count;
}

// Takes the longest line and the number of lines: "ab\ncde" with advance 16 and line height 24
// gives 3 * 16 by 2 * 24, or 48 by 48. A trailing newline adds one more, empty line.
Size Label::fallbackSize(float advance, float lineHeight) const {
    if (_text.empty()) return Size::ZERO;
    std::size_t widest = 0, lines = 0, start = 0;
    while (true) {
        std::size_t end = _text.find('\n', start);
        std::string line = _text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        widest = std::max(widest, countCodePoints(line));
        ++lines;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return Size(static_cast<float>(widest) * advance, static_cast<float>(lines) * lineHeight);
}

void Label::updateContentSize() {
    // Set even if the size comes out the same, since a new text of equal size still needs new
    // glyphs.
    _layoutDirty = true;
    Size size;
    switch (_kind) {
        case Kind::EMPTY:
            size = fallbackSize(BITMAP_FALLBACK_ADVANCE, BITMAP_FALLBACK_LINE_HEIGHT);
            break;
        case Kind::BMFONT:
            if (auto measured = measureBitmapFontText(_bmFontPath, _text))
                size = *measured;
            else
                size = fallbackSize(BITMAP_FALLBACK_ADVANCE, BITMAP_FALLBACK_LINE_HEIGHT);
            break;
        case Kind::TTF:
        case Kind::SYSTEM:
            if (auto measured = measureTrueTypeText(_ttfConfig.fontFilePath, _ttfConfig.fontSize, _text))
                size = *measured;
            else
                size = fallbackSize(TTF_FALLBACK_ADVANCE_PER_SIZE * _ttfConfig.fontSize,
                                    TTF_FALLBACK_LINE_HEIGHT_PER_SIZE * _ttfConfig.fontSize);
            break;
    }
    // No wrapping: a width limit only caps the box.
    if (_maxLineWidth > 0.f) size.width = std::min(size.width, _maxLineWidth);
    // Fixed sides are applied last, so they override both the measured size and the limit: text
    // 300 wide with a limit of 200 gives 200, but a fixed width of 250 gives 250.
    if (_dimensions.width > 0.f) size.width = _dimensions.width;
    if (_dimensions.height > 0.f) size.height = _dimensions.height;
    setContentSize(size);
}

void Label::draw(render::Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (_displayedOpacity == 0 || _text.empty()) return;
    if (_layoutDirty) {
        // Cleared whether or not the layout succeeds, so a font that fails isn't tried again every
        // frame; the next change to text, font or box marks it stale again.
        _layoutDirty = false;
        switch (_kind) {
            case Kind::BMFONT: _layoutValid = layoutBitmapFontText(_bmFontPath, _text, _layout); break;
            case Kind::TTF:
            case Kind::SYSTEM:
                _layoutValid = layoutTrueTypeText(_ttfConfig.fontFilePath, _ttfConfig.fontSize, _text, _layout);
                break;
            case Kind::EMPTY: _layoutValid = false; break;
        }
    }
    if (!_layoutValid) return;
    const float boxHeight = _contentSize.height;
    const float textHeight = _layout.size.height;
    // y runs upward, so top is the text block's upper edge. In a box 100 high with text 40 high,
    // TOP gives 100, CENTER 70 and BOTTOM 40.
    float top = boxHeight;
    if (_vAlignment == TextVAlignment::CENTER) top = boxHeight - (boxHeight - textHeight) / 2.f;
    else if (_vAlignment == TextVAlignment::BOTTOM) top = textHeight;
    for (const PlacedGlyph& g : _layout.glyphs) {
        if (!g.page) continue;
        const float lineWidth = g.line < static_cast<int>(_layout.lineWidths.size())
                                    ? _layout.lineWidths[static_cast<std::size_t>(g.line)]
                                    : 0.f;
        // A line wider than the box gets a negative left: 140 in a box of 100 starts at -20 when
        // centred and at -40 when right-aligned.
        float left = 0.f;
        if (_hAlignment == TextHAlignment::CENTER) left = (_contentSize.width - lineWidth) / 2.f;
        else if (_hAlignment == TextHAlignment::RIGHT) left = _contentSize.width - lineWidth;
        const float x0 = left + g.x, x1 = x0 + g.width;
        // Glyph offsets run down from the block's top, hence the subtraction.
        const float y1 = top - g.y, y0 = y1 - g.height;
        const float pw = static_cast<float>(g.page->getPixelsWide()), ph = static_cast<float>(g.page->getPixelsHigh());
        const float u0 = g.pageRect.getMinX() / pw, u1 = g.pageRect.getMaxX() / pw;
        const float v0 = g.pageRect.getMinY() / ph, v1 = g.pageRect.getMaxY() / ph;
        render::Vertex quad[4];
        render::setQuad(quad, nodeToWorld, {x0, y0, x1, y1, u0, v1, u1, v0}, _displayedColor, _displayedOpacity);
        renderer.addQuad(render::DrawState{g.page, _glProgram.get(), {}}, quad);
    }
}

}  // namespace eng
