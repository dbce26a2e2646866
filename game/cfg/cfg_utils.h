#pragma once
// Small helpers around the tables: prop icon paths and server item lists as PropItems.
// Numbers and pairs written as text are read by protocol/tables/item_text.h.

#include <optional>
#include <string>
#include <vector>

#include "game/cfg/prop_item.h"

namespace game {

class CfgUtils {
public:
    // "DynIcon/<propId>": the asset path of a prop's icon.
    static std::string GetPropDynIconAddr(int propId);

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
