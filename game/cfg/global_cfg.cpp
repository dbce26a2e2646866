/*
 * Reads numbers out of text cells. Both getters find their row through the key index, so they
 * return 0 until DoMapEntry has built it.
 */
#include "game/cfg/global_cfg.h"

#include <algorithm>

#include "protocol/tables/item_text.h"

namespace game {

namespace {

// A value that is not a number reads as 0.
template <class T>
T ParseNumber(const std::string& text) {
    T value{};
    protocol::ItemText::ParseNumber(text, value, protocol::TextForm::Loose);
    return value;
}

}  // namespace

float GlobalCfg::GetTenThousandthValue(const std::string& name) const {
    const GlobalCfgEntry* row = GetEntryByKey(name);
    if (row == nullptr || row->Value.empty()) return 0.0f;
    // A cell of 2000 gives 0.2.
    return ParseNumber<float>(row->Value[0]) / 10000.0f;
}

int GlobalCfg::GetClampedIntValue(const std::string& name, int index) const {
    const GlobalCfgEntry* row = GetEntryByKey(name);
    if (row == nullptr || row->Value.empty()) return 0;
    const int last = static_cast<int>(row->Value.size()) - 1;
    // With three values, index 5 reads the third and -1 the first. The empty check above keeps
    // last from being -1, an upper bound below the lower one that std::clamp does not allow.
    return ParseNumber<int>(row->Value[static_cast<size_t>(std::clamp(index, 0, last))]);
}

}  // namespace game
