#pragma once
// A player's row and document, loaded once per request (and in a writing transaction locked
// with its row) and saved once. A failed load carries the answer that goes out in its place.

#include <cstdint>

#include "server/game_tables.h"
#include "server/player_state.h"
#include "server/player_state_start.h"
#include "server/rule_answer.h"
#include "server/storage.h"

namespace server {

class PlayerRecord {
public:
    // The document as the rules expect it: today's counters (a new UTC day starts them and the
    // task claims afresh), every metric counted, colours 1 to 5 present in order.
    static PlayerRecord Load(StorageTx& tx, int64_t playerId, int64_t now);
    // A new player's row with the start's document of the day, inserted as Load would hand it
    // out and Save would write it back, so the request that makes a player neither reads nor
    // writes it again. Not found when the storage failed or the account exists already.
    static PlayerRecord Create(StorageTx& tx, PlayerRow row, const PlayerStateStart& start, int64_t now);
    // What Load makes of a document on the day of `now`, as above.
    static void AsOf(PlayerState& s, int64_t now);

    explicit operator bool() const { return _found; }
    // Why the load failed: the storage (500, nothing changed) or an unknown player (403).
    RuleAnswer Failure() const;
    bool Save(StorageTx& tx);

    // Load() makes sure colours 1 to 5 are all there.
    StateColor& Color(int c);
    void Count(Metric m, int64_t n);

    PlayerRow Row;
    PlayerState State;

private:
    bool _found = false;
    bool _storageFailed = false;
};

}  // namespace server
