// Rankings: the top list of a board and period with the reading player's own line.
#include "protocol/rank_proto.h"
#include "server/game_rules.h"
#include "server/utc_calendar.h"
#include "server/wire_int.h"

namespace server {

RuleAnswer GameRules::Rank(StorageTx& tx, int64_t playerId, Board board, int64_t now) const {
    // The period has to be keyed just as ApplyResult keys its writes: 0 for the total board, the
    // ISO week for the weekly one, the UTC day for the daily one. With another key the read would
    // miss the scores that level ends have stored.
    const int64_t period = board == Board::Total    ? 0
                           : board == Board::Weekly ? UtcCalendar::IsoWeekKey(now)
                                                    : UtcCalendar::DayNumber(now);
    RankIndex::View view;
    if (!_ranks.Read(tx, board, period, playerId, _options.RankSize, now, view)) return StorageFailure();
    protocol::RankData d;
    d.player_rank = WireInt(view.OwnRank);
    d.player_score = WireInt(view.OwnScore);
    std::vector<protocol::RankPlayerInfo> top;
    top.reserve(view.Top.size());
    // Places follow the order of view.Top and start at 1, so two equal scores still get different
    // places.
    int rank = 0;
    for (const auto& line : view.Top) top.push_back({line.Name, line.Avatar, WireInt(line.Score), ++rank});
    d.rank_arr = std::move(top);
    protocol::RankRsp rsp;
    rsp.data = std::move(d);
    return Ok(rsp);
}

}  // namespace server
