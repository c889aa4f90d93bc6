#pragma once
// Text in a bitmap font (".fnt") or a TrueType font. The size comes from the font's metrics when
// the font can be read, otherwise from a fixed advance per code point, so layout never sees a
// zero-sized label for non-empty text.
#include <cstddef>
#include <string>
#include <utility>

#include "engine/base/Types.h"
#include "engine/nodes/Node.h"
#include "engine/resources/FontMetrics.h"

namespace eng {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12.f;
    TTFConfig() = default;
    TTFConfig(std::string path, float size) : fontFilePath(std::move(path)), fontSize(size) {}
};

class Label : public Node {
public:
    enum class Kind { EMPTY, BMFONT, TTF, SYSTEM };

    // Fallback metrics when a font cannot be read.
    static constexpr float BITMAP_FALLBACK_ADVANCE = 16.f;
    static constexpr float BITMAP_FALLBACK_LINE_HEIGHT = 24.f;
    static constexpr float TTF_FALLBACK_ADVANCE_PER_SIZE = 0.6f;
    static constexpr float TTF_FALLBACK_LINE_HEIGHT_PER_SIZE = 1.2f;

    static Label* create();
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    virtual void setString(const std::string& text);
    [[nodiscard]] const std::string& getString() const { return _text; }
    [[nodiscard]] Kind getKind() const { return _kind; }

    void setAlignment(TextHAlignment hAlignment) { _hAlignment = hAlignment; }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { _hAlignment = hAlignment; }
    void setVerticalAlignment(TextVAlignment vAlignment) { _vAlignment = vAlignment; }
    [[nodiscard]] TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    [[nodiscard]] TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    // TrueType labels only; the font size change re-measures the text.
    virtual bool setTTFConfig(const TTFConfig& config);
    [[nodiscard]] const TTFConfig& getTTFConfig() const { return _ttfConfig; }
    virtual bool setBMFontFilePath(const std::string& fntFile);
    [[nodiscard]] const std::string& getBMFontFilePath() const { return _bmFontPath; }
    void setSystemFontSize(float size);
    [[nodiscard]] float getSystemFontSize() const { return _ttfConfig.fontSize; }

    // A fixed box (either side 0: that side follows the text).
    void setDimensions(float width, float height);
    [[nodiscard]] const Size& getDimensions() const { return _dimensions; }
    void setMaxLineWidth(float maxLineWidth);
    [[nodiscard]] float getMaxLineWidth() const { return _maxLineWidth; }

    // Sets the colour and opacity together (TrueType labels take a text colour with alpha).
    void setTextColor(const Color4B& color);
    [[nodiscard]] Color4B getTextColor() const { return Color4B(_realColor, _realOpacity); }

    // The number of UTF-8 code points in the text (what the fallback metrics count).
    [[nodiscard]] static std::size_t countCodePoints(const std::string& text);

    // Glyph quads from the bitmap font's pages or the TrueType glyph pages, each line aligned
    // within the label's box, the text block aligned vertically within a fixed box. A label whose
    // font cannot be read draws nothing.
    void draw(render::Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Label();
    void updateContentSize();
    [[nodiscard]] Size fallbackSize(float advance, float lineHeight) const;

    Kind _kind = Kind::EMPTY;
    std::string _text;
    std::string _bmFontPath;
    TTFConfig _ttfConfig;
    Size _dimensions;
    float _maxLineWidth = 0.f;
    Vec2 _imageOffset;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    // The drawn layout, remade when the text, font or box changes.
    TextLayout _layout;
    bool _layoutDirty = true;
    bool _layoutValid = false;
};

}  // namespace eng
