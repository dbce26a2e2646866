#pragma once
// The SQLite writer's queue as an operator sees it: the write requests waiting for the writer
// now, and how many requests each of its commits carried. A deep queue with groups of one
// means the disk is slow; large groups mean the shared commit is doing its work.

#include <array>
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

    // The gauge and the histogram in the exposition text.
    void Render(std::string& out) const;

private:
    mutable std::mutex _mutex;
    size_t _waiting = 0;
    MetricHistogram _groups{kGroupBuckets};
};

}  // namespace server
