#pragma once
// An interface text: CJK and Latin in the system's CJK sans, a pixel size, colour, bold or
// italic, nine-way alignment inside its rect, wrapping, and the game's rich-text colour tags.
// The laid-out image is kept until the text, its style or its width changes; alpha fades
// reuse it.

#include <string>

#include "engine/render/graphic.h"
#include "engine/render/text_rasterizer.h"

namespace engine {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };

class Text : public Graphic {
public:
    int FontSize = 28;
    FontStyle Style = FontStyle::Normal;
    TextAnchor Alignment = TextAnchor::UpperLeft;
    bool SupportRichText = true;
    float LineSpacing = 1.0f;
    HorizontalWrapMode HorizontalOverflow = HorizontalWrapMode::Wrap;

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }

    // Size of the laid-out text in canvas units (unwrapped width, height at the rect's width).
    float PreferredWidth();
    float PreferredHeight();

    void Draw(const DrawContext& ctx) override;

private:
    TextStyle MakeStyle(float pixelScale, float rectWidth) const;
    std::string _text;
};

// A dark rim around the glyphs of the Text on the same object: outlined numbers and labels.
class Outline : public Component {
public:
    Color EffectColor{0.106f, 0.09f, 0.251f, 1.0f};
    float EffectDistance = 2.0f;  // canvas units
};

// Fills the glyphs of the Text on the same object with a vertical gradient (praise words).
class TextGradient : public Component {
public:
    Color Top{1.0f, 0.95f, 0.6f, 1.0f};
    Color Bottom{1.0f, 0.48f, 0.1f, 1.0f};
};

}  // namespace engine
