// Rankings: the top list of a board and period with the reading player's own line.
#include <chrono>

#include "protocol/rank_proto.h"
#include "server/game_rules.h"
#include "server/utc_calendar.h"
#include "server/wire_int.h"

namespace server {

namespace {
// Top lists of old periods (yesterday, last week) are dropped once unread this long.
constexpr double kForgetTopAfterSeconds = 60.0;
}  // namespace

RuleAnswer GameRules::Rank(StorageTx& tx, int64_t playerId, Board board, int64_t now) const {
    const int64_t period = board == Board::Total    ? 0
                           : board == Board::Weekly ? UtcCalendar::IsoWeekKey(now)
                                                    : UtcCalendar::DayNumber(now);
    const double clock =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const auto key = std::make_pair(static_cast<int>(board), period);
    std::string lines;
    {
        std::lock_guard<std::mutex> lock(_rankMutex);
        auto it = _rankCache.find(key);
        if (it != _rankCache.end() && clock - it->second.ReadAt < _options.RankCacheSeconds)
            lines = it->second.LinesJson;
    }
    if (lines.empty()) {
        auto rows = tx.TopScores(board, period, _options.RankSize);
        if (tx.Failed()) return StorageFailure();
        std::vector<protocol::RankPlayerInfo> top;
        int rank = 0;
        for (const auto& r : rows) top.push_back({r.Name, r.Avatar, WireInt(r.Score), ++rank});
        lines = engine::json::ToJson(top);
        std::lock_guard<std::mutex> lock(_rankMutex);
        for (auto it = _rankCache.begin(); it != _rankCache.end();) {
            it = clock - it->second.ReadAt > kForgetTopAfterSeconds ? _rankCache.erase(it) : std::next(it);
        }
        _rankCache[key] = CachedTop{clock, lines};
    }
    auto own = tx.RankOf(board, period, playerId);
    if (tx.Failed()) return StorageFailure();
    protocol::RankData d;
    if (own) {
        d.player_rank = WireInt(own->first);
        d.player_score = WireInt(own->second);
    }
    // The answer as the record writer would write it, with the shared top list spliced in
    // instead of being written again for every reader.
    RuleAnswer a;
    a.Write = [d, lines = std::move(lines)] {
        std::string head =
            "{\"code\":0,\"message\":\"ok\",\"data\":{\"player_rank\":" + std::to_string(d.player_rank) +
            ",\"player_score\":" + std::to_string(d.player_score) + ",\"rank_arr\":";
        return head + lines + "}}";
    };
    return a;
}

}  // namespace server
