#pragma once
// The named glyphs an art description's "shape" layer draws (heart, drop, leaf, star, coin,
// gear, lock, ...): outlines in a box from -1 to 1, y down, traced as the current path.

#include <cairo.h>

#include <string_view>
#include <vector>

namespace engine {

class GlyphOutlines {
public:
    // Adds the named glyph's outline to the path; false (and nothing added) for an unknown name.
    static bool Trace(cairo_t* cr, std::string_view name);
    // Every glyph name, in the order of the table.
    static std::vector<std::string_view> Names();
};

}  // namespace engine
