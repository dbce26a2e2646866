#pragma once
// One Prometheus histogram: counts of observations at or below each bound, their count and
// their sum. Not locked: its owner holds the lock.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace server {

class MetricHistogram {
public:
    // The bounds must outlive the histogram (a static table).
    explicit MetricHistogram(std::span<const double> bounds) : _bounds(bounds), _counts(bounds.size(), 0) {}

    void Add(double value);
    // Adds another histogram's observations; it has the same bounds.
    void Merge(const MetricHistogram& other);
    // The _bucket, _sum and _count lines of the series with these labels ("" for none).
    void Render(std::string& out, const std::string& name, const std::string& labels) const;

private:
    std::span<const double> _bounds;
    std::vector<uint64_t> _counts;
    uint64_t _count = 0;
    double _sum = 0;
};

}  // namespace server
