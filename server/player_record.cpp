#include "server/player_record.h"

#include <algorithm>

#include "protocol/net_code.h"
#include "server/player_state_memo.h"
#include "server/server_log.h"
#include "server/utc_calendar.h"

namespace server {

PlayerRecord PlayerRecord::Load(StorageTx& tx, int64_t playerId, int64_t now) {
    PlayerRecord r;
    auto row = tx.LoadPlayer(playerId);
    if (!row) {
        r._storageFailed = tx.Failed();
        return r;
    }
    r.Row = std::move(*row);
    PlayerStateMemo& memo = PlayerStateMemo::Shared();
    if (memo.Find(playerId, r.Row.State, r.State)) {
        // The very text last written or read: parsed already.
    } else if (engine::json::FromJson(r.Row.State, r.State)) {
        memo.Keep(playerId, r.Row.State, r.State);
    } else {
        // Nothing the rules could do with it: treated as a storage fault, so nothing is changed.
        ServerLog::Error("player " + std::to_string(playerId) + " has an unreadable state");
        r._storageFailed = true;
        return r;
    }
    AsOf(r.State, now);
    r._found = true;
    return r;
}

PlayerRecord PlayerRecord::Create(StorageTx& tx, PlayerRow row, const PlayerStateStart& start, int64_t now) {
    PlayerRecord r;
    auto [state, text] = start.AsOf(now);
    row.State = std::move(text);
    auto id = tx.InsertPlayer(row);
    if (!id) {
        r._storageFailed = tx.Failed();
        return r;
    }
    row.PlayerId = *id;
    PlayerStateMemo::Shared().Keep(*id, row.State, state);
    r.Row = std::move(row);
    r.State = std::move(state);
    r._found = true;
    return r;
}

void PlayerRecord::AsOf(PlayerState& s, int64_t now) {
    const int64_t today = UtcCalendar::DayNumber(now);
    if (s.daily.day != today) {
        s.daily = StateDaily{};
        s.daily.day = today;
    }
    s.daily.counters.resize(kMetricCount, 0);
    s.totals.resize(kMetricCount, 0);
    for (int c = 1; c <= kColorCount; ++c) {
        auto it =
            std::find_if(s.colors.begin(), s.colors.end(), [c](const StateColor& e) { return e.color == c; });
        if (it == s.colors.end()) s.colors.push_back({c, 1, 0});
    }
    std::sort(s.colors.begin(), s.colors.end(),
              [](const auto& a, const auto& b) { return a.color < b.color; });
}

RuleAnswer PlayerRecord::Failure() const {
    if (_storageFailed) return StorageFailure();
    return Refuse(protocol::NetCode::BadToken, "unknown player");
}

bool PlayerRecord::Save(StorageTx& tx) {
    Row.State = engine::json::ToJson(State);
    if (!tx.SavePlayer(Row)) return false;
    // Should the change be rolled back, the row keeps another text and this entry is passed by.
    PlayerStateMemo::Shared().Keep(Row.PlayerId, Row.State, State);
    return true;
}

StateColor& PlayerRecord::Color(int c) {
    // The result is dereferenced unchecked, so c must be between 1 and kColorCount and the record
    // must have loaded.
    return *std::find_if(State.colors.begin(), State.colors.end(),
                         [c](const StateColor& e) { return e.color == c; });
}

void PlayerRecord::Count(Metric m, int64_t n) {
    // Metrics are numbered from 1 and the lists from 0, so metric 1 is counted at index 0.
    const auto i = static_cast<size_t>(static_cast<int>(m) - 1);
    State.daily.counters[i] += n;
    State.totals[i] += n;
}

}  // namespace server
