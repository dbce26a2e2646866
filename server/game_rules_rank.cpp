// Rankings: the top list of a board and period with the reading player's own line.
#include "server/game_rules.h"
#include "server/utc_calendar.h"

namespace server {

RuleAnswer GameRules::Rank(StorageTx& tx, int64_t playerId, Board board, int64_t now) const {
    const int64_t period = board == Board::Total    ? 0
                           : board == Board::Weekly ? UtcCalendar::IsoWeekKey(now)
                                                    : UtcCalendar::DayNumber(now);
    RankIndex::View view;
    if (!_ranks.Read(tx, board, period, playerId, _options.RankSize, now, view)) return StorageFailure();
    RuleAnswer answer;
    answer.Body = _rankTexts.Write(board, period, view);
    return answer;
}

}  // namespace server
