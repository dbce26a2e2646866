#include "server/rank_index.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include "server/server_log.h"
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
                     View& out, uint64_t knownVersion) {
    if (!Refresh(tx, now)) return false;
    std::shared_lock<std::shared_mutex> lock(_mutex);
    ReadLocked(board, period, playerId, size, knownVersion, out);
    return true;
}

bool RankIndex::ReadLoaded(Board board, int64_t period, int64_t playerId, int size, int64_t now, View& out,
                           uint64_t knownVersion) {
    const int64_t weekKey = UtcCalendar::IsoWeekKey(now), day = UtcCalendar::DayNumber(now);
    // What Refresh would do first is read under the unique lock, so the shared one sees it whole.
    // This runs on an I/O thread, which must never wait: while a load or a new day's read holds
    // the index (seconds among a million players), the read goes to a worker instead.
    std::shared_lock<std::shared_mutex> lock(_mutex, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    if (!_loaded || _fedByDatabase || weekKey != _weekKey || day != _day) return false;
    ReadLocked(board, period, playerId, size, knownVersion, out);
    return true;
}

void RankIndex::ReadLocked(Board board, int64_t period, int64_t playerId, int size, uint64_t knownVersion,
                           View& out) const {
    out = View{};
    auto it = _rankings.find({static_cast<int>(board), period});
    // A ranking nobody is in yet has the names' version: its lines are none.
    if (it == _rankings.end()) {
        out.Version = std::max(_namesChangedAt, _clearedAt) + 1;
        out.TopRead = out.Version != knownVersion;
        return;
    }
    const Ranking& r = it->second;
    out.Version = std::max({r.ChangedAt, _namesChangedAt, _clearedAt}) + 1;
    out.TopRead = out.Version != knownVersion;
    if (out.TopRead) out.Top.reserve(static_cast<size_t>(std::max(size, 0)));
    for (auto k = r.Order.begin();
         out.TopRead && k != r.Order.end() && static_cast<int>(out.Top.size()) < size; ++k) {
        auto name = _names.find(k->second);
        out.Top.push_back({name != _names.end() ? name->second.first : std::string(),
                           name != _names.end() ? name->second.second : std::string(), -k->first});
    }
    auto own = r.Scores.find(playerId);
    if (own != r.Scores.end()) {
        out.OwnScore = own->second;
        out.OwnRank = static_cast<int64_t>(r.Order.order_of_key({-own->second, playerId})) + 1;
    }
}

bool RankIndex::Refresh(StorageTx& tx, int64_t now) {
    const int64_t weekKey = UtcCalendar::IsoWeekKey(now), day = UtcCalendar::DayNumber(now);
    std::lock_guard<std::mutex> refreshing(_refreshMutex);
    // Taken before the read: a commit of this server that ended earlier is in what it reads.
    const double clock = Monotonic();
    const bool newPeriod = !_loaded || weekKey != _weekKey || day != _day;
    if (tx.SharedByServers()) {
        const bool due =
            newPeriod || clock - _refreshedAt >= S_RefreshSeconds || _committedAt >= _refreshedAt;
        return !due || ReadFeed(tx, weekKey, day, clock);
    }
    // One server on its own file has applied every change itself.
    if (!newPeriod) return true;
    const int64_t since = _loaded ? _fetchedAt - S_OverlapSeconds : INT64_MIN;
    std::vector<ScoreRow> rows = tx.ScoresSince(since, weekKey, day);
    if (tx.Failed()) return false;
    std::unique_lock<std::shared_mutex> lock(_mutex);
    NewPeriodLocked(weekKey, day);
    for (const auto& row : rows) {
        SetLocked(static_cast<Board>(row.Board), row.Period, row.PlayerId, row.Score);
        SetNameLocked(row.PlayerId, row.Name, row.Avatar);
    }
    _loaded = true;
    _fetchedAt = now;
    _refreshedAt = clock;
    return true;
}

bool RankIndex::ReadFeed(StorageTx& tx, int64_t weekKey, int64_t day, double clock) {
    // The weekly and daily rankings of a new day or week are read whole: rows of the new period
    // may have been written (by a server whose clock went first) while the feed was still read
    // for the period before. The total ranking goes on from where it was.
    const bool load = !_loaded;
    const bool newPeriod = !load && (weekKey != _weekKey || day != _day);
    const bool check = !load && !newPeriod && clock - _checkedAt >= _checkSeconds;
    ScoreFeed feed;
    if (!tx.ScoreChanges(load ? ScoreFeed::kStart : _feedFrom, newPeriod, weekKey, day, check, feed))
        return false;
    std::vector<double> ages;
    bool drifted = false;
    {
        std::unique_lock<std::shared_mutex> lock(_mutex);
        if (load) {
            _rankings.clear();
            _clearedAt = ++_stamp;
            _weekKey = weekKey;
            _day = day;
        } else if (newPeriod) {
            NewPeriodLocked(weekKey, day);
        }
        for (const auto& change : feed.Changes) {
            const ScoreRow& row = change.Row;
            const int64_t before =
                SetLocked(static_cast<Board>(row.Board), row.Period, row.PlayerId, row.Score);
            SetNameLocked(row.PlayerId, row.Name, row.Avatar);
            // A change read again (the feed may repeat one) moves nothing and is not counted.
            if (!load && before != row.Score) ages.push_back(change.AgeSeconds);
        }
        _feedFrom = feed.Next;
        _fedByDatabase = true;
        _loaded = true;
        _refreshedAt = clock;
        if (check) {
            _checkedAt = clock;
            drifted = !MatchesLocked(feed.Totals);
            if (drifted) _loaded = false;
        }
    }
    if (_staleness)
        for (double age : ages) _staleness(age);
    if (!drifted) return true;
    ServerLog::Warning("the rank index differed from the database's scores; read again whole");
    return ReadFeed(tx, weekKey, day, clock);
}

bool RankIndex::MatchesLocked(const std::vector<ScoreFeed::RankingTotals>& totals) const {
    size_t ranked = 0;
    for (const auto& entry : _rankings) ranked += entry.second.Scores.empty() ? 0 : 1;
    if (ranked != totals.size()) return false;
    constexpr uint64_t kMask = ScoreFeed::kChecksumModulus - 1;
    for (const auto& t : totals) {
        auto it = _rankings.find({t.Board, t.Period});
        if (it == _rankings.end()) return false;
        const Ranking& r = it->second;
        if (static_cast<int64_t>(r.Scores.size()) != t.Rows || (r.ScoreSum & kMask) != t.ScoreSum ||
            (r.WeightedSum & kMask) != t.WeightedSum)
            return false;
    }
    return true;
}

void RankIndex::NewPeriodLocked(int64_t weekKey, int64_t day) {
    if (weekKey == _weekKey && day == _day) return;
    // Yesterday and last week are no longer read.
    for (auto it = _rankings.begin(); it != _rankings.end();) {
        const bool current = IsCurrent(static_cast<Board>(it->first.first), it->first.second, weekKey, day);
        if (!current) _clearedAt = ++_stamp;
        it = current ? std::next(it) : _rankings.erase(it);
    }
    _weekKey = weekKey;
    _day = day;
}

void RankIndex::Apply(Board board, int64_t period, int64_t playerId, int64_t value, bool isDelta,
                      const std::string& name, const std::string& avatar) {
    _committedAt = Monotonic();
    std::unique_lock<std::shared_mutex> lock(_mutex);
    // Before the first read the load brings it in anyway; a shared database's feed brings it.
    if (_fedByDatabase || !_loaded || !IsCurrent(board, period, _weekKey, _day)) return;
    int64_t score = value;
    if (isDelta) {
        auto& scores = _rankings[{static_cast<int>(board), period}].Scores;
        auto it = scores.find(playerId);
        score = (it != scores.end() ? it->second : 0) + value;
    }
    SetLocked(board, period, playerId, score);
    SetNameLocked(playerId, name, avatar);
}

void RankIndex::SetNameLocked(int64_t playerId, const std::string& name, const std::string& avatar) {
    auto& known = _names[playerId];
    if (known.first == name && known.second == avatar) return;
    known = {name, avatar};
    _namesChangedAt = ++_stamp;
}

int64_t RankIndex::SetLocked(Board board, int64_t period, int64_t playerId, int64_t score) {
    Ranking& r = _rankings[{static_cast<int>(board), period}];
    int64_t before = -1;
    auto it = r.Scores.find(playerId);
    if (it != r.Scores.end()) {
        before = it->second;
        if (before == score) return before;
        r.Order.erase({-before, playerId});
        it->second = score;
    } else {
        r.Scores.emplace(playerId, score);
    }
    r.Order.insert({-score, playerId});
    r.ChangedAt = ++_stamp;
    // Unsigned, so the sums wrap as the database's modulus expects.
    const auto pid = static_cast<uint64_t>(playerId);
    const auto fresh = static_cast<uint64_t>(score), old = static_cast<uint64_t>(before < 0 ? 0 : before);
    r.ScoreSum += fresh - old;
    r.WeightedSum += pid * fresh - pid * old;
    return before;
}

}  // namespace server
