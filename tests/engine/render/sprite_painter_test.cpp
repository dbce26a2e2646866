/*
 * Rasterizes JSON sprite descriptions and checks that a known layer leaves visible ink while an
 * unknown layer type or shape fails with an error that names it. Six layers are written out and
 * one more is added for each name the glyph table reports, so a new glyph is covered without a
 * change here. Each layer is drawn alone on a 32 by 32 sprite, so one that paints nothing cannot
 * hide behind another.
 */
#include "engine/render/sprite_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/render/glyph_outlines.h"

namespace engine {
namespace {

// A null sprite gives false rather than a crash. Alpha is the top byte, and values up to 16 count
// as empty.
bool Ink(const SpritePtr& s) {
    return s && std::any_of(s->Tex->Pixels.begin(), s->Tex->Pixels.end(),
                            [](uint32_t p) { return (p >> 24) > 16; });
}

// Every kind of layer and every named glyph puts paint on the sprite; an unknown one is a fault
// that names it.
TEST(SpritePainter, EveryLayerKindAndGlyphDraws) {
    std::vector<nlohmann::json> layers = {
        {{"type", "rect"}, {"radius", 4}, {"fill", "#FF0000"}},
        {{"type", "circle"}, {"rx", 10}, {"ry", 6}, {"stroke", "#00FF00"}},
        {{"type", "crescent"}, {"fill", "#FFFFFF"}},
        {{"type", "path"}, {"points", {{2, 2}, {30, 4}, {16, 30}}}, {"fill", "#0000FF"}},
        {{"type", "shadow"}, {"x", 8}, {"y", 8}, {"w", 16}, {"h", 16}, {"blur", 4}},
        {{"type", "glow"}, {"color", "#FFFF00"}},
    };
    for (std::string_view glyph : GlyphOutlines::Names())
        layers.push_back(
            {{"type", "shape"}, {"shape", std::string(glyph)}, {"fill", "#FFFFFF"}, {"opacity", 0.8}});
    // Without this floor a glyph list that came back empty would let the loop below pass having
    // tried only six layers.
    EXPECT_GE(layers.size(), 6u + 28u);
    for (const auto& layer : layers) {
        std::string error;
        SpritePtr s = SpritePainter::Rasterize({{"size", {32, 32}}, {"layers", {layer}}}, "Test", &error);
        EXPECT_TRUE(Ink(s)) << layer.dump() << ": " << error;
    }
    for (const auto& [layer, named] :
         {std::pair{nlohmann::json{{"type", "shape"}, {"shape", "spiral"}, {"fill", "#FFFFFF"}}, "spiral"},
          std::pair{nlohmann::json{{"type", "hexagon"}}, "hexagon"}}) {
        std::string error;
        EXPECT_FALSE(SpritePainter::Rasterize({{"size", {32, 32}}, {"layers", {layer}}}, "Test", &error));
        EXPECT_NE(error.find(named), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace engine
