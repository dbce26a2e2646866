#include "game/cfg/global_cfg.h"

#include <algorithm>
#include <charconv>

namespace game {

namespace {

// The whole text must be the number; anything else reads as 0, never as a partial value.
template <class T>
T ParseNumber(const std::string& text) {
    T value{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first < last && *first == ' ') ++first;
    while (last > first && last[-1] == ' ') --last;
    if (first < last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last) return T{};
    return value;
}

}  // namespace

float GlobalCfg::GetTenThousandthValue(const std::string& name) const {
    const GlobalCfgEntry* row = GetEntryByKey(name);
    if (row == nullptr || row->Value.empty()) return 0.0f;
    return ParseNumber<float>(row->Value[0]) / 10000.0f;
}

int GlobalCfg::GetClampedIntValue(const std::string& name, int index) const {
    const GlobalCfgEntry* row = GetEntryByKey(name);
    if (row == nullptr || row->Value.empty()) return 0;
    const int last = static_cast<int>(row->Value.size()) - 1;
    return ParseNumber<int>(row->Value[static_cast<size_t>(std::clamp(index, 0, last))]);
}

}  // namespace game
