#pragma once
// Preset names are matched without regard to letter case.

#include <string_view>

namespace ui {

bool NamesEqualIgnoreCase(std::string_view a, std::string_view b);

}  // namespace ui
