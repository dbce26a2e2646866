#pragma once
// Small helpers around the tables: prop icon paths and server item lists as PropItems.

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "game/cfg/prop_item.h"

namespace game {

class CfgUtils {
public:
    // "DynIcon/<propId>": the asset path of a prop's icon.
    static std::string GetPropDynIconAddr(int propId);

    // Reads a number written as text in a table (pool elements, next forms, global values).
    // Spaces around it and a leading '+' are allowed; anything else in the text, or a value
    // out of the type's range, is false and leaves value alone, never a partial number.
    template <class T>
    static bool ParseNumber(std::string_view text, T& value) {
        const char* first = text.data();
        const char* last = first + text.size();
        while (first < last && *first == ' ') ++first;
        while (last > first && last[-1] == ' ') --last;
        if (first < last && *first == '+') ++first;
        T parsed{};
        auto [ptr, ec] = std::from_chars(first, last, parsed);
        if (ec != std::errc() || ptr != last || first == last) return false;
        value = parsed;
        return true;
    }

    // The server's (prop_id, prop_num) records as PropItems, same order; none for a
    // missing list. Written against any record with those two fields, so the table layer
    // needs no part of the wire protocol.
    template <class SvrItem>
    static std::optional<std::vector<PropItem>> ConvertPlayerSourceToPropItemList(
        const std::optional<std::vector<SvrItem>>& svrList) {
        if (!svrList.has_value()) return std::nullopt;
        std::vector<PropItem> items;
        items.reserve(svrList->size());
        for (const auto& source : *svrList) items.push_back(PropItem{source.prop_id, source.prop_num});
        return items;
    }

    // Upgrade costs; the same conversion as above.
    template <class SvrItem>
    static std::optional<std::vector<PropItem>> ConvertUpNeedToPropItemList(
        const std::optional<std::vector<SvrItem>>& svrList) {
        return ConvertPlayerSourceToPropItemList(svrList);
    }
};

}  // namespace game
