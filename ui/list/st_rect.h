#pragma once
// An element's rectangle in list content coordinates: the origin at the content's top-left
// corner, y growing upwards, so rows lie at negative y.

#include "engine/core/math.h"

namespace ui {

struct stRect {
    int m_width = 0;
    int m_height = 0;
    int m_top = 0;
    int m_bottom = 0;
    int m_left = 0;
    int m_right = 0;
    engine::Vector2 m_center;
};

}  // namespace ui
