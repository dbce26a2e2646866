#include "server/cd_key_table.h"

#include "engine/core/file_io.h"
#include "engine/core/json_record.h"
#include "engine/core/md5.h"
#include "protocol/prop_id.h"

namespace server {

namespace {
std::string EntryName(size_t index, const std::string& code) {
    return "entry " + std::to_string(index + 1) + " (a code of " + std::to_string(code.size()) + " bytes)";
}

// What a player owns and spends: coins, hearts, the board's props and the colours' upgrade
// materials. The counters the game keeps as items (score multiplier, stars collected, total
// score, boxes opened) follow from play and are never handed out.
bool Grantable(int propId) {
    namespace PropId = protocol::PropId;
    switch (propId) {
        case PropId::Coins:
        case PropId::Hearts:
        case PropId::Switch:
        case PropId::Discolor:
        case PropId::Hammer:
            return true;
        default:
            return PropId::IsMaterial(propId) && propId <= PropId::MaterialOfColor(kColorCount);
    }
}
}  // namespace

bool CdKeyTable::Load(const std::string& path, const GameTables& tables, std::string& error) {
    _codes.clear();
    auto bytes = engine::ReadFileBytes(path);
    if (!bytes) {
        error = "cannot read the redeem code file " + path;
        return false;
    }
    auto doc = engine::json::Parse(*bytes);
    if (!doc || !doc->is_object()) {
        error = "the redeem code file " + path + " is not a JSON object of code -> item list";
        return false;
    }
    size_t index = 0;
    for (const auto& [code, items] : doc->items()) {
        const std::string where = "redeem code file " + path + ", " + EntryName(index++, code);
        if (code.empty() || code.size() > S_MaxCodeBytes) {
            error = where + ": a code has 1 to " + std::to_string(S_MaxCodeBytes) + " bytes";
            return false;
        }
        ItemList list;
        std::string why;
        if (!items.is_array() || items.empty() || !engine::json::FromJsonValueStrict(items, list, &why)) {
            error = where + ": not a non-empty list of {prop_id, prop_num}" +
                    (why.empty() ? "" : " (" + why + ")");
            return false;
        }
        for (const auto& item : list) {
            if (!tables.HasProp(item.prop_id)) {
                error = where + ": prop " + std::to_string(item.prop_id) + " is not in PropCfg";
                return false;
            }
            if (!Grantable(item.prop_id)) {
                error = where + ": prop " + std::to_string(item.prop_id) +
                        " is a count the game keeps, not an item a code may grant";
                return false;
            }
            if (item.prop_num <= 0) {
                error = where + ": prop " + std::to_string(item.prop_id) + " needs a count above 0";
                return false;
            }
        }
        _codes.emplace(code, std::move(list));
    }
    return true;
}

// The pointer leads into the map, so it is valid until the next Load clears the map or the table
// is destroyed.
const ItemList* CdKeyTable::Find(std::string_view code) const {
    if (code.empty() || code.size() > S_MaxCodeBytes) return nullptr;
    // The map's std::less<> compares a string_view directly, so no std::string is built for the
    // lookup.
    auto it = _codes.find(code);
    return it == _codes.end() ? nullptr : &it->second;
}

std::string CdKeyTable::Digest(std::string_view code) { return engine::Md5Hex(code); }

}  // namespace server
