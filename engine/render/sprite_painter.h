#pragma once
// Draws one sprite description with Cairo: its layers of shapes, gradients and glyphs, in
// order, into a texture. The kinds of layer are a table, one painting member each.

#include <cairo.h>

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/render/texture.h"

namespace engine {

class SpritePainter {
public:
    // Draws a whole description ({"size": [w, h], "layers": [...], ...}); nullptr and an error
    // text when it cannot be drawn.
    static SpritePtr Rasterize(const nlohmann::json& desc, const std::string& name, std::string* error);

    SpritePainter(cairo_t* cr, double w, double h) : _cr(cr), _w(w), _h(h) {}
    // Paints one layer; false, and the first fault in err, when it cannot.
    bool Layer(const nlohmann::json& l, std::string& err);

private:
    struct Rgba {
        double R = 1, G = 1, B = 1, A = 1;
    };
    using PaintLayer = bool (SpritePainter::*)(const nlohmann::json&, std::string&);
    struct LayerKind {
        std::string_view Type;
        PaintLayer Paint;
    };
    static const LayerKind kLayerKinds[];

    bool RectLayer(const nlohmann::json& l, std::string& err);
    bool CircleLayer(const nlohmann::json& l, std::string& err);
    bool ShapeLayer(const nlohmann::json& l, std::string& err);
    bool CrescentLayer(const nlohmann::json& l, std::string& err);
    bool PathLayer(const nlohmann::json& l, std::string& err);
    bool ShadowLayer(const nlohmann::json& l, std::string& err);
    bool GlowLayer(const nlohmann::json& l, std::string& err);

    static bool Fail(std::string& err, const std::string& what);
    static bool ParseHexColor(const std::string& s, Rgba& out);
    void RoundedRect(double x, double y, double w, double h, double r);
    bool Color(const nlohmann::json& j, Rgba& c, std::string& err);
    // A colour, or a linear or radial gradient: {"linear":[x0,y0,x1,y1],"stops":[[0,"#..."],...]}.
    cairo_pattern_t* Paint(const nlohmann::json& j, std::string& err);
    bool FillStroke(const nlohmann::json& l, std::string& err);
    // "points": [[x,y],...] joined by lines (closed unless "open").
    bool Path(const nlohmann::json& l, std::string& err);

    cairo_t* _cr;
    double _w, _h;
};

}  // namespace engine
