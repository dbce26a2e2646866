#pragma once
// What a player owns, read and changed the way every rule does: counts never fall below 0,
// the bag stays sorted by prop id, and an answer lists the whole bag as absolute counts.

#include <cstdint>

#include "protocol/net_rsp.h"
#include "server/game_tables.h"
#include "server/player_state.h"

namespace server {

class PlayerBag {
public:
    explicit PlayerBag(PlayerState& state) : _state(state) {}

    int64_t Owned(int prop) const { return Owned(_state, prop); }
    static int64_t Owned(const PlayerState& state, int prop);
    // Adds n (or takes it when negative); a count stops at 0.
    void Add(int prop, int64_t n);
    void Grant(const ItemList& items, int multiple = 1);
    void Take(const ItemList& items);
    // Whether the bag holds every item of the list (repeated props counted together).
    bool Covers(const ItemList& cost) const;
    // The whole bag for an answer, counts cut to what the wire's int holds.
    protocol::PlayerSourceList List() const;

private:
    PlayerState& _state;
};

// Adds the items of one list to another, summing repeated props.
void MergeItems(ItemList& into, const ItemList& items);

}  // namespace server
