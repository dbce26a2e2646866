#pragma once
// The login tokens this server found valid, by their hash, so a request does not look its token
// up in the database again. Only for a database whose tokens no other server changes: a token
// is dropped here whenever its player's tokens may have been cut (a new login keeps only the
// newest few), and an entry never outlives the token's own expiry. A token not here is looked
// up in the database as before.

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace server {

class TokenCache {
public:
    // Tokens kept at once; past this the oldest kept is dropped first.
    static constexpr size_t kMaxTokens = 1 << 16;

    // The token's player while the token is valid at `now`.
    std::optional<int64_t> Find(const std::string& tokenHash, int64_t now) const;

    // Players whose cuts are told apart: a cut keeps back only reads of the players sharing its
    // player's slot, so one login does not send every other player's reads to the database.
    static constexpr size_t kCutSlots = 4096;

    // Taken before the database is read, and handed back to Remember: a cut of the read token's
    // player (or of one sharing its slot) in between keeps what was read from being remembered.
    uint64_t Generation() const;
    void Remember(const std::string& tokenHash, int64_t playerId, int64_t expiresAt, uint64_t generation);

    // The player's tokens may have changed: none of them is answered from here any more.
    void Forget(int64_t playerId);

private:
    struct Entry {
        int64_t PlayerId = 0;
        int64_t ExpiresAt = 0;
    };
    void Drop(const std::string& tokenHash);
    static size_t SlotOf(int64_t playerId);

    mutable std::mutex _mutex;
    std::unordered_map<std::string, Entry> _tokens;
    std::unordered_multimap<int64_t, std::string> _byPlayer;
    std::deque<std::string> _order;                // oldest first; may name tokens already dropped
    uint64_t _cuts = 0;                            // cuts so far, of every player
    std::array<uint64_t, kCutSlots> _lastCutOf{};  // by slot: the count just after its last cut
};

}  // namespace server
