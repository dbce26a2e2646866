/*
 * Holds the current queue depth and a histogram of group sizes under one mutex, and writes both as
 * Prometheus text.
 */
#include "server/writer_stats.h"

namespace server {

void WriterStats::SetWaiting(size_t waiting) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Replaces the old depth, so callers pass the whole count and not a change.
    _waiting = waiting;
}

void WriterStats::Group(size_t requests) {
    std::lock_guard<std::mutex> lock(_mutex);
    _groups.Add(static_cast<double>(requests));
}

size_t WriterStats::Waiting() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _waiting;
}

void WriterStats::Render(std::string& out) const {
    // Held to the end, so both metrics show one moment; calling Waiting from here would lock the
    // mutex twice.
    std::lock_guard<std::mutex> lock(_mutex);
    out += "# HELP monstertiles_sqlite_writer_queue_depth Write requests waiting for the SQLite writer.\n";
    out += "# TYPE monstertiles_sqlite_writer_queue_depth gauge\n";
    out += "monstertiles_sqlite_writer_queue_depth " + std::to_string(_waiting) + "\n";
    out +=
        "# HELP monstertiles_sqlite_writer_group_size Write requests committed together by the SQLite "
        "writer.\n";
    out += "# TYPE monstertiles_sqlite_writer_group_size histogram\n";
    _groups.Render(out, "monstertiles_sqlite_writer_group_size", "");
}

}  // namespace server
