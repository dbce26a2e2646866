/*
 * Answers ranking reads from memory. Read first calls Refresh, which pulls changed score rows from
 * storage on the first load, when the UTC week or day has turned, or when a shared database is due
 * again. Refresh and Apply both write through SetLocked, which keeps a ranking's tree and its
 * score map in step. _refreshMutex lets one refresher in at a time and is taken before _mutex,
 * which Read shares and the writers hold alone.
 */
#include "server/rank_index.h"

#include <chrono>
#include <climits>

#include "server/utc_calendar.h"

namespace server {

namespace {
double Monotonic() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

bool RankIndex::IsCurrent(Board board, int64_t period, int64_t weekKey, int64_t day) {
    return board == Board::Total || (board == Board::Weekly && period == weekKey) ||
           (board == Board::Daily && period == day);
}

bool RankIndex::Read(StorageTx& tx, Board board, int64_t period, int64_t playerId, int size, int64_t now,
                     View& out) {
    if (!Refresh(tx, now)) return false;
    std::shared_lock<std::shared_mutex> lock(_mutex);
    out = View{};
    auto it = _rankings.find({static_cast<int>(board), period});
    // A period nobody has scored in yet is a success with an empty view, not a failure.
    if (it == _rankings.end()) return true;
    const Ranking& r = it->second;
    for (auto k = r.Order.begin(); k != r.Order.end() && static_cast<int>(out.Top.size()) < size; ++k) {
        auto name = _names.find(k->second);
        out.Top.push_back({name != _names.end() ? name->second.first : std::string(),
                           name != _names.end() ? name->second.second : std::string(), -k->first});
    }
    auto own = r.Scores.find(playerId);
    if (own != r.Scores.end()) {
        out.OwnScore = own->second;
        // order_of_key counts the keys before this one. With scores 50, 40 and 40 for players 3, 7
        // and 9, player 9's key (-40, 9) has two before it, giving rank 3.
        out.OwnRank = static_cast<int64_t>(r.Order.order_of_key({-own->second, playerId})) + 1;
    }
    return true;
}

bool RankIndex::Refresh(StorageTx& tx, int64_t now) {
    const int64_t weekKey = UtcCalendar::IsoWeekKey(now), day = UtcCalendar::DayNumber(now);
    const double clock = Monotonic();
    std::lock_guard<std::mutex> refreshing(_refreshMutex);
    // One server on its own file has applied every change itself; a shared database also
    // changes under the other servers.
    const bool due = !_loaded || weekKey != _weekKey || day != _day ||
                     (tx.SharedByServers() && clock - _refreshedAt >= S_RefreshSeconds);
    if (!due) return true;
    // The first load takes rows of any age. Later, a last fetch at 1000 asks from 998; rows read
    // twice do no harm, as SetLocked ignores an equal score.
    const int64_t since = _loaded ? _fetchedAt - S_OverlapSeconds : INT64_MIN;
    std::vector<ScoreRow> rows = tx.ScoresSince(since, weekKey, day);
    // Nothing has been changed yet, so the next Read finds the refresh still due and tries again.
    if (tx.Failed()) return false;
    std::unique_lock<std::shared_mutex> lock(_mutex);
    if (weekKey != _weekKey || day != _day) {
        // Yesterday and last week are no longer read.
        for (auto it = _rankings.begin(); it != _rankings.end();) {
            const bool current =
                IsCurrent(static_cast<Board>(it->first.first), it->first.second, weekKey, day);
            it = current ? std::next(it) : _rankings.erase(it);
        }
        _weekKey = weekKey;
        _day = day;
    }
    for (const auto& row : rows) {
        SetLocked(static_cast<Board>(row.Board), row.Period, row.PlayerId, row.Score);
        _names[row.PlayerId] = {row.Name, row.Avatar};
    }
    _loaded = true;
    _fetchedAt = now;
    _refreshedAt = clock;
    return true;
}

void RankIndex::Apply(Board board, int64_t period, int64_t playerId, int64_t value, bool isDelta,
                      const std::string& name, const std::string& avatar) {
    std::unique_lock<std::shared_mutex> lock(_mutex);
    // Before the first read the load brings it in anyway.
    if (!_loaded || !IsCurrent(board, period, _weekKey, _day)) return;
    int64_t score = value;
    if (isDelta) {
        auto& scores = _rankings[{static_cast<int>(board), period}].Scores;
        auto it = scores.find(playerId);
        // A player without a score starts from 0, so a first delta of 20 gives 20 and a second one
        // 40.
        score = (it != scores.end() ? it->second : 0) + value;
    }
    SetLocked(board, period, playerId, score);
    _names[playerId] = {name, avatar};
}

void RankIndex::SetLocked(Board board, int64_t period, int64_t playerId, int64_t score) {
    Ranking& r = _rankings[{static_cast<int>(board), period}];
    auto it = r.Scores.find(playerId);
    if (it != r.Scores.end()) {
        if (it->second == score) return;
        // The tree key holds the old score, so it must go before the score is overwritten;
        // otherwise the player would stand in the order twice.
        r.Order.erase({-it->second, playerId});
        it->second = score;
    } else {
        r.Scores.emplace(playerId, score);
    }
    r.Order.insert({-score, playerId});
}

}  // namespace server
