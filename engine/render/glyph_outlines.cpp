/*
 * Traces small named icons as cairo paths. A table pairs each name with a function that adds the
 * outline to the context's current path; Trace finds the entry and calls it, and filling, stroking
 * and scaling are left to the caller. Poly and Star build straight-edged parts, while curves and
 * arcs are added directly. Where parts of a glyph overlap or leave a hole, their direction
 * matters: cairo's default winding rule fills overlaps that run the same way and leaves a hole
 * where an inner part runs the opposite way.
 */
#include "engine/render/glyph_outlines.h"

#include <cmath>
#include <initializer_list>

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A closed polygon through x0, y0, x1, y1, ...
void Poly(cairo_t* c, std::initializer_list<double> xy) {
    const double* v = xy.begin();
    // Counts pairs, so a trailing odd value would be ignored. The list needs at least one pair,
    // because the first point is read unchecked.
    size_t n = xy.size() / 2;
    cairo_move_to(c, v[0], v[1]);
    for (size_t i = 1; i < n; ++i) cairo_line_to(c, v[i * 2], v[i * 2 + 1]);
    cairo_close_path(c);
}

// A star of the given points, its tips at the outer radius and its notches at the inner one.
void Star(cairo_t* c, int points, double outer, double inner) {
    for (int i = 0; i < points * 2; ++i) {
        // Starts at -90 degrees, which points up as y grows downwards, and takes two steps per
        // tip. With 5 points the step is 36 degrees: vertex 0 is the tip (0, -1), and vertex 1 is
        // a notch at -54 degrees, about (0.26, -0.36) for an inner radius of 0.45.
        double a = -kPi / 2 + i * kPi / points;
        double r = (i % 2) ? inner : outer;
        if (i == 0)
            cairo_move_to(c, r * std::cos(a), r * std::sin(a));
        else
            cairo_line_to(c, r * std::cos(a), r * std::sin(a));
    }
    cairo_close_path(c);
}

struct Glyph {
    std::string_view Name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*Trace)(cairo_t*);
};

const Glyph kGlyphs[] = {
    {"heart",
     [](cairo_t* c) {
         // Goes from the bottom point up the left side to the notch at (0, -0.52), then down the
         // right side with the same control points mirrored and in reverse order. Changing one
         // half means changing the other.
         cairo_move_to(c, 0, 0.9);
         cairo_curve_to(c, -0.2, 0.72, -1, 0.25, -1, -0.28);
         cairo_curve_to(c, -1, -0.78, -0.4, -1.0, 0, -0.52);
         cairo_curve_to(c, 0.4, -1.0, 1, -0.78, 1, -0.28);
         cairo_curve_to(c, 1, 0.25, 0.2, 0.72, 0, 0.9);
         cairo_close_path(c);
     }},
    {"drop",
     [](cairo_t* c) {
         cairo_move_to(c, 0, -1);
         cairo_curve_to(c, 0.25, -0.55, 0.75, -0.1, 0.75, 0.32);
         cairo_curve_to(c, 0.75, 0.75, 0.4, 1, 0, 1);
         cairo_curve_to(c, -0.4, 1, -0.75, 0.75, -0.75, 0.32);
         cairo_curve_to(c, -0.75, -0.1, -0.25, -0.55, 0, -1);
         cairo_close_path(c);
     }},
    {"leaf",
     [](cairo_t* c) {
         cairo_move_to(c, -0.85, 0.85);
         cairo_curve_to(c, -0.95, -0.15, -0.25, -0.9, 0.9, -0.9);
         cairo_curve_to(c, 0.9, 0.2, 0.2, 0.95, -0.85, 0.85);
         cairo_close_path(c);
     }},
    {"star", [](cairo_t* c) { Star(c, 5, 1.0, 0.45); }},
    {"sparkle", [](cairo_t* c) { Star(c, 4, 1.0, 0.25); }},
    {"arrowH",
     [](cairo_t* c) {
         Poly(c, {-1, 0, -0.45, -0.6, -0.45, -0.25, 0.45,  -0.25, 0.45,  -0.6,
                  1,  0, 0.45,  0.6,  0.45,  0.25,  -0.45, 0.25,  -0.45, 0.6});
     }},
    {"arrowV",
     [](cairo_t* c) {
         Poly(c, {0, -1, 0.6,  -0.45, 0.25,  -0.45, 0.25,  0.45,  0.6,  0.45,
                  0, 1,  -0.6, 0.45,  -0.25, 0.45,  -0.25, -0.45, -0.6, -0.45});
     }},
    {"cross",
     [](cairo_t* c) {
         // Four arrows joined in the middle: the tips lie at 1 on each axis, the heads spread 0.4
         // to either side and the shafts 0.18.
         Poly(c, {0,  -1, 0.4,  -0.6, 0.18,  -0.6,  0.18,  -0.18, 0.6,   -0.18, 0.6,  -0.4,
                  1,  0,  0.6,  0.4,  0.6,   0.18,  0.18,  0.18,  0.18,  0.6,   0.4,  0.6,
                  0,  1,  -0.4, 0.6,  -0.18, 0.6,   -0.18, 0.18,  -0.6,  0.18,  -0.6, 0.4,
                  -1, 0,  -0.6, -0.4, -0.6,  -0.18, -0.18, -0.18, -0.18, -0.6,  -0.4, -0.6});
     }},
    {"plus",
     [](cairo_t* c) {
         Poly(c, {-0.25, -0.9, 0.25,  -0.9, 0.25,  -0.25, 0.9,  -0.25, 0.9,  0.25,  0.25,  0.25,
                  0.25,  0.9,  -0.25, 0.9,  -0.25, 0.25,  -0.9, 0.25,  -0.9, -0.25, -0.25, -0.25});
     }},
    {"close",
     [](cairo_t* c) {
         // The rotation stays on the context afterwards. Cairo transforms points as they are
         // added, so the outline keeps its place even if the caller then restores its matrix. The
         // arm end at (0, -0.9) lands near (0.64, -0.64).
         cairo_rotate(c, kPi / 4);
         GlyphOutlines::Trace(c, "plus");
     }},
    {"check",
     [](cairo_t* c) {
         Poly(c, {-0.95, 0.0, -0.6, -0.35, -0.25, 0.0, 0.6, -0.85, 0.95, -0.5, -0.25, 0.7});
     }},
    {"back",
     [](cairo_t* c) {
         Poly(c, {0.35, -0.9, 0.75, -0.5, 0.25, 0, 0.75, 0.5, 0.35, 0.9, -0.5, 0});
     }},
    {"play",
     [](cairo_t* c) {
         Poly(c, {-0.6, -0.85, 0.85, 0, -0.6, 0.85});
     }},
    {"coin", [](cairo_t* c) { cairo_arc(c, 0, 0, 0.95, 0, 2 * kPi); }},
    {"gear",
     [](cairo_t* c) {
         // Sixteen arcs of 22.5 degrees alternate between radius 0.98 and 0.72, which makes 8
         // teeth. cairo_arc first draws a line from the current point to its own start, and those
         // lines form the flanks of the teeth.
         for (int i = 0; i < 16; ++i) {
             double a0 = i * kPi / 8, r = (i % 2) ? 0.72 : 0.98;
             double a1 = a0 + kPi / 8;
             if (i == 0) cairo_move_to(c, r * std::cos(a0), r * std::sin(a0));
             cairo_arc(c, 0, 0, r, a0, a1);
         }
         cairo_close_path(c);
         // Without a new sub-path, a line would join the rim to the hole. The hole runs backwards
         // so that the winding rule leaves it empty.
         cairo_new_sub_path(c);
         cairo_arc_negative(c, 0, 0, 0.35, 2 * kPi, 0);
     }},
    {"hammer",
     [](cairo_t* c) {
         Poly(c, {-0.9, -0.75, 0.5, -0.75, 0.5, -0.15, -0.9, -0.15});
         cairo_new_sub_path(c);
         Poly(c, {-0.3, -0.15, 0.0, -0.15, 0.0, 0.95, -0.3, 0.95});
     }},
    {"shuffle",
     [](cairo_t* c) {
         Poly(c, {-0.95, 0.45, -0.4, 0.45, 0.25,  -0.35, 0.45,  -0.35, 0.45, -0.7,  0.95,
                  -0.2,  0.45, 0.3,  0.45, -0.05, 0.38,  -0.05, -0.25, 0.75, -0.95, 0.75});
         cairo_new_sub_path(c);
         Poly(c, {-0.95, -0.45, -0.25, -0.45, 0.05, -0.1, -0.15, 0.15, -0.4, -0.15, -0.95, -0.15});
         cairo_new_sub_path(c);
         Poly(c,
              {0.2, 0.2, 0.45, 0.45, 0.45, 0.25, 0.95, 0.6, 0.45, 0.95, 0.45, 0.75, 0.05, 0.75, -0.05, 0.4});
     }},
    {"brush",
     [](cairo_t* c) {
         Poly(c, {0.55, -0.95, 0.95, -0.55, 0.05, 0.35, -0.35, -0.05});
         cairo_new_sub_path(c);
         cairo_move_to(c, -0.45, 0.05);
         cairo_curve_to(c, -0.05, 0.35, 0.05, 0.45, -0.2, 0.7);
         cairo_curve_to(c, -0.45, 0.95, -0.85, 0.95, -0.95, 0.95);
         cairo_curve_to(c, -0.8, 0.7, -0.85, 0.3, -0.45, 0.05);
         cairo_close_path(c);
     }},
    {"gift",
     [](cairo_t* c) {
         Poly(c, {-0.85, -0.3, 0.85, -0.3, 0.85, 0.05, -0.85, 0.05});
         cairo_new_sub_path(c);
         Poly(c, {-0.72, 0.12, 0.72, 0.12, 0.72, 0.95, -0.72, 0.95});
         cairo_new_sub_path(c);
         // The loops have radius 0.25 around y = -0.55, so they just touch the lid's top edge at
         // -0.3.
         cairo_arc(c, -0.3, -0.55, 0.25, 0, 2 * kPi);
         cairo_new_sub_path(c);
         cairo_arc(c, 0.3, -0.55, 0.25, 0, 2 * kPi);
     }},
    {"calendar",
     [](cairo_t* c) {
         Poly(c, {-0.85, -0.65, 0.85, -0.65, 0.85, 0.9, -0.85, 0.9});
         cairo_new_sub_path(c);
         // The two tabs reach over the sheet's top edge at -0.65. They run the same way round as
         // the sheet, so the winding rule keeps the overlap filled.
         Poly(c, {-0.55, -0.95, -0.35, -0.95, -0.35, -0.45, -0.55, -0.45});
         cairo_new_sub_path(c);
         Poly(c, {0.35, -0.95, 0.55, -0.95, 0.55, -0.45, 0.35, -0.45});
     }},
    {"trophy",
     [](cairo_t* c) {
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
     }},
    {"list",
     [](cairo_t* c) {
         for (int i = 0; i < 3; ++i) {
             // The rows are centred at -0.7, -0.1 and 0.5, each with a dot and a bar of nearly the
             // same height.
             double y = -0.7 + i * 0.6;
             cairo_new_sub_path(c);
             cairo_arc(c, -0.75, y, 0.14, 0, 2 * kPi);
             cairo_new_sub_path(c);
             Poly(c, {-0.45, y - 0.13, 0.9, y - 0.13, 0.9, y + 0.13, -0.45, y + 0.13});
         }
     }},
    {"bars",
     [](cairo_t* c) {
         Poly(c, {-0.9, 0.1, -0.35, 0.1, -0.35, 0.9, -0.9, 0.9});
         cairo_new_sub_path(c);
         Poly(c, {-0.27, -0.8, 0.27, -0.8, 0.27, 0.9, -0.27, 0.9});
         cairo_new_sub_path(c);
         Poly(c, {0.35, -0.3, 0.9, -0.3, 0.9, 0.9, 0.35, 0.9});
     }},
    {"bag",
     [](cairo_t* c) {
         cairo_move_to(c, -0.8, -0.35);
         cairo_line_to(c, 0.8, -0.35);
         cairo_line_to(c, 0.9, 0.9);
         cairo_line_to(c, -0.9, 0.9);
         cairo_close_path(c);
         cairo_new_sub_path(c);
         // The handle is half a ring: the outer arc passes over the top from left to right, the
         // inner one comes back, and the joining lines close it at a thickness of 0.42 - 0.26 =
         // 0.16.
         cairo_arc(c, 0, -0.35, 0.42, kPi, 2 * kPi);
         cairo_arc_negative(c, 0, -0.35, 0.26, 2 * kPi, kPi);
         cairo_close_path(c);
     }},
    {"note",
     [](cairo_t* c) {
         cairo_arc(c, -0.35, 0.6, 0.32, 0, 2 * kPi);
         cairo_new_sub_path(c);
         Poly(c, {-0.1, 0.6, -0.1, -0.9, 0.75, -0.6, 0.75, -0.3, 0.12, -0.5, 0.12, 0.6});
     }},
    {"lock",
     [](cairo_t* c) {
         Poly(c, {-0.75, -0.1, 0.75, -0.1, 0.75, 0.95, -0.75, 0.95});
         cairo_new_sub_path(c);
         cairo_arc(c, 0, -0.35, 0.5, kPi, 2 * kPi);
         cairo_line_to(c, 0.5, -0.1);
         cairo_line_to(c, 0.3, -0.1);
         cairo_arc_negative(c, 0, -0.35, 0.3, 2 * kPi, kPi);
         cairo_line_to(c, -0.5, -0.1);
         cairo_close_path(c);
     }},
    {"sword",
     [](cairo_t* c) {
         Poly(c, {0.95, -0.95, 0.85, -0.45, -0.35, 0.55, -0.55, 0.35, 0.45, -0.85});
         cairo_new_sub_path(c);
         Poly(c, {-0.75, 0.2, -0.2, 0.75, -0.32, 0.87, -0.87, 0.32});
         cairo_new_sub_path(c);
         Poly(c, {-0.55, 0.6, -0.4, 0.75, -0.8, 1.0, -0.95, 0.85});
     }},
    {"box",
     [](cairo_t* c) {
         Poly(c, {-0.9, -0.35, 0.9, -0.35, 0.8, 0.9, -0.8, 0.9});
         cairo_new_sub_path(c);
         // The lid ends at -0.4 and the body starts at -0.35, which leaves a thin gap between
         // them.
         Poly(c, {-0.95, -0.75, 0.95, -0.75, 0.95, -0.4, -0.95, -0.4});
     }},
};

}  // namespace

bool GlyphOutlines::Trace(cairo_t* cr, std::string_view name) {
    // The match is exact and case-sensitive. Some outlines, such as the coin, open with an arc and
    // no move, so a current point left on the path would be joined to them by a line.
    for (const Glyph& g : kGlyphs) {
        if (g.Name == name) {
            g.Trace(cr);
            return true;
        }
    }
    return false;
}

std::vector<std::string_view> GlyphOutlines::Names() {
    std::vector<std::string_view> names;
    // The views point at string literals, so they stay valid for the whole run.
    for (const Glyph& g : kGlyphs) names.push_back(g.Name);
    return names;
}

}  // namespace engine
