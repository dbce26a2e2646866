#pragma once
// Players' documents as parsed, each with the text it was parsed from or written as: a load
// whose row still holds that very text takes a copy instead of parsing it again. The text
// decides, so a change that was rolled back, or made by another server sharing the database,
// is never taken for what is stored. Bounded: past its size an entry makes room by dropping
// another.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/player_state.h"

namespace server {

class PlayerStateMemo {
public:
    // Players kept; a few kilobytes each.
    static constexpr size_t S_DefaultCapacity = 4096;

    explicit PlayerStateMemo(size_t capacity = S_DefaultCapacity) : _capacity(capacity) {}

    // The state for this player's text when it is the one kept.
    bool Find(int64_t playerId, const std::string& text, PlayerState& out) const;
    // text must be what state is written as (or was parsed from).
    void Keep(int64_t playerId, const std::string& text, const PlayerState& state);

    // The one the player records use.
    static PlayerStateMemo& Shared();

private:
    struct Entry {
        std::string Text;
        PlayerState State;
    };
    mutable std::mutex _mutex;
    std::unordered_map<int64_t, Entry> _entries;
    size_t _capacity;
};

}  // namespace server
