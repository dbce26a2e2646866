/*
 * Lays out text with Pango, draws it with Cairo into a texture and keeps recent results in a
 * cache. Render repairs the UTF-8, builds a key from style and text, and on a miss goes through
 * RenderUncached; Measure takes the same layout path but neither draws nor caches. Both use
 * MakeLayout, where ToMarkup turns the game's tags into Pango markup. The font family is resolved
 * before the first layout and is not part of the cache key, so changing it has to empty the cache.
 * Context and cache are shared without a lock, so calls must not overlap.
 */
#include "engine/render/text_rasterizer.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/render/cairo_pixels.h"
#include "engine/render/render_log.h"

#if defined(__SANITIZE_ADDRESS__)
// Debian's fontconfig keeps a few hundred bytes from parsing its configuration that it never
// frees; that is not ours to fix, and leak checks of programs that draw text stay meaningful.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace engine {

namespace {

// Enough for every label of a few windows; a number that changes every frame only churns it.
constexpr size_t kCacheLimitBytes = 8u << 20;

// Works byte by byte, which leaves multibyte UTF-8 characters whole, since none of their bytes
// equals one of these ASCII marks.
void AppendEscaped(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
}

bool IsHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// A colour of a <color=...> tag as Pango attributes; empty when it is not a colour.
std::string ColorAttrs(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        std::string_view hex = v.substr(1);
        // Any other length or a non-hex digit gives an empty result, and ToMarkup then shows the
        // tag as plain text.
        if ((hex.size() == 6 || hex.size() == 8) && IsHex(hex)) {
            std::string a = "foreground=\"#" + std::string(hex.substr(0, 6)) + "\"";
            if (hex.size() == 8) {
                unsigned alpha =
                    static_cast<unsigned>(std::strtoul(std::string(hex.substr(6, 2)).c_str(), nullptr, 16));
                // Scales 0-255 to Pango's 16-bit alpha: 80 hex is 128, and 128 * 65535 / 255 =
                // 32896. Zero is raised to 1 because Pango's markup rejects an alpha of 0.
                a += " alpha=\"" + std::to_string(std::max(1u, alpha * 65535u / 255u)) + "\"";
            }
            return a;
        }
        return {};
    }
    static const char* const kNames[][2] = {
        {"red", "#FF0000"},   {"green", "#008000"}, {"blue", "#0000FF"},    {"yellow", "#FFFF00"},
        {"white", "#FFFFFF"}, {"black", "#000000"}, {"orange", "#FFA500"},  {"grey", "#808080"},
        {"gray", "#808080"},  {"cyan", "#00FFFF"},  {"magenta", "#FF00FF"}, {"purple", "#800080"},
        {"lime", "#00FF00"},  {"brown", "#A52A2A"},
    };
    for (const auto& n : kNames)
        if (v == n[0]) return std::string("foreground=\"") + n[1] + "\"";
    return {};
}

// Bytes that are not UTF-8 (a damaged table, a server text) show as replacement marks.
std::string_view ValidUtf8(std::string_view in, std::string& storage) {
    // The result views either the input or storage, so the caller keeps storage alive while it
    // uses the view. A zero byte inside the text also fails validation and is replaced, which
    // matters because MakeLayout hands the text on as a zero-terminated string.
    if (g_utf8_validate(in.data(), static_cast<gssize>(in.size()), nullptr)) return in;
    gchar* valid = g_utf8_make_valid(in.data(), static_cast<gssize>(in.size()));
    storage = valid;
    g_free(valid);
    return storage;
}

}  // namespace

struct TextRasterizer::Impl {
    PangoFontMap* FontMap = nullptr;
    PangoContext* Context = nullptr;
    cairo_surface_t* Scratch = nullptr;
    cairo_t* ScratchCr = nullptr;
};

TextRasterizer& TextRasterizer::Instance() {
    static TextRasterizer r;
    return r;
}

TextRasterizer::TextRasterizer() : _impl(std::make_unique<Impl>()) {
    _impl->FontMap = pango_cairo_font_map_new();
    _impl->Context = pango_font_map_create_context(_impl->FontMap);
    _impl->Scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    _impl->ScratchCr = cairo_create(_impl->Scratch);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(_impl->Context, opts);
    cairo_font_options_destroy(opts);
}

TextRasterizer::~TextRasterizer() {
    if (_impl->ScratchCr) cairo_destroy(_impl->ScratchCr);
    if (_impl->Scratch) cairo_surface_destroy(_impl->Scratch);
    if (_impl->Context) g_object_unref(_impl->Context);
    if (_impl->FontMap) g_object_unref(_impl->FontMap);
    // No FcFini(): font caches of cairo and Pango may still hold fontconfig objects at exit.
}

void TextRasterizer::SetFontFamily(std::string family) {
    // The cached images were drawn with the old family and their keys do not name it, so they go
    // before the new one is resolved.
    _family = std::move(family);
    _resolved = false;
    ClearCache();
    ResolveFont();
}

// Does its work once per family set. When the wanted font is missing, _family itself is replaced
// by Sans, so the request is not kept and FontFound stays false.
void TextRasterizer::ResolveFont() {
    if (_resolved) return;
    _resolved = true;
    std::string wanted = _family.empty() ? "Noto Sans CJK SC" : _family;
    _found = false;
    if (FcInit()) {
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(wanted.c_str()));
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        // Both substitutions have to precede the match. Fontconfig answers with the nearest font
        // rather than failing, so the returned family name is compared to tell whether the wanted
        // one is there.
        FcPattern* match = FcFontMatch(nullptr, pat, &res);
        if (match) {
            FcChar8* fam = nullptr;
            if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam) {
                _found = std::strcmp(reinterpret_cast<const char*>(fam), wanted.c_str()) == 0;
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
    }
    if (!_found) {
        RenderLogError("font '" + wanted + "' not found; texts fall back to the system sans");
        _family = "Sans";
    } else {
        _family = wanted;
    }
}

const std::string& TextRasterizer::FontFamily() {
    ResolveFont();
    return _family;
}

bool TextRasterizer::FontFound() {
    ResolveFont();
    return _found;
}

void TextRasterizer::ClearCache() {
    _lru.clear();
    _cache.clear();
    _cacheBytes = 0;
}

// Walks the text once, writing recognised tags as Pango markup and escaping the rest. A tag that
// is unknown or has a bad value stays readable: its opening bracket is escaped and the scan moves
// on by one byte.
std::string TextRasterizer::ToMarkup(std::string_view text, bool rich) {
    std::string out;
    out.reserve(text.size() + 16);
    if (!rich) {
        AppendEscaped(out, text);
        return out;
    }
    std::vector<std::string> open;  // tags open in the markup, innermost last
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            size_t end = text.find('>', i + 1);
            if (end != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, end - i - 1);
                bool handled = false;
                if (!tag.empty() && tag[0] == '/') {
                    std::string_view name = tag.substr(1);
                    // Only the innermost tag can be closed. With b and then i open, a closing b is
                    // dropped, and both are closed at the end, i first, so the markup stays
                    // balanced.
                    if (!open.empty() && open.back() == name) {
                        out += (name == "b" || name == "i") ? "</" + std::string(name) + ">" : "</span>";
                        open.pop_back();
                        handled = true;
                    } else if (name == "color" || name == "b" || name == "i" || name == "size") {
                        handled = true;  // a stray closing tag is dropped
                    }
                } else if (tag == "b" || tag == "i") {
                    out += "<" + std::string(tag) + ">";
                    open.emplace_back(tag);
                    handled = true;
                } else if (tag.rfind("color=", 0) == 0) {
                    std::string attrs = ColorAttrs(tag.substr(6));
                    if (!attrs.empty()) {
                        out += "<span " + attrs + ">";
                        open.emplace_back("color");
                        handled = true;
                    }
                } else if (tag.rfind("size=", 0) == 0) {
                    std::string num(tag.substr(5));
                    char* e = nullptr;
                    double px = std::strtod(num.c_str(), &e);
                    // The number must fill the whole value and lie strictly between 0 and 1000;
                    // 12x stops strtod at the x, and the tag is shown as text.
                    if (e && *e == 0 && px > 0 && px < 1000) {
                        out += "<span size=\"" + std::to_string(static_cast<int>(px * PANGO_SCALE)) + "\">";
                        open.emplace_back("size");
                        handled = true;
                    }
                }
                if (handled) {
                    i = end + 1;
                    continue;
                }
            }
        }
        AppendEscaped(out, text.substr(i, 1));
        ++i;
    }
    while (!open.empty()) {
        out += (open.back() == "b" || open.back() == "i") ? "</" + open.back() + ">" : "</span>";
        open.pop_back();
    }
    return out;
}

namespace {

// Builds the layout for both measuring and drawing, so the two agree on line breaks. The caller
// owns it and releases it with g_object_unref.
PangoLayout* MakeLayout(PangoContext* ctx, const std::string& family, std::string_view text,
                        const TextStyle& st, bool& markupOk) {
    PangoLayout* layout = pango_layout_new(ctx);
    PangoFontDescription* fd = pango_font_description_new();
    pango_font_description_set_family(fd, family.c_str());
    float size = std::isfinite(st.Size) ? std::clamp(st.Size, 1.0f, 999.0f) : 24.0f;
    pango_font_description_set_absolute_size(fd, size * PANGO_SCALE);
    pango_font_description_set_weight(fd, st.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(fd, st.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, fd);
    pango_font_description_free(fd);
    if (st.WrapWidth > 0) {
        pango_layout_set_width(layout, st.WrapWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout, st.Align == TextAlignH::Center  ? PANGO_ALIGN_CENTER
                                       : st.Align == TextAlignH::Right ? PANGO_ALIGN_RIGHT
                                                                       : PANGO_ALIGN_LEFT);
    if (st.LineSpacing > 0 && st.LineSpacing != 1.0f) pango_layout_set_line_spacing(layout, st.LineSpacing);
    std::string markup = TextRasterizer::ToMarkup(text, st.RichText);
    // The markup is tried first because pango_layout_set_markup only logs a failure; if it does
    // not parse, the original text is shown with its tags visible.
    markupOk = pango_parse_markup(markup.c_str(), -1, 0, nullptr, nullptr, nullptr, nullptr);
    if (markupOk)
        pango_layout_set_markup(layout, markup.c_str(), -1);
    else
        pango_layout_set_text(layout, std::string(text).c_str(), -1);
    return layout;
}

}  // namespace

// Gives the logical size without the outline padding. For a wrapped text this is the width of the
// laid-out lines, whereas Render reports at least the wrap width.
void TextRasterizer::Measure(std::string_view input, const TextStyle& style, int& width, int& height) {
    std::string repaired;
    std::string_view text = ValidUtf8(input, repaired);
    ResolveFont();
    bool ok = true;
    PangoLayout* layout = MakeLayout(_impl->Context, _family, text, style, ok);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    width = logical.width;
    height = logical.height;
    g_object_unref(layout);
}

TextImage TextRasterizer::Render(std::string_view input, const TextStyle& st) {
    if (input.empty()) return {};
    std::string repaired;
    std::string_view text = ValidUtf8(input, repaired);
    char head[320];
    // Numbers are rounded in the key, so sizes 28.001 and 28.004 share one image. A style field
    // that changes the picture has to be part of it, or an image of another style would be
    // returned.
    std::snprintf(head, sizeof head, "%.2f|%d%d%d|%.3f,%.3f,%.3f,%.3f|%d|%d|%.2f|%.3f,%.3f,%.3f,%.3f|%.2f|",
                  st.Size, st.Bold, st.Italic, st.RichText, st.R, st.G, st.B, st.A,
                  static_cast<int>(st.Align), st.WrapWidth, st.OutlineWidth, st.OutlineR, st.OutlineG,
                  st.OutlineB, st.OutlineA, st.LineSpacing);
    std::string key = head;
    if (st.Gradient) {
        std::snprintf(head, sizeof head, "g%.3f,%.3f,%.3f,%.3f,%.3f,%.3f|", st.TopR, st.TopG, st.TopB,
                      st.BottomR, st.BottomG, st.BottomB);
        key += head;
    }
    key.append(text);
    if (auto it = _cache.find(key); it != _cache.end()) {
        // Moving the list node keeps its iterator valid, so the map entry needs no update.
        _lru.splice(_lru.begin(), _lru, it->second);
        return it->second->second;
    }
    TextImage img = RenderUncached(text, st);
    // A result without a texture is cached as zero bytes, so its error is not logged again while
    // the entry lasts.
    size_t bytes = img.Tex ? img.Tex->Bytes() : 0;
    _lru.emplace_front(key, img);
    _cache[key] = _lru.begin();
    _cacheBytes += bytes;
    // Drops the least recently used entries until the total fits, but keeps the newest even when
    // it alone is over the limit. The map entry goes before the list node, since last refers into
    // that node.
    while (_cacheBytes > kCacheLimitBytes && _lru.size() > 1) {
        auto& last = _lru.back();
        _cacheBytes -= last.second.Tex ? last.second.Tex->Bytes() : 0;
        _cache.erase(last.first);
        _lru.pop_back();
    }
    return img;
}

TextImage TextRasterizer::RenderUncached(std::string_view text, const TextStyle& st) {
    ResolveFont();
    bool markupOk = true;
    PangoLayout* layout = MakeLayout(_impl->Context, _family, text, st, markupOk);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    if (st.WrapWidth > 0) {
        // A wrapped text is aligned inside its width by Pango: keep that whole width.
        logical.width = std::max(logical.width + std::max(logical.x, 0), st.WrapWidth);
        logical.x = 0;
    }
    float outline = std::isfinite(st.OutlineWidth) ? std::clamp(st.OutlineWidth, 0.0f, 64.0f) : 0.0f;
    // The rim reaches outline pixels past the glyphs, so 2.5 needs 3 pixels, and one more leaves
    // room for soft edges.
    int pad = static_cast<int>(std::ceil(outline)) + 1;
    TextImage img;
    img.Width = logical.width;
    img.Height = logical.height;
    img.Baseline = pango_layout_get_baseline(layout) / PANGO_SCALE;
    int w = std::max(1, logical.width) + pad * 2, h = std::max(1, logical.height) + pad * 2;
    // Checked before a surface is made. The result keeps its measured size but has no texture, and
    // Text::Draw then draws nothing.
    if (w > 8192 || h > 8192) {
        g_object_unref(layout);
        RenderLogError("text too large to draw (" + std::to_string(w) + "x" + std::to_string(h) + ")");
        img.Fallback = true;
        return img;
    }
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surf);
    pango_cairo_update_context(cr, _impl->Context);
    // The layout was made before the context was updated for this surface, so it is told to drop
    // what it worked out earlier.
    pango_layout_context_changed(layout);
    cairo_translate(cr, pad - logical.x, pad - logical.y);
    if (outline > 0) {
        // The line is centred on the glyph edge, so twice the outline width leaves outline pixels
        // outside. It is stroked before the fill, which covers the inner half.
        pango_cairo_layout_path(cr, layout);
        cairo_set_source_rgba(cr, st.OutlineR, st.OutlineG, st.OutlineB, st.OutlineA * st.A);
        cairo_set_line_width(cr, outline * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    cairo_pattern_t* gradient = nullptr;
    if (st.Gradient) {
        // One gradient spans the whole box, so several lines share it rather than each repeating
        // it. A colour tag still overrides it for its own glyphs.
        gradient = cairo_pattern_create_linear(0, logical.y, 0, logical.y + std::max(1, logical.height));
        cairo_pattern_add_color_stop_rgba(gradient, 0, st.TopR, st.TopG, st.TopB, st.A);
        cairo_pattern_add_color_stop_rgba(gradient, 1, st.BottomR, st.BottomG, st.BottomB, st.A);
        cairo_set_source(cr, gradient);
    } else {
        cairo_set_source_rgba(cr, st.R, st.G, st.B, st.A);
    }
    pango_cairo_show_layout(cr, layout);
    if (gradient) cairo_pattern_destroy(gradient);
    cairo_destroy(cr);
    // Whitespace alone also leaves no ink, so a blank result counts as a failure only if the text
    // has another character.
    bool blank = ink.width <= 0 || ink.height <= 0;
    bool visible = std::any_of(text.begin(), text.end(),
                               [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
    auto tex = std::make_shared<Texture>(w, h);
    CopySurfaceToTexture(surf, *tex);
    cairo_surface_destroy(surf);
    g_object_unref(layout);
    if (blank && visible) {
        // Nothing drew although there was something to show: say so and show a box instead.
        RenderLogError("text could not be drawn with font '" + _family + "'");
        img.Fallback = true;
        uint32_t c = 0xFFFF00FFu;
        for (int x = 0; x < w; ++x) tex->Pixels[x] = tex->Pixels[static_cast<size_t>(h - 1) * w + x] = c;
        for (int y = 0; y < h; ++y)
            tex->Pixels[static_cast<size_t>(y) * w] = tex->Pixels[static_cast<size_t>(y) * w + w - 1] = c;
    }
    // Set for the failure box too, which is therefore drawn like an ordinary text.
    img.Tex = tex;
    img.Pad = pad;
    return img;
}

}  // namespace engine
