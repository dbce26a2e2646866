#pragma once
// The level-end reports of the logged-in player that the server has not answered yet, in
// sending order, each with the idempotency key it first went out under. They are kept in the
// player's snapshot folder (written whole and renamed into place), so a won level outlasts an
// outage and a restart of the game, and the server applies it once when it gets through.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json_record.h"
#include "protocol/lv_end_proto.h"

namespace game {

struct LvEndOutboxEntry {
    std::string Key;
    protocol::LvEndProto::LvEndReq Req;
    MT_RECORD(LvEndOutboxEntry, Key, Req);
};

struct LvEndOutboxStorage {
    static constexpr std::string_view S_TypeName = "LvEndOutboxStorage";
    std::vector<LvEndOutboxEntry> Entries;
    MT_RECORD(LvEndOutboxStorage, Entries);
};

class LvEndOutbox {
public:
    // The oldest report of the player logged in now; none when nothing is kept.
    const LvEndOutboxEntry* Front();
    int Count();
    // Kept on disk before it returns (in memory only while nobody is logged in).
    void Add(LvEndOutboxEntry entry);
    void Remove(const std::string& key);

private:
    // The reports of the current player, read again when the player changes.
    void Follow();
    void Save();

    static constexpr int kNobody = -1;
    bool _loaded = false;
    int _playerId = kNobody;
    std::vector<LvEndOutboxEntry> _entries;
};

}  // namespace game
