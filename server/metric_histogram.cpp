#include "server/metric_histogram.h"

#include <cstdio>

namespace server {

namespace {
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}
}  // namespace

void MetricHistogram::Add(double value) {
    // There is no break, because a value counts in every bucket whose bound it does not exceed:
    // with bounds 1, 5 and 10, a 5 raises the last two. A value above them all shows only in +Inf,
    // which is _count.
    for (size_t i = 0; i < _bounds.size(); ++i) {
        if (value <= _bounds[i]) ++_counts[i];
    }
    ++_count;
    _sum += value;
}

void MetricHistogram::Merge(const MetricHistogram& other) {
    for (size_t i = 0; i < _counts.size(); ++i) _counts[i] += other._counts[i];
    _count += other._count;
    _sum += other._sum;
}

void MetricHistogram::Render(std::string& out, const std::string& name, const std::string& labels) const {
    const std::string sep = labels.empty() ? "" : ",";
    for (size_t i = 0; i < _bounds.size(); ++i) {
        out += name + "_bucket{" + labels + sep + "le=\"" + Number(_bounds[i]) + "\"} " +
               std::to_string(_counts[i]) + "\n";
    }
    out += name + "_bucket{" + labels + sep + "le=\"+Inf\"} " + std::to_string(_count) + "\n";
    const std::string braces = labels.empty() ? "" : "{" + labels + "}";
    out += name + "_sum" + braces + " " + Number(_sum) + "\n";
    out += name + "_count" + braces + " " + std::to_string(_count) + "\n";
}

}  // namespace server
