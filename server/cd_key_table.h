#pragma once
// The redeem codes the operator hands out, read once at start from the file the settings name:
// a JSON object of code -> [{"prop_id": …, "prop_num": …}, …]. Codes are matched byte for byte
// as the JSON decode leaves them (no trimming, case counts). A code never goes to the log:
// entries are named by their place in the file, codes by their length.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "server/game_tables.h"

namespace server {

class CdKeyTable {
public:
    // Longer codes are refused unread; the file may hold none of them.
    static constexpr size_t S_MaxCodeBytes = 64;

    // Reads the file and checks every entry against the prop table; false with an error naming
    // the entry (its place and its code's length) that is wrong.
    bool Load(const std::string& path, const GameTables& tables, std::string& error);
    // The items a code grants; nullptr for an unknown, empty or over-long code.
    const ItemList* Find(std::string_view code) const;
    size_t Size() const { return _codes.size(); }
    // What a player's state keeps of a redeemed code: its digest, never the code.
    static std::string Digest(std::string_view code);

private:
    std::map<std::string, ItemList, std::less<>> _codes;
};

}  // namespace server
