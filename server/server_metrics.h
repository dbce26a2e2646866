#pragma once
// What the server counts for its operators, written out in the Prometheus text format:
// requests by path and status, their latency, storage transaction time, refusals by code,
// rate-limited requests, open connections, the rankings' staleness on a shared database and,
// on SQLite, the writer's queue.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "server/metric_histogram.h"
#include "server/writer_stats.h"

namespace server {

class ServerMetrics {
public:
    // Latency buckets in seconds, from a quick read to a request that waited for a slow disk.
    static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                        0.05,   0.1,   0.25,   0.5,   1.0,  5.0};
    // Around the half-second read-back of the rankings, up to a stuck feed.
    static constexpr std::array<double, 10> kStalenessBuckets = {0.05, 0.1, 0.25, 0.5,  0.75,
                                                                 1.0,  2.0, 5.0,  10.0, 30.0};

    // Only these paths get series of their own; any other is counted as "other", so a client
    // making up paths cannot grow the metrics without bound. Every path is known before the
    // first request is counted.
    void KnowPath(const std::string& path);

    void Request(std::string_view path, int status, double seconds);
    void Transaction(double seconds);
    void Refusal(int code);
    void RateLimited();
    // From a score change's write in a shared database to its arrival in this server's rankings.
    void RankStaleness(double seconds);

    // The exposition text, with the open connections as a gauge and the writer's queue when
    // the storage has one.
    std::string Render(int openConnections, const WriterStats* writer = nullptr) const;

private:
    struct PathCounts {
        std::map<int, uint64_t> ByStatus;
        MetricHistogram Latency{kBuckets};
    };
    // What every request adds is counted in one of several shards, each thread in its own (while
    // there are no more threads than shards), so the I/O threads and the workers do not wait
    // for each other; the text adds the shards up.
    struct alignas(64) Shard {
        mutable std::mutex Mutex;
        std::map<std::string, PathCounts, std::less<>> Paths;
        MetricHistogram Transactions{kBuckets};
    };
    static constexpr size_t kShards = 16;
    Shard& OwnShard();

    std::set<std::string, std::less<>> _paths;
    std::array<Shard, kShards> _shards;
    mutable std::mutex _mutex;  // what is counted rarely: refusals and the rankings' staleness
    MetricHistogram _rankStaleness{kStalenessBuckets};
    std::map<int, uint64_t> _refusals;
    uint64_t _rateLimited = 0;
};

}  // namespace server
