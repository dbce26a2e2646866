// Rankings: the top list of a board and period with the reading player's own line.
#include "server/game_rules.h"
#include "server/utc_calendar.h"

namespace server {

namespace {
int64_t RankPeriod(Board board, int64_t now) {
    return board == Board::Total    ? 0
           : board == Board::Weekly ? UtcCalendar::IsoWeekKey(now)
                                    : UtcCalendar::DayNumber(now);
}

// The answer's text from a read of the index (read(known, view), false when it cannot). The top
// lines are copied out of the index only when the kept text is not theirs; a second read takes
// them whatever was kept meanwhile.
template <class ReadIndex>
bool RankText(RankAnswerText& texts, Board board, int64_t period, std::string& text, const ReadIndex& read) {
    for (bool first : {true, false}) {
        RankIndex::View view;
        if (!read(first ? texts.KnownVersion(board, period) : 0, view)) return false;
        text = texts.Write(board, period, view);
        if (!text.empty()) return true;
    }
    return true;
}
}  // namespace

RuleAnswer GameRules::Rank(StorageTx& tx, int64_t playerId, Board board, int64_t now) const {
    const int64_t period = RankPeriod(board, now);
    RuleAnswer answer;
    const bool read =
        RankText(_rankTexts, board, period, answer.Body, [&](uint64_t known, RankIndex::View& view) {
            return _ranks.Read(tx, board, period, playerId, _options.RankSize, now, view, known);
        });
    return read ? answer : StorageFailure();
}

bool GameRules::RankFromMemory(int64_t playerId, Board board, int64_t now, RuleAnswer& out) const {
    const int64_t period = RankPeriod(board, now);
    out = RuleAnswer{};
    return RankText(_rankTexts, board, period, out.Body, [&](uint64_t known, RankIndex::View& view) {
        return _ranks.ReadLoaded(board, period, playerId, _options.RankSize, now, view, known);
    });
}

}  // namespace server
