#pragma once
// Texts drawn with Pango on Cairo, in a CJK-capable sans found through fontconfig. Rich text
// understands the tags the game writes: <color=#RRGGBBAA> (or #RRGGBB, or a colour name),
// <b>, <i> and <size=N>, each closed by its </tag>; anything else is shown as typed.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/texture.h"

namespace engine {

enum class TextAlignH { Left = 0, Center = 1, Right = 2 };

struct TextStyle {
    float Size = 24;  // pixels
    bool Bold = false;
    bool Italic = false;
    float R = 1, G = 1, B = 1, A = 1;
    TextAlignH Align = TextAlignH::Left;
    int WrapWidth = 0;  // pixels; 0 = one line per paragraph
    bool RichText = true;
    float OutlineWidth = 0;  // pixels around each glyph
    float OutlineR = 0, OutlineG = 0, OutlineB = 0, OutlineA = 1;
    float LineSpacing = 1.0f;
    // A vertical gradient over the glyphs instead of the flat colour (praise words).
    bool Gradient = false;
    float TopR = 1, TopG = 1, TopB = 1, BottomR = 1, BottomG = 1, BottomB = 1;
};

struct TextImage {
    std::shared_ptr<const Texture> Tex;  // nullptr for an empty text
    int Width = 0, Height = 0;           // logical size of the laid-out text in pixels
    int Baseline = 0;
    int Pad = 0;            // the laid-out box starts this many texels in from the image's top-left corner
    bool Fallback = false;  // drawn with a stand-in because the text could not be laid out
};

class TextRasterizer {
public:
    static TextRasterizer& Instance();
    ~TextRasterizer();

    // The laid-out text as an image; identical requests share one image.
    TextImage Render(std::string_view text, const TextStyle& style);
    // Only the size, without drawing.
    void Measure(std::string_view text, const TextStyle& style, int& width, int& height);

    // Rich text to Pango markup; exposed because the tag rules are the game's own.
    static std::string ToMarkup(std::string_view text, bool rich);
    // The family used for every text ("Noto Sans CJK SC" when installed).
    const std::string& FontFamily();
    bool FontFound();
    // Forces a family, for example a missing one in tests of the fallback.
    void SetFontFamily(std::string family);

    size_t CacheBytes() const { return _cacheBytes; }
    void ClearCache();

private:
    TextRasterizer();
    void ResolveFont();
    TextImage RenderUncached(std::string_view text, const TextStyle& style);

    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::string _family;
    bool _resolved = false;
    bool _found = false;

    using LruList = std::list<std::pair<std::string, TextImage>>;
    LruList _lru;
    std::unordered_map<std::string, LruList::iterator> _cache;
    size_t _cacheBytes = 0;
};

}  // namespace engine
