#include "server/player_state_memo.h"

namespace server {

bool PlayerStateMemo::Find(int64_t playerId, const std::string& text, PlayerState& out) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _entries.find(playerId);
    if (it == _entries.end() || it->second.Text != text) return false;
    out = it->second.State;
    return true;
}

void PlayerStateMemo::Keep(int64_t playerId, const std::string& text, const PlayerState& state) {
    if (_capacity == 0) return;
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _entries.find(playerId);
    if (it == _entries.end()) {
        if (_entries.size() >= _capacity) _entries.erase(_entries.begin());
        it = _entries.emplace(playerId, Entry{}).first;
    }
    it->second.Text = text;
    it->second.State = state;
}

PlayerStateMemo& PlayerStateMemo::Shared() {
    static PlayerStateMemo memo;
    return memo;
}

}  // namespace server
