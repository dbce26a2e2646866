#pragma once
// The SQLite writer as an operator sees it: the write requests waiting for the writer now, how
// many requests each of its commits carried, and its write-ahead log: the file's size and the
// checkpoints that restarted it. A deep queue with groups of one means the disk is slow; large
// groups mean the shared commit is doing its work; a log that grows while no checkpoint
// completes means a reader holds an old snapshot.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "server/metric_histogram.h"

namespace server {

class WriterStats {
public:
    static constexpr std::array<double, 9> kGroupBuckets = {1, 2, 4, 8, 16, 32, 64, 128, 256};

    void SetWaiting(size_t waiting);
    void Group(size_t requests);
    size_t Waiting() const;
    // The log file whose size is reported.
    void SetWalPath(std::string path);
    // A checkpoint that restarted the log, at a Unix time, and one that found a reader in its way.
    void Checkpointed(int64_t unixTime);
    void CheckpointBusy();

    // The gauges, counters and the histogram in the exposition text.
    void Render(std::string& out) const;

private:
    mutable std::mutex _mutex;
    size_t _waiting = 0;
    MetricHistogram _groups{kGroupBuckets};
    std::string _walPath;
    uint64_t _checkpoints = 0;
    uint64_t _checkpointsBusy = 0;
    int64_t _lastCheckpoint = 0;
};

}  // namespace server
