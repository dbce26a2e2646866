#pragma once
// The rankings in memory: one order-statistic tree per ranking and period, so a player's own
// rank and the top list are answered in O(log n) of the ranked players, from one moment.
// Loaded from the scores at the first read; this server's accepted scores are applied as their
// transactions commit; on a database several servers share, the changes of the others are read
// back at most every half second (by the time each score row last changed).

#include <atomic>
#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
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
    // Changes re-read before the last refresh, for the transactions that committed late.
    static constexpr int64_t S_OverlapSeconds = 2;

    struct Line {
        std::string Name;
        std::string Avatar;
        int64_t Score = 0;
    };
    struct View {
        std::vector<Line> Top;
        int64_t OwnRank = 0;  // from 1; 0 without a score
        int64_t OwnScore = 0;
    };

    // The top `size` lines of a ranking and period with the player's own line, both from the
    // same moment. False when the storage failed while the index was being brought up to date.
    bool Read(StorageTx& tx, Board board, int64_t period, int64_t playerId, int size, int64_t now, View& out);
    // A committed score of a player: the total set to value, a weekly or daily one raised by it.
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
    };

    bool Refresh(StorageTx& tx, int64_t now);
    void SetLocked(Board board, int64_t period, int64_t playerId, int64_t score);
    static bool IsCurrent(Board board, int64_t period, int64_t weekKey, int64_t day);

    std::mutex _refreshMutex;
    std::shared_mutex _mutex;
    std::map<std::pair<int, int64_t>, Ranking> _rankings;
    std::unordered_map<int64_t, std::pair<std::string, std::string>> _names;  // name, avatar
    bool _loaded = false;
    int64_t _fetchedAt = 0;  // wall second of the last read of changes
    double _refreshedAt = 0;
    int64_t _weekKey = 0, _day = 0;
};

}  // namespace server
