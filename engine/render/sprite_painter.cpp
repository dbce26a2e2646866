/*
 * Draws a JSON sprite description with Cairo and copies the pixels into a texture. Rasterize
 * checks the size, runs the layers in order through Layer, which picks a painter from a table by
 * type, and then reads pivot and border. Most painters trace a path and hand it to FillStroke,
 * which gets its colours and gradients from Paint; crescent, shadow and glow fill directly. Errors
 * travel as false plus a text, and Fail keeps only the first one. Cairo's path is not covered by
 * save and restore, and several steps here depend on that.
 */
#include "engine/render/sprite_painter.h"

#include <algorithm>
#include <cstdlib>

#include "engine/render/art_json.h"
#include "engine/render/cairo_pixels.h"
#include "engine/render/glyph_outlines.h"

namespace engine {

using nlohmann::json;

namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// Returns nullptr on failure and fills error if the caller gave one. A missing pivot or border is
// no failure: the sprite keeps its defaults.
SpritePtr SpritePainter::Rasterize(const json& desc, const std::string& name, std::string* error) {
    std::string err;
    auto size = desc.find("size");
    if (size == desc.end() || !size->is_array() || size->size() != 2 || !(*size)[0].is_number() ||
        !(*size)[1].is_number()) {
        if (error) *error = "sprite '" + name + "' needs size [w, h]";
        return nullptr;
    }
    double fw = (*size)[0].get<double>(), fh = (*size)[1].get<double>();
    // Written as a negated test so that a NaN would fail too. Fractions are cut off afterwards, so
    // 64.9 gives 64 pixels.
    if (!(fw >= 1 && fh >= 1 && fw <= 4096 && fh <= 4096)) {
        if (error) *error = "sprite '" + name + "' has a bad size";
        return nullptr;
    }
    int w = static_cast<int>(fw), h = static_cast<int>(fh);
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surf);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    SpritePainter painter(cr, w, h);
    bool ok = true;
    auto layers = desc.find("layers");
    if (layers == desc.end() || !layers->is_array()) {
        ok = false;
        err = "no layers";
    } else {
        // Layer stands before && so that it runs even after a failure; the first error text is the
        // one kept.
        for (const auto& l : *layers) ok = painter.Layer(l, err) && ok;
    }
    // The context is finished with on both paths, while the surface is still needed for the copy
    // below.
    cairo_destroy(cr);
    if (!ok) {
        cairo_surface_destroy(surf);
        if (error) *error = "sprite '" + name + "': " + err;
        return nullptr;
    }
    auto tex = std::make_shared<Texture>(w, h);
    CopySurfaceToTexture(surf, *tex);
    cairo_surface_destroy(surf);
    // One pixel with alpha below 255, such as a smoothed edge, is enough to make this false.
    tex->Opaque =
        std::all_of(tex->Pixels.begin(), tex->Pixels.end(), [](uint32_t p) { return (p >> 24) == 255; });

    auto s = Sprite::FromTexture(name, tex, static_cast<float>(ArtJson::Num(desc, "ppu", 100)));
    double v[4];
    if (desc.contains("pivot") && ArtJson::Numbers(desc["pivot"], 2, v)) {
        s->PivotX = static_cast<float>(v[0]);
        s->PivotY = static_cast<float>(v[1]);
    }
    if (desc.contains("border") && ArtJson::Numbers(desc["border"], 4, v)) {
        // Borders larger than the sprite would turn the slices inside out.
        auto clampTo = [](double b, float extent) {
            // Half the extent is the limit, so opposite borders can meet but not cross: 15 and 15
            // on a width of 20 become 10 and 10, leaving an empty centre.
            return static_cast<float>(std::clamp(b, 0.0, static_cast<double>(extent) / 2));
        };
        s->Border = {clampTo(v[0], s->W), clampTo(v[1], s->H), clampTo(v[2], s->W), clampTo(v[3], s->H)};
    }
    return s;
}

// Maps the type text of a layer to its painter. A new kind needs a method and a row here.
const SpritePainter::LayerKind SpritePainter::kLayerKinds[] = {
    {"rect", &SpritePainter::RectLayer},   {"circle", &SpritePainter::CircleLayer},
    {"shape", &SpritePainter::ShapeLayer}, {"crescent", &SpritePainter::CrescentLayer},
    {"path", &SpritePainter::PathLayer},   {"shadow", &SpritePainter::ShadowLayer},
    {"glow", &SpritePainter::GlowLayer},
};

// Wraps one painter in save and restore, so its transforms and source do not reach the next layer.
bool SpritePainter::Layer(const json& l, std::string& err) {
    if (!l.is_object()) return Fail(err, "layer is not an object");
    std::string type = ArtJson::Str(l, "type", "");
    const LayerKind* kind = nullptr;
    for (const LayerKind& k : kLayerKinds)
        if (k.Type == type) kind = &k;
    if (!kind) return Fail(err, "unknown layer type '" + type + "'");
    cairo_save(_cr);
    // The layer is painted into a group first and faded as a whole; otherwise the fill would show
    // through an overlapping stroke.
    if (l.contains("opacity")) cairo_push_group(_cr);
    bool ok = (this->*kind->Paint)(l, err);
    if (l.contains("opacity")) {
        cairo_pop_group_to_source(_cr);
        cairo_paint_with_alpha(_cr, std::clamp(ArtJson::Num(l, "opacity", 1), 0.0, 1.0));
    }
    cairo_restore(_cr);
    return ok;
}

bool SpritePainter::RectLayer(const json& l, std::string& err) {
    // Without a position or size the rectangle covers the whole sprite.
    RoundedRect(ArtJson::Num(l, "x", 0), ArtJson::Num(l, "y", 0), ArtJson::Num(l, "w", _w),
                ArtJson::Num(l, "h", _h), ArtJson::Num(l, "radius", 0));
    return FillStroke(l, err);
}

// A circle, or an ellipse with rx and ry.
bool SpritePainter::CircleLayer(const json& l, std::string& err) {
    double cx = ArtJson::Num(l, "cx", _w / 2), cy = ArtJson::Num(l, "cy", _h / 2),
           r = ArtJson::Num(l, "r", std::min(_w, _h) / 2);
    double rx = ArtJson::Num(l, "rx", r), ry = ArtJson::Num(l, "ry", r);
    // The unit circle is scaled only while it is traced. Restoring before FillStroke keeps the
    // path but drops the scale, so the line width is not stretched and gradient coordinates remain
    // in sprite pixels.
    cairo_save(_cr);
    cairo_translate(_cr, cx, cy);
    // A zero scale would put the Cairo context into an error state, hence the small minimum.
    cairo_scale(_cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_arc(_cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(_cr);
    return FillStroke(l, err);
}

// A named glyph, centred, sized and turned.
bool SpritePainter::ShapeLayer(const json& l, std::string& err) {
    double cx = ArtJson::Num(l, "cx", _w / 2), cy = ArtJson::Num(l, "cy", _h / 2),
           size = ArtJson::Num(l, "size", std::min(_w, _h));
    cairo_save(_cr);
    cairo_translate(_cr, cx, cy);
    cairo_rotate(_cr, ArtJson::Num(l, "rotation", 0) * kPi / 180.0);
    // One outline unit becomes half of size: at size 64 a point at 1 lies 32 pixels from the
    // centre.
    cairo_scale(_cr, size / 2, size / 2);
    std::string name = ArtJson::Str(l, "shape", "");
    bool known = GlyphOutlines::Trace(_cr, name);
    cairo_restore(_cr);
    if (!known) return Fail(err, "unknown shape '" + name + "'");
    return FillStroke(l, err);
}

// A moon: a disc with a smaller disc cut out of its upper right.
bool SpritePainter::CrescentLayer(const json& l, std::string& err) {
    double cx = ArtJson::Num(l, "cx", _w / 2), cy = ArtJson::Num(l, "cy", _h / 2),
           size = ArtJson::Num(l, "size", std::min(_w, _h));
    Rgba c;
    if (!Color(ArtJson::Member(l, "fill", json("#FFFFFF")), c, err)) return false;
    // The group confines the clearing below to this disc; without it the cut would also erase the
    // layers underneath.
    cairo_push_group(_cr);
    cairo_set_source_rgba(_cr, c.R, c.G, c.B, c.A);
    cairo_arc(_cr, cx, cy, size * 0.45, 0, 2 * kPi);
    cairo_fill(_cr);
    cairo_set_operator(_cr, CAIRO_OPERATOR_CLEAR);
    // At size 100 this cuts a circle of radius 38, moved 20 right and 14 up, from a disc of radius
    // 45. Cairo's y grows downwards, so up is minus.
    cairo_arc(_cr, cx + size * 0.2, cy - size * 0.14, size * 0.38, 0, 2 * kPi);
    cairo_fill(_cr);
    cairo_pop_group_to_source(_cr);
    cairo_paint(_cr);
    return true;
}

// FillStroke runs only if the whole path was traced.
bool SpritePainter::PathLayer(const json& l, std::string& err) { return Path(l, err) && FillStroke(l, err); }

// A soft drop shadow: stacked translucent rounded rectangles growing outwards.
bool SpritePainter::ShadowLayer(const json& l, std::string& err) {
    double x = ArtJson::Num(l, "x", 0), y = ArtJson::Num(l, "y", 0), w = ArtJson::Num(l, "w", _w),
           h = ArtJson::Num(l, "h", _h);
    double r = ArtJson::Num(l, "radius", 0), blur = std::max(1.0, ArtJson::Num(l, "blur", 8));
    Rgba c{0, 0, 0, 0.35};
    if (l.contains("color") && !Color(l["color"], c, err)) return false;
    // One rectangle per pixel of blur, up to 16; a wider blur spaces them further apart.
    int steps = std::clamp(static_cast<int>(blur), 1, 16);
    // From the largest to the smallest, each on top of the last, so the colour builds up towards
    // the middle.
    for (int i = steps; i >= 1; --i) {
        double g = blur * i / steps;
        RoundedRect(x - g, y - g, w + 2 * g, h + 2 * g, r + g);
        // With the default alpha 0.35 and 8 steps each rectangle gets 0.07; where all 8 overlap
        // they reach about 0.44.
        cairo_set_source_rgba(_cr, c.R, c.G, c.B, c.A / steps * 1.6);
        cairo_fill(_cr);
    }
    return true;
}

// A radial glow fading from the colour at the centre to nothing at the rim.
bool SpritePainter::GlowLayer(const json& l, std::string& err) {
    double cx = ArtJson::Num(l, "cx", _w / 2), cy = ArtJson::Num(l, "cy", _h / 2),
           r = ArtJson::Num(l, "r", std::min(_w, _h) / 2);
    Rgba c;
    if (!Color(ArtJson::Member(l, "color", json("#FFFFFF")), c, err)) return false;
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.R, c.G, c.B, c.A);
    // By default the glow still has 60 percent of its alpha at 0.3 of the radius, then fades to
    // zero at the rim.
    cairo_pattern_add_color_stop_rgba(p, ArtJson::Num(l, "core", 0.3), c.R, c.G, c.B, c.A * 0.6);
    cairo_pattern_add_color_stop_rgba(p, 1, c.R, c.G, c.B, 0);
    cairo_set_source(_cr, p);
    cairo_arc(_cr, cx, cy, r, 0, 2 * kPi);
    cairo_fill(_cr);
    // The context holds its own reference to a source, so ours can be dropped.
    cairo_pattern_destroy(p);
    return true;
}

// Takes #RRGGBB or #RRGGBBAA: "#FF8000" gives 1, 0.502, 0 and alpha 1. The output is untouched on
// failure.
bool SpritePainter::ParseHexColor(const std::string& s, Rgba& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    // Alpha starts at 255, so the short form is opaque.
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
        char buf[3] = {s[1 + i * 2], s[2 + i * 2], 0};
        char* end = nullptr;
        v[i] = static_cast<unsigned>(std::strtoul(buf, &end, 16));
        if (end != buf + 2) return false;
    }
    out = {v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0};
    return true;
}

// Always returns false, so callers can report and leave in one statement. A later, more general
// message does not replace the first.
bool SpritePainter::Fail(std::string& err, const std::string& what) {
    if (err.empty()) err = what;
    return false;
}

void SpritePainter::RoundedRect(double x, double y, double w, double h, double r) {
    // Limits the radius to half the shorter side: 50 on a 40 by 20 rectangle becomes 10.
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    // Prevents Cairo from joining the first arc to an earlier point with a line.
    cairo_new_sub_path(_cr);
    if (r <= 0) {
        cairo_rectangle(_cr, x, y, w, h);
        return;
    }
    // Four quarter circles from the top right corner round to the top left; Cairo links them with
    // the straight sides.
    cairo_arc(_cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(_cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(_cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(_cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(_cr);
}

bool SpritePainter::Color(const json& j, Rgba& c, std::string& err) {
    if (!j.is_string() || !ParseHexColor(j.get<std::string>(), c)) return Fail(err, "bad colour " + j.dump());
    return true;
}

// Makes a solid colour from a string or a gradient from an object. The caller owns the pattern and
// must destroy it; nullptr means err is set.
cairo_pattern_t* SpritePainter::Paint(const json& j, std::string& err) {
    Rgba c;
    if (j.is_string()) {
        if (!Color(j, c, err)) return nullptr;
        return cairo_pattern_create_rgba(c.R, c.G, c.B, c.A);
    }
    if (!j.is_object()) {
        Fail(err, "bad paint " + j.dump());
        return nullptr;
    }
    cairo_pattern_t* p = nullptr;
    double v[6];
    // Coordinates are x0, y0, x1, y1 for linear, and centre and radius of two circles for radial.
    if (j.contains("linear") && ArtJson::Numbers(j["linear"], 4, v)) {
        p = cairo_pattern_create_linear(v[0], v[1], v[2], v[3]);
    } else if (j.contains("radial") && ArtJson::Numbers(j["radial"], 6, v)) {
        p = cairo_pattern_create_radial(v[0], v[1], v[2], v[3], v[4], v[5]);
    } else {
        Fail(err, "gradient needs linear[4] or radial[6]");
        return nullptr;
    }
    auto stops = j.find("stops");
    if (stops == j.end() || !stops->is_array()) {
        cairo_pattern_destroy(p);
        Fail(err, "gradient without stops");
        return nullptr;
    }
    for (const auto& s : *stops) {
        if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !Color(s[1], c, err)) {
            // The half-built pattern must be released on each early return. A bad colour has
            // already set its own text, which Fail keeps.
            cairo_pattern_destroy(p);
            Fail(err, "bad gradient stop");
            return nullptr;
        }
        cairo_pattern_add_color_stop_rgba(p, s[0].get<double>(), c.R, c.G, c.B, c.A);
    }
    return p;
}

// Paints and then discards the current path. With neither fill nor stroke nothing is drawn, and
// that counts as success.
bool SpritePainter::FillStroke(const json& l, std::string& err) {
    bool ok = true;
    bool hasStroke = l.contains("stroke");
    if (l.contains("fill")) {
        cairo_pattern_t* p = Paint(l["fill"], err);
        if (!p)
            ok = false;
        else {
            cairo_set_source(_cr, p);
            // A plain fill would consume the path and leave nothing to stroke.
            if (hasStroke)
                cairo_fill_preserve(_cr);
            else
                cairo_fill(_cr);
            cairo_pattern_destroy(p);
        }
    }
    if (hasStroke) {
        // Painted after the fill, so the line lies on top, half of its width inside the shape.
        cairo_pattern_t* p = Paint(l["stroke"], err);
        if (!p)
            ok = false;
        else {
            cairo_set_source(_cr, p);
            cairo_set_line_width(_cr, ArtJson::Num(l, "lineWidth", 2));
            cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(_cr);
            cairo_pattern_destroy(p);
        }
    }
    // Clears a path that nothing consumed, as when the fill failed; it would otherwise join the
    // next layer's shape.
    cairo_new_path(_cr);
    return ok;
}

// Traces straight segments through the points in sprite pixels. Two points are the minimum, and
// values after x and y in a point are ignored.
bool SpritePainter::Path(const json& l, std::string& err) {
    auto pts = l.find("points");
    if (pts == l.end() || !pts->is_array() || pts->size() < 2) return Fail(err, "path needs points");
    bool first = true;
    for (const auto& p : *pts) {
        if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number())
            return Fail(err, "bad path point");
        double x = p[0].get<double>(), y = p[1].get<double>();
        if (first)
            cairo_move_to(_cr, x, y);
        else
            cairo_line_to(_cr, x, y);
        first = false;
    }
    // Closed unless the layer says open, so a stroke also draws the side from the last point back
    // to the first.
    if (!ArtJson::Flag(l, "open", false)) cairo_close_path(_cr);
    return true;
}

}  // namespace engine
