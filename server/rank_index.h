#pragma once
// The rankings in memory: one order-statistic tree per ranking and period, so a player's own
// rank and the top list are answered in O(log n) of the ranked players, from one moment.
// Loaded from the scores at the first read. On a database of its own the server applies its
// accepted scores as their transactions commit. On a database several servers share, every
// change comes from the database's change feed, in commit order: at most every half second, and
// at the next read after a commit of this server (so a player sees the own score at once); a
// periodic check against the database's totals repairs an index that drifted.

#include <atomic>
#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/storage.h"

namespace server {

class RankIndex {
public:
    static constexpr double S_RefreshSeconds = 0.5;
    // On a file of its own: changes re-read before the last refresh at a change of day.
    static constexpr int64_t S_OverlapSeconds = 2;
    // On a shared database: how often the index is compared with the database's totals.
    static constexpr double S_CheckSeconds = 30.0;

    // Hears, for each change read from the feed that moved a score, how long it took from its
    // write in the database to this index.
    using StalenessSink = std::function<void(double seconds)>;
    explicit RankIndex(StalenessSink staleness = {}, double checkSeconds = S_CheckSeconds)
        : _checkSeconds(checkSeconds), _staleness(std::move(staleness)) {}

    struct Line {
        std::string Name;
        std::string Avatar;
        int64_t Score = 0;
        bool operator==(const Line&) const = default;
    };
    struct View {
        std::vector<Line> Top;
        int64_t OwnRank = 0;  // from 1; 0 without a score
        int64_t OwnScore = 0;
        // Names the top lines: equal versions of one ranking and period have equal lines, and
        // the lines were left out (TopRead false) when the reader already knew this version.
        uint64_t Version = 0;
        bool TopRead = true;
    };

    // The top `size` lines of a ranking and period with the player's own line, both from the
    // same moment. False when the storage failed while the index was being brought up to date.
    // `knownVersion`: the version of the top lines the reader has (0: none), which are then
    // not copied again.
    bool Read(StorageTx& tx, Board board, int64_t period, int64_t playerId, int size, int64_t now, View& out,
              uint64_t knownVersion = 0);
    // The same from memory alone, never waiting for a load or a read of the database: false
    // when the index would have to be brought up to date first (not loaded yet, a new day or
    // week, a database several servers share, or the index held by a change right now), which
    // only Read does.
    bool ReadLoaded(Board board, int64_t period, int64_t playerId, int size, int64_t now, View& out,
                    uint64_t knownVersion = 0);
    // A committed score of a player: the total set to value, a weekly or daily one raised by it.
    // On a shared database it only makes the next read fetch the feed.
    void Apply(Board board, int64_t period, int64_t playerId, int64_t value, bool isDelta,
               const std::string& name, const std::string& avatar);

private:
    // Higher score first, then the lower player id.
    using Key = std::pair<int64_t, int64_t>;  // (-score, player id)
    using Tree = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;
    struct Ranking {
        Tree Order;
        std::unordered_map<int64_t, int64_t> Scores;
        uint64_t ScoreSum = 0, WeightedSum = 0;  // as ScoreFeed::RankingTotals counts them
        uint64_t ChangedAt = 0;                  // the stamp of its last change
    };

    bool Refresh(StorageTx& tx, int64_t now);
    void ReadLocked(Board board, int64_t period, int64_t playerId, int size, uint64_t knownVersion,
                    View& out) const;
    void SetNameLocked(int64_t playerId, const std::string& name, const std::string& avatar);
    bool ReadFeed(StorageTx& tx, int64_t weekKey, int64_t day, double clock);
    bool MatchesLocked(const std::vector<ScoreFeed::RankingTotals>& totals) const;
    void NewPeriodLocked(int64_t weekKey, int64_t day);
    // The score before, or -1 when the player had none.
    int64_t SetLocked(Board board, int64_t period, int64_t playerId, int64_t score);
    static bool IsCurrent(Board board, int64_t period, int64_t weekKey, int64_t day);

    std::mutex _refreshMutex;
    std::shared_mutex _mutex;
    std::map<std::pair<int, int64_t>, Ranking> _rankings;
    std::unordered_map<int64_t, std::pair<std::string, std::string>> _names;  // name, avatar
    // Every change of a ranking or a name, and every ranking dropped, takes the next stamp, so
    // a ranking's version (the latest of its own stamp, the names' and the last drop's) is
    // never given to different lines.
    uint64_t _stamp = 0;
    uint64_t _namesChangedAt = 0;
    uint64_t _clearedAt = 0;
    bool _loaded = false;
    int64_t _fetchedAt = 0;  // wall second of the last read of changes
    double _refreshedAt = 0;
    int64_t _weekKey = 0, _day = 0;
    // The shared database's feed: where to read next, the last check, this server's last commit.
    int64_t _feedFrom = ScoreFeed::kStart;
    bool _fedByDatabase = false;
    double _checkSeconds;
    double _checkedAt = 0;
    std::atomic<double> _committedAt{0};
    StalenessSink _staleness;
};

}  // namespace server
