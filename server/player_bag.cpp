/*
 * Reads and changes the item counts in a player's state. Grant and Take both go through Add, which
 * alone enforces the floor of 0 and the order by prop id.
 */
#include "server/player_bag.h"

#include <algorithm>
#include <map>

#include "server/wire_int.h"

namespace server {

int64_t PlayerBag::Owned(const PlayerState& state, int prop) {
    for (const auto& i : state.bag) {
        if (i.prop_id == prop) return i.count;
    }
    return 0;
}

void PlayerBag::Add(int prop, int64_t n) {
    for (auto& i : _state.bag) {
        if (i.prop_id == prop) {
            i.count = std::max<int64_t>(0, i.count + n);
            return;
        }
    }
    // Taking a prop that is not in the bag still adds an entry for it, with count 0.
    _state.bag.push_back({prop, std::max<int64_t>(0, n)});
    std::sort(_state.bag.begin(), _state.bag.end(),
              [](const StateItem& a, const StateItem& b) { return a.prop_id < b.prop_id; });
}

void PlayerBag::Grant(const ItemList& items, int multiple) {
    // Widened before multiplying, so the product is not limited to an int.
    for (const auto& i : items) Add(i.prop_id, static_cast<int64_t>(i.prop_num) * multiple);
}

void PlayerBag::Take(const ItemList& items) {
    // A shortage is not reported, as Add just stops at 0; ask Covers first when the whole price
    // must be paid.
    for (const auto& i : items) Add(i.prop_id, -static_cast<int64_t>(i.prop_num));
}

bool PlayerBag::Covers(const ItemList& cost) const {
    std::map<int, int64_t> need;
    // Summed per prop first: two entries of 3 need 6, which a bag holding 5 fails although it
    // covers each entry alone.
    for (const auto& i : cost) need[i.prop_id] += i.prop_num;
    for (const auto& [prop, n] : need) {
        if (Owned(prop) < n) return false;
    }
    return true;
}

protocol::PlayerSourceList PlayerBag::List() const {
    protocol::PlayerSourceList out;
    out.reserve(_state.bag.size());
    for (const auto& i : _state.bag) out.push_back({i.prop_id, WireInt(i.count)});
    return out;
}

void MergeItems(ItemList& into, const ItemList& items) {
    for (const auto& i : items) {
        auto it =
            std::find_if(into.begin(), into.end(), [&](const auto& e) { return e.prop_id == i.prop_id; });
        if (it == into.end()) {
            into.push_back(i);
        } else {
            it->prop_num += i.prop_num;
        }
    }
}

}  // namespace server
