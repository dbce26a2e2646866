#include "engine/render/sprite_library.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/cairo_pixels.h"
#include "engine/render/render_log.h"

namespace engine {

using nlohmann::json;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgba {
    double R = 1, G = 1, B = 1, A = 1;
};

bool ParseHexColor(const std::string& s, Rgba& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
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

// Replaces every string "$name" by the template variable of that name.
void Substitute(json& node, const json& vars) {
    if (node.is_string()) {
        const std::string& s = node.get_ref<const std::string&>();
        if (s.size() > 1 && s[0] == '$') {
            auto it = vars.find(s.substr(1));
            if (it != vars.end()) node = *it;
        }
    } else if (node.is_array() || node.is_object()) {
        for (auto& child : node) Substitute(child, vars);
    }
}

// Readers that never throw: a value of the wrong kind reads as the default.
double Num(const json& j, const char* key, double def) {
    auto it = j.find(key);
    return (it != j.end() && it->is_number()) ? it->get<double>() : def;
}

std::string Str(const json& j, const char* key, const std::string& def) {
    auto it = j.find(key);
    return (it != j.end() && it->is_string()) ? it->get<std::string>() : def;
}

bool Flag(const json& j, const char* key, bool def) {
    auto it = j.find(key);
    return (it != j.end() && it->is_boolean()) ? it->get<bool>() : def;
}

json Member(const json& j, const char* key, const json& def) {
    auto it = j.find(key);
    return it != j.end() ? *it : def;
}

// An array of exactly n numbers.
bool Numbers(const json& j, size_t n, double* out) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<double>();
    }
    return true;
}

class Painter {
public:
    Painter(cairo_t* cr, double w, double h) : _cr(cr), _w(w), _h(h) {}

    bool Layer(const json& l, std::string& err) {
        if (!l.is_object()) return Fail(err, "layer is not an object");
        std::string type = Str(l, "type", "");
        cairo_save(_cr);
        if (l.contains("opacity")) cairo_push_group(_cr);
        bool ok = true;
        if (type == "rect") {
            RoundedRect(Num(l, "x", 0), Num(l, "y", 0), Num(l, "w", _w), Num(l, "h", _h),
                        Num(l, "radius", 0));
            ok = FillStroke(l, err);
        } else if (type == "circle") {
            double cx = Num(l, "cx", _w / 2), cy = Num(l, "cy", _h / 2),
                   r = Num(l, "r", std::min(_w, _h) / 2);
            double rx = Num(l, "rx", r), ry = Num(l, "ry", r);
            cairo_save(_cr);
            cairo_translate(_cr, cx, cy);
            cairo_scale(_cr, std::max(rx, 0.01), std::max(ry, 0.01));
            cairo_arc(_cr, 0, 0, 1, 0, 2 * kPi);
            cairo_restore(_cr);
            ok = FillStroke(l, err);
        } else if (type == "shape") {
            double cx = Num(l, "cx", _w / 2), cy = Num(l, "cy", _h / 2),
                   size = Num(l, "size", std::min(_w, _h));
            cairo_save(_cr);
            cairo_translate(_cr, cx, cy);
            cairo_rotate(_cr, Num(l, "rotation", 0) * kPi / 180.0);
            cairo_scale(_cr, size / 2, size / 2);
            std::string name = Str(l, "shape", "");
            bool known = Shape(name);
            cairo_restore(_cr);
            if (!known)
                ok = Fail(err, "unknown shape '" + name + "'");
            else
                ok = FillStroke(l, err);
        } else if (type == "crescent") {
            double cx = Num(l, "cx", _w / 2), cy = Num(l, "cy", _h / 2),
                   size = Num(l, "size", std::min(_w, _h));
            Rgba c;
            if (!Color(Member(l, "fill", json("#FFFFFF")), c, err))
                ok = false;
            else {
                cairo_push_group(_cr);
                cairo_set_source_rgba(_cr, c.R, c.G, c.B, c.A);
                cairo_arc(_cr, cx, cy, size * 0.45, 0, 2 * kPi);
                cairo_fill(_cr);
                cairo_set_operator(_cr, CAIRO_OPERATOR_CLEAR);
                cairo_arc(_cr, cx + size * 0.2, cy - size * 0.14, size * 0.38, 0, 2 * kPi);
                cairo_fill(_cr);
                cairo_pop_group_to_source(_cr);
                cairo_paint(_cr);
            }
        } else if (type == "path") {
            ok = Path(l, err) && FillStroke(l, err);
        } else if (type == "shadow") {
            // A soft drop shadow: stacked translucent rounded rectangles growing outwards.
            double x = Num(l, "x", 0), y = Num(l, "y", 0), w = Num(l, "w", _w), h = Num(l, "h", _h);
            double r = Num(l, "radius", 0), blur = std::max(1.0, Num(l, "blur", 8));
            Rgba c{0, 0, 0, 0.35};
            if (l.contains("color") && !Color(l["color"], c, err)) ok = false;
            int steps = std::clamp(static_cast<int>(blur), 1, 16);
            for (int i = steps; ok && i >= 1; --i) {
                double g = blur * i / steps;
                RoundedRect(x - g, y - g, w + 2 * g, h + 2 * g, r + g);
                cairo_set_source_rgba(_cr, c.R, c.G, c.B, c.A / steps * 1.6);
                cairo_fill(_cr);
            }
        } else if (type == "glow") {
            double cx = Num(l, "cx", _w / 2), cy = Num(l, "cy", _h / 2),
                   r = Num(l, "r", std::min(_w, _h) / 2);
            Rgba c;
            if (!Color(Member(l, "color", json("#FFFFFF")), c, err))
                ok = false;
            else {
                cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
                cairo_pattern_add_color_stop_rgba(p, 0, c.R, c.G, c.B, c.A);
                cairo_pattern_add_color_stop_rgba(p, Num(l, "core", 0.3), c.R, c.G, c.B, c.A * 0.6);
                cairo_pattern_add_color_stop_rgba(p, 1, c.R, c.G, c.B, 0);
                cairo_set_source(_cr, p);
                cairo_arc(_cr, cx, cy, r, 0, 2 * kPi);
                cairo_fill(_cr);
                cairo_pattern_destroy(p);
            }
        } else {
            ok = Fail(err, "unknown layer type '" + type + "'");
        }
        if (l.contains("opacity")) {
            cairo_pop_group_to_source(_cr);
            cairo_paint_with_alpha(_cr, std::clamp(Num(l, "opacity", 1), 0.0, 1.0));
        }
        cairo_restore(_cr);
        return ok;
    }

private:
    static bool Fail(std::string& err, const std::string& what) {
        if (err.empty()) err = what;
        return false;
    }

    void RoundedRect(double x, double y, double w, double h, double r) {
        r = std::clamp(r, 0.0, std::min(w, h) / 2);
        cairo_new_sub_path(_cr);
        if (r <= 0) {
            cairo_rectangle(_cr, x, y, w, h);
            return;
        }
        cairo_arc(_cr, x + w - r, y + r, r, -kPi / 2, 0);
        cairo_arc(_cr, x + w - r, y + h - r, r, 0, kPi / 2);
        cairo_arc(_cr, x + r, y + h - r, r, kPi / 2, kPi);
        cairo_arc(_cr, x + r, y + r, r, kPi, 3 * kPi / 2);
        cairo_close_path(_cr);
    }

    bool Color(const json& j, Rgba& c, std::string& err) {
        if (!j.is_string() || !ParseHexColor(j.get<std::string>(), c))
            return Fail(err, "bad colour " + j.dump());
        return true;
    }

    // A colour, or a linear or radial gradient: {"linear":[x0,y0,x1,y1],"stops":[[0,"#..."],...]}.
    cairo_pattern_t* Paint(const json& j, std::string& err) {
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
        if (j.contains("linear") && Numbers(j["linear"], 4, v)) {
            p = cairo_pattern_create_linear(v[0], v[1], v[2], v[3]);
        } else if (j.contains("radial") && Numbers(j["radial"], 6, v)) {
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
                cairo_pattern_destroy(p);
                Fail(err, "bad gradient stop");
                return nullptr;
            }
            cairo_pattern_add_color_stop_rgba(p, s[0].get<double>(), c.R, c.G, c.B, c.A);
        }
        return p;
    }

    bool FillStroke(const json& l, std::string& err) {
        bool ok = true;
        bool hasStroke = l.contains("stroke");
        if (l.contains("fill")) {
            cairo_pattern_t* p = Paint(l["fill"], err);
            if (!p)
                ok = false;
            else {
                cairo_set_source(_cr, p);
                if (hasStroke)
                    cairo_fill_preserve(_cr);
                else
                    cairo_fill(_cr);
                cairo_pattern_destroy(p);
            }
        }
        if (hasStroke) {
            cairo_pattern_t* p = Paint(l["stroke"], err);
            if (!p)
                ok = false;
            else {
                cairo_set_source(_cr, p);
                cairo_set_line_width(_cr, Num(l, "lineWidth", 2));
                cairo_set_line_cap(_cr, CAIRO_LINE_CAP_ROUND);
                cairo_set_line_join(_cr, CAIRO_LINE_JOIN_ROUND);
                cairo_stroke(_cr);
                cairo_pattern_destroy(p);
            }
        }
        cairo_new_path(_cr);
        return ok;
    }

    // "points": [[x,y],...] joined by lines (closed unless "open"), or with "curve" smoothed.
    bool Path(const json& l, std::string& err) {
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
        if (!Flag(l, "open", false)) cairo_close_path(_cr);
        return true;
    }

    void Poly(std::initializer_list<double> xy) {
        const double* v = xy.begin();
        size_t n = xy.size() / 2;
        cairo_move_to(_cr, v[0], v[1]);
        for (size_t i = 1; i < n; ++i) cairo_line_to(_cr, v[i * 2], v[i * 2 + 1]);
        cairo_close_path(_cr);
    }

    void Star(int points, double outer, double inner) {
        for (int i = 0; i < points * 2; ++i) {
            double a = -kPi / 2 + i * kPi / points;
            double r = (i % 2) ? inner : outer;
            if (i == 0)
                cairo_move_to(_cr, r * std::cos(a), r * std::sin(a));
            else
                cairo_line_to(_cr, r * std::cos(a), r * std::sin(a));
        }
        cairo_close_path(_cr);
    }

    // Glyph outlines in a box from -1 to 1, y down.
    bool Shape(const std::string& name) {
        cairo_t* c = _cr;
        if (name == "heart") {
            cairo_move_to(c, 0, 0.9);
            cairo_curve_to(c, -0.2, 0.72, -1, 0.25, -1, -0.28);
            cairo_curve_to(c, -1, -0.78, -0.4, -1.0, 0, -0.52);
            cairo_curve_to(c, 0.4, -1.0, 1, -0.78, 1, -0.28);
            cairo_curve_to(c, 1, 0.25, 0.2, 0.72, 0, 0.9);
            cairo_close_path(c);
        } else if (name == "drop") {
            cairo_move_to(c, 0, -1);
            cairo_curve_to(c, 0.25, -0.55, 0.75, -0.1, 0.75, 0.32);
            cairo_curve_to(c, 0.75, 0.75, 0.4, 1, 0, 1);
            cairo_curve_to(c, -0.4, 1, -0.75, 0.75, -0.75, 0.32);
            cairo_curve_to(c, -0.75, -0.1, -0.25, -0.55, 0, -1);
            cairo_close_path(c);
        } else if (name == "leaf") {
            cairo_move_to(c, -0.85, 0.85);
            cairo_curve_to(c, -0.95, -0.15, -0.25, -0.9, 0.9, -0.9);
            cairo_curve_to(c, 0.9, 0.2, 0.2, 0.95, -0.85, 0.85);
            cairo_close_path(c);
        } else if (name == "star") {
            Star(5, 1.0, 0.45);
        } else if (name == "sparkle") {
            Star(4, 1.0, 0.25);
        } else if (name == "arrowH") {
            Poly({-1, 0, -0.45, -0.6, -0.45, -0.25, 0.45,  -0.25, 0.45,  -0.6,
                  1,  0, 0.45,  0.6,  0.45,  0.25,  -0.45, 0.25,  -0.45, 0.6});
        } else if (name == "arrowV") {
            Poly({0, -1, 0.6,  -0.45, 0.25,  -0.45, 0.25,  0.45,  0.6,  0.45,
                  0, 1,  -0.6, 0.45,  -0.25, 0.45,  -0.25, -0.45, -0.6, -0.45});
        } else if (name == "cross") {
            Poly({0,  -1, 0.4,  -0.6, 0.18,  -0.6,  0.18,  -0.18, 0.6,   -0.18, 0.6,  -0.4,
                  1,  0,  0.6,  0.4,  0.6,   0.18,  0.18,  0.18,  0.18,  0.6,   0.4,  0.6,
                  0,  1,  -0.4, 0.6,  -0.18, 0.6,   -0.18, 0.18,  -0.6,  0.18,  -0.6, 0.4,
                  -1, 0,  -0.6, -0.4, -0.6,  -0.18, -0.18, -0.18, -0.18, -0.6,  -0.4, -0.6});
        } else if (name == "plus") {
            Poly({-0.25, -0.9, 0.25,  -0.9, 0.25,  -0.25, 0.9,  -0.25, 0.9,  0.25,  0.25,  0.25,
                  0.25,  0.9,  -0.25, 0.9,  -0.25, 0.25,  -0.9, 0.25,  -0.9, -0.25, -0.25, -0.25});
        } else if (name == "close") {
            cairo_rotate(c, kPi / 4);
            Shape("plus");
        } else if (name == "check") {
            Poly({-0.95, 0.0, -0.6, -0.35, -0.25, 0.0, 0.6, -0.85, 0.95, -0.5, -0.25, 0.7});
        } else if (name == "back") {
            Poly({0.35, -0.9, 0.75, -0.5, 0.25, 0, 0.75, 0.5, 0.35, 0.9, -0.5, 0});
        } else if (name == "play") {
            Poly({-0.6, -0.85, 0.85, 0, -0.6, 0.85});
        } else if (name == "coin") {
            cairo_arc(c, 0, 0, 0.95, 0, 2 * kPi);
        } else if (name == "gear") {
            for (int i = 0; i < 16; ++i) {
                double a0 = i * kPi / 8, r = (i % 2) ? 0.72 : 0.98;
                double a1 = a0 + kPi / 8;
                if (i == 0) cairo_move_to(c, r * std::cos(a0), r * std::sin(a0));
                cairo_arc(c, 0, 0, r, a0, a1);
            }
            cairo_close_path(c);
            cairo_new_sub_path(c);
            cairo_arc_negative(c, 0, 0, 0.35, 2 * kPi, 0);
        } else if (name == "hammer") {
            Poly({-0.9, -0.75, 0.5, -0.75, 0.5, -0.15, -0.9, -0.15});
            cairo_new_sub_path(c);
            Poly({-0.3, -0.15, 0.0, -0.15, 0.0, 0.95, -0.3, 0.95});
        } else if (name == "shuffle") {
            Poly({-0.95, 0.45, -0.4, 0.45, 0.25,  -0.35, 0.45,  -0.35, 0.45, -0.7,  0.95,
                  -0.2,  0.45, 0.3,  0.45, -0.05, 0.38,  -0.05, -0.25, 0.75, -0.95, 0.75});
            cairo_new_sub_path(c);
            Poly({-0.95, -0.45, -0.25, -0.45, 0.05, -0.1, -0.15, 0.15, -0.4, -0.15, -0.95, -0.15});
            cairo_new_sub_path(c);
            Poly({0.2, 0.2, 0.45, 0.45, 0.45, 0.25, 0.95, 0.6, 0.45, 0.95, 0.45, 0.75, 0.05, 0.75, -0.05,
                  0.4});
        } else if (name == "brush") {
            Poly({0.55, -0.95, 0.95, -0.55, 0.05, 0.35, -0.35, -0.05});
            cairo_new_sub_path(c);
            cairo_move_to(c, -0.45, 0.05);
            cairo_curve_to(c, -0.05, 0.35, 0.05, 0.45, -0.2, 0.7);
            cairo_curve_to(c, -0.45, 0.95, -0.85, 0.95, -0.95, 0.95);
            cairo_curve_to(c, -0.8, 0.7, -0.85, 0.3, -0.45, 0.05);
            cairo_close_path(c);
        } else if (name == "gift") {
            Poly({-0.85, -0.3, 0.85, -0.3, 0.85, 0.05, -0.85, 0.05});
            cairo_new_sub_path(c);
            Poly({-0.72, 0.12, 0.72, 0.12, 0.72, 0.95, -0.72, 0.95});
            cairo_new_sub_path(c);
            cairo_arc(c, -0.3, -0.55, 0.25, 0, 2 * kPi);
            cairo_new_sub_path(c);
            cairo_arc(c, 0.3, -0.55, 0.25, 0, 2 * kPi);
        } else if (name == "calendar") {
            Poly({-0.85, -0.65, 0.85, -0.65, 0.85, 0.9, -0.85, 0.9});
            cairo_new_sub_path(c);
            Poly({-0.55, -0.95, -0.35, -0.95, -0.35, -0.45, -0.55, -0.45});
            cairo_new_sub_path(c);
            Poly({0.35, -0.95, 0.55, -0.95, 0.55, -0.45, 0.35, -0.45});
        } else if (name == "trophy") {
            cairo_move_to(c, -0.6, -0.85);
            cairo_line_to(c, 0.6, -0.85);
            cairo_curve_to(c, 0.6, 0.0, 0.3, 0.25, 0.12, 0.3);
            cairo_line_to(c, 0.12, 0.6);
            cairo_line_to(c, 0.45, 0.6);
            cairo_line_to(c, 0.45, 0.9);
            cairo_line_to(c, -0.45, 0.9);
            cairo_line_to(c, -0.45, 0.6);
            cairo_line_to(c, -0.12, 0.6);
            cairo_line_to(c, -0.12, 0.3);
            cairo_curve_to(c, -0.3, 0.25, -0.6, 0.0, -0.6, -0.85);
            cairo_close_path(c);
        } else if (name == "list") {
            for (int i = 0; i < 3; ++i) {
                double y = -0.7 + i * 0.6;
                cairo_new_sub_path(c);
                cairo_arc(c, -0.75, y, 0.14, 0, 2 * kPi);
                cairo_new_sub_path(c);
                Poly({-0.45, y - 0.13, 0.9, y - 0.13, 0.9, y + 0.13, -0.45, y + 0.13});
            }
        } else if (name == "bars") {
            Poly({-0.9, 0.1, -0.35, 0.1, -0.35, 0.9, -0.9, 0.9});
            cairo_new_sub_path(c);
            Poly({-0.27, -0.8, 0.27, -0.8, 0.27, 0.9, -0.27, 0.9});
            cairo_new_sub_path(c);
            Poly({0.35, -0.3, 0.9, -0.3, 0.9, 0.9, 0.35, 0.9});
        } else if (name == "bag") {
            cairo_move_to(c, -0.8, -0.35);
            cairo_line_to(c, 0.8, -0.35);
            cairo_line_to(c, 0.9, 0.9);
            cairo_line_to(c, -0.9, 0.9);
            cairo_close_path(c);
            cairo_new_sub_path(c);
            cairo_arc(c, 0, -0.35, 0.42, kPi, 2 * kPi);
            cairo_arc_negative(c, 0, -0.35, 0.26, 2 * kPi, kPi);
            cairo_close_path(c);
        } else if (name == "note") {
            cairo_arc(c, -0.35, 0.6, 0.32, 0, 2 * kPi);
            cairo_new_sub_path(c);
            Poly({-0.1, 0.6, -0.1, -0.9, 0.75, -0.6, 0.75, -0.3, 0.12, -0.5, 0.12, 0.6});
        } else if (name == "lock") {
            Poly({-0.75, -0.1, 0.75, -0.1, 0.75, 0.95, -0.75, 0.95});
            cairo_new_sub_path(c);
            cairo_arc(c, 0, -0.35, 0.5, kPi, 2 * kPi);
            cairo_line_to(c, 0.5, -0.1);
            cairo_line_to(c, 0.3, -0.1);
            cairo_arc_negative(c, 0, -0.35, 0.3, 2 * kPi, kPi);
            cairo_line_to(c, -0.5, -0.1);
            cairo_close_path(c);
        } else if (name == "sword") {
            Poly({0.95, -0.95, 0.85, -0.45, -0.35, 0.55, -0.55, 0.35, 0.45, -0.85});
            cairo_new_sub_path(c);
            Poly({-0.75, 0.2, -0.2, 0.75, -0.32, 0.87, -0.87, 0.32});
            cairo_new_sub_path(c);
            Poly({-0.55, 0.6, -0.4, 0.75, -0.8, 1.0, -0.95, 0.85});
        } else if (name == "box") {
            Poly({-0.9, -0.35, 0.9, -0.35, 0.8, 0.9, -0.8, 0.9});
            cairo_new_sub_path(c);
            Poly({-0.95, -0.75, 0.95, -0.75, 0.95, -0.4, -0.95, -0.4});
        } else {
            return false;
        }
        return true;
    }

    cairo_t* _cr;
    double _w, _h;
};

std::string DefaultArtDir() {
    if (const char* c = std::getenv("MT_CONTENT_DIR"); c && *c) return std::string(c) + "/Art";
    if (const char* s = std::getenv("MT_SOURCE_DIR"); s && *s) return std::string(s) + "/content/Art";
#ifdef MT_DEFAULT_CONTENT_DIR
    return std::string(MT_DEFAULT_CONTENT_DIR) + "/Art";
#else
    return "content/Art";
#endif
}

std::string ToLower(std::string_view s) {
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return r;
}

}  // namespace

SpriteLibrary& SpriteLibrary::Instance() {
    static SpriteLibrary lib;
    return lib;
}

void SpriteLibrary::SetArtDir(std::string dir) {
    _artDir = std::move(dir);
    Clear();
}

const std::string& SpriteLibrary::ArtDir() {
    if (!_artDir) _artDir = DefaultArtDir();
    return *_artDir;
}

void SpriteLibrary::Clear() {
    _atlases.clear();
    _missing.clear();
}

size_t SpriteLibrary::TextureBytes() const {
    size_t n = 0;
    for (const auto& [_, a] : _atlases)
        for (const auto& [__, s] : a.Sprites)
            if (s && s->Tex) n += s->Tex->Bytes();
    return n;
}

SpritePtr SpriteLibrary::Placeholder(int size) {
    size = std::clamp(size, 8, 512);
    auto tex = std::make_shared<Texture>(size, size);
    int cell = std::max(4, size / 8);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            bool on = ((x / cell) + (y / cell)) % 2 == 0;
            bool border = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
            tex->Pixels[static_cast<size_t>(y) * size + x] =
                border ? 0xFFFFFFFFu : (on ? 0xFFFF00FFu : 0xFF101010u);
        }
    auto s = Sprite::FromTexture("Placeholder", tex);
    s->IsPlaceholder = true;
    return s;
}

SpritePtr SpriteLibrary::Rasterize(const json& desc, const std::string& name, std::string* error) {
    std::string err;
    auto size = desc.find("size");
    if (size == desc.end() || !size->is_array() || size->size() != 2 || !(*size)[0].is_number() ||
        !(*size)[1].is_number()) {
        if (error) *error = "sprite '" + name + "' needs size [w, h]";
        return nullptr;
    }
    double fw = (*size)[0].get<double>(), fh = (*size)[1].get<double>();
    if (!(fw >= 1 && fh >= 1 && fw <= 4096 && fh <= 4096)) {
        if (error) *error = "sprite '" + name + "' has a bad size";
        return nullptr;
    }
    int w = static_cast<int>(fw), h = static_cast<int>(fh);
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surf);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    Painter painter(cr, w, h);
    bool ok = true;
    auto layers = desc.find("layers");
    if (layers == desc.end() || !layers->is_array()) {
        ok = false;
        err = "no layers";
    } else {
        for (const auto& l : *layers) ok = painter.Layer(l, err) && ok;
    }
    cairo_destroy(cr);
    if (!ok) {
        cairo_surface_destroy(surf);
        if (error) *error = "sprite '" + name + "': " + err;
        return nullptr;
    }
    auto tex = std::make_shared<Texture>(w, h);
    CopySurfaceToTexture(surf, *tex);
    cairo_surface_destroy(surf);
    tex->Opaque =
        std::all_of(tex->Pixels.begin(), tex->Pixels.end(), [](uint32_t p) { return (p >> 24) == 255; });

    auto s = Sprite::FromTexture(name, tex, static_cast<float>(Num(desc, "ppu", 100)));
    double v[4];
    if (desc.contains("pivot") && Numbers(desc["pivot"], 2, v)) {
        s->PivotX = static_cast<float>(v[0]);
        s->PivotY = static_cast<float>(v[1]);
    }
    if (desc.contains("border") && Numbers(desc["border"], 4, v)) {
        // Borders larger than the sprite would turn the slices inside out.
        auto clampTo = [](double b, float extent) {
            return static_cast<float>(std::clamp(b, 0.0, static_cast<double>(extent) / 2));
        };
        s->Border = {clampTo(v[0], s->W), clampTo(v[1], s->H), clampTo(v[2], s->W), clampTo(v[3], s->H)};
    }
    return s;
}

SpriteLibrary::Atlas* SpriteLibrary::LoadAtlas(std::string_view atlasName) {
    std::string key = ToLower(atlasName);
    auto it = _atlases.find(key);
    if (it != _atlases.end()) return it->second.Valid ? &it->second : nullptr;
    Atlas& atlas = _atlases[key];
    atlas.Loaded = true;
    // Names are matched without regard to case, as every asset path is.
    std::filesystem::path found;
    std::error_code ec;
    std::filesystem::path dir = ArtDir();
    if (std::filesystem::is_directory(dir, ec)) {
        for (auto walk = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && walk != std::filesystem::recursive_directory_iterator(); walk.increment(ec)) {
            if (!walk->is_regular_file() || walk->path().extension() != ".json") continue;
            std::string rel =
                std::filesystem::relative(walk->path(), dir, ec).replace_extension().generic_string();
            if (ToLower(rel) == key) {
                found = walk->path();
                break;
            }
        }
    }
    if (found.empty()) return nullptr;
    atlas.Exists = true;
    std::ifstream in(found, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    json doc = json::parse(ss.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_object()) {
        RenderLogError("art atlas " + found.generic_string() + " is not a valid description");
        return nullptr;
    }
    atlas.Valid = true;
    atlas.Templates = Member(doc, "templates", json::object());
    atlas.Palettes = Member(doc, "palettes", json::object());
    for (auto& [name, desc] : doc["sprites"].items()) {
        atlas.Order.push_back(name);
        atlas.Descs[name] = desc;
    }
    return &atlas;
}

SpritePtr SpriteLibrary::Lookup(std::string_view key, bool logMissing) {
    size_t slash = key.rfind('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == key.size()) {
        if (logMissing) RenderLogError("sprite key '" + std::string(key) + "' is not <atlas>/<name>");
        return nullptr;
    }
    Atlas* atlas = LoadAtlas(key.substr(0, slash));
    std::string name(key.substr(slash + 1));
    if (!atlas) {
        // A damaged atlas file was already reported when it was read.
        auto known = _atlases.find(ToLower(key.substr(0, slash)));
        bool damaged = known != _atlases.end() && known->second.Exists;
        if (logMissing && !damaged) RenderLogError("no art atlas for sprite '" + std::string(key) + "'");
        return nullptr;
    }
    if (auto s = atlas->Sprites.find(name); s != atlas->Sprites.end()) return s->second;
    auto d = atlas->Descs.find(name);
    if (d == atlas->Descs.end()) {
        for (auto& [n, desc] : atlas->Descs)
            if (ToLower(n) == ToLower(name)) {
                d = atlas->Descs.find(n);
                break;
            }
    }
    if (d == atlas->Descs.end()) {
        if (logMissing) RenderLogError("no sprite '" + std::string(key) + "'");
        return nullptr;
    }
    json desc = d->second;
    if (desc.contains("template")) {
        std::string tname = Str(desc, "template", "");
        auto t = atlas->Templates.is_object() ? atlas->Templates.find(tname) : atlas->Templates.end();
        if (t == atlas->Templates.end() || !t->is_object() || !desc.is_object()) {
            RenderLogError("sprite '" + std::string(key) + "' names a missing template '" + tname + "'");
            auto ph = Placeholder();
            atlas->Sprites[name] = ph;
            return ph;
        }
        // Variables: the named palette entry first, then the sprite's own.
        json vars = json::object();
        if (auto pal = desc.find("palette"); pal != desc.end() && pal->is_string()) {
            auto entry = atlas->Palettes.is_object() ? atlas->Palettes.find(pal->get<std::string>())
                                                     : atlas->Palettes.end();
            if (entry != atlas->Palettes.end() && entry->is_object()) vars = *entry;
        }
        if (auto own = desc.find("vars"); own != desc.end() && own->is_object())
            for (auto& [k, v] : own->items()) vars[k] = v;
        json merged = *t;
        for (auto& [k, v] : desc.items()) {
            if (k == "template" || k == "vars" || k == "palette") continue;
            if (k == "layers" && v.is_array() && merged.contains("layers") && merged["layers"].is_array()) {
                for (const auto& extra : v) merged["layers"].push_back(extra);
            } else {
                merged[k] = v;
            }
        }
        Substitute(merged, vars);
        desc = std::move(merged);
    }
    std::string err;
    SpritePtr s = Rasterize(desc, std::string(key), &err);
    if (!s) {
        RenderLogError("cannot draw " + err);
        s = Placeholder();
    }
    atlas->Sprites[name] = s;
    return s;
}

SpritePtr SpriteLibrary::Get(std::string_view key) {
    std::string lower = ToLower(key);
    if (auto m = _missing.find(lower); m != _missing.end()) return m->second;
    SpritePtr s = Lookup(key, true);
    if (s) return s;
    // Remember the stand-in so a missing sprite costs one error line, not one per frame.
    auto ph = Placeholder();
    _missing[lower] = ph;
    return ph;
}

SpritePtr SpriteLibrary::Find(std::string_view key) {
    SpritePtr s = Lookup(key, false);
    return (s && !s->IsPlaceholder) ? s : nullptr;
}

bool SpriteLibrary::HasAtlas(std::string_view atlas) { return LoadAtlas(atlas) != nullptr; }

std::vector<std::string> SpriteLibrary::SpriteNames(std::string_view atlas) {
    Atlas* a = LoadAtlas(atlas);
    return a ? a->Order : std::vector<std::string>{};
}

std::vector<std::string> SpriteLibrary::AtlasNames() {
    std::vector<std::string> out;
    std::error_code ec;
    std::filesystem::path dir = ArtDir();
    for (auto walk = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && walk != std::filesystem::recursive_directory_iterator(); walk.increment(ec)) {
        if (walk->is_regular_file() && walk->path().extension() == ".json")
            out.push_back(
                std::filesystem::relative(walk->path(), dir, ec).replace_extension().generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
