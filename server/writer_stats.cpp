#include "server/writer_stats.h"

#include <filesystem>
#include <utility>

namespace server {

void WriterStats::SetWaiting(size_t waiting) {
    std::lock_guard<std::mutex> lock(_mutex);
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

void WriterStats::SetWalPath(std::string path) {
    std::lock_guard<std::mutex> lock(_mutex);
    _walPath = std::move(path);
}

void WriterStats::Checkpointed(int64_t unixTime) {
    std::lock_guard<std::mutex> lock(_mutex);
    ++_checkpoints;
    _lastCheckpoint = unixTime;
}

void WriterStats::CheckpointBusy() {
    std::lock_guard<std::mutex> lock(_mutex);
    ++_checkpointsBusy;
}

void WriterStats::Render(std::string& out) const {
    std::lock_guard<std::mutex> lock(_mutex);
    out += "# HELP monstertiles_sqlite_writer_queue_depth Write requests waiting for the SQLite writer.\n";
    out += "# TYPE monstertiles_sqlite_writer_queue_depth gauge\n";
    out += "monstertiles_sqlite_writer_queue_depth " + std::to_string(_waiting) + "\n";
    out +=
        "# HELP monstertiles_sqlite_writer_group_size Write requests committed together by the SQLite "
        "writer.\n";
    out += "# TYPE monstertiles_sqlite_writer_group_size histogram\n";
    _groups.Render(out, "monstertiles_sqlite_writer_group_size", "");
    // The file as it is on disk now: what a full disk would be made of.
    std::error_code ec;
    const auto walBytes = _walPath.empty() ? 0 : std::filesystem::file_size(_walPath, ec);
    out += "# HELP monstertiles_sqlite_wal_bytes Size of the SQLite write-ahead log file.\n";
    out += "# TYPE monstertiles_sqlite_wal_bytes gauge\n";
    out += "monstertiles_sqlite_wal_bytes " + std::to_string(ec ? 0 : walBytes) + "\n";
    out +=
        "# HELP monstertiles_sqlite_wal_checkpoints_total Checkpoints that restarted the write-ahead log.\n";
    out += "# TYPE monstertiles_sqlite_wal_checkpoints_total counter\n";
    out += "monstertiles_sqlite_wal_checkpoints_total " + std::to_string(_checkpoints) + "\n";
    out +=
        "# HELP monstertiles_sqlite_wal_checkpoints_busy_total Restarting checkpoints put off because a "
        "reader still used the log.\n";
    out += "# TYPE monstertiles_sqlite_wal_checkpoints_busy_total counter\n";
    out += "monstertiles_sqlite_wal_checkpoints_busy_total " + std::to_string(_checkpointsBusy) + "\n";
    out +=
        "# HELP monstertiles_sqlite_wal_last_checkpoint_timestamp_seconds Unix time of the last checkpoint "
        "that restarted the log; 0 before the first.\n";
    out += "# TYPE monstertiles_sqlite_wal_last_checkpoint_timestamp_seconds gauge\n";
    out +=
        "monstertiles_sqlite_wal_last_checkpoint_timestamp_seconds " + std::to_string(_lastCheckpoint) + "\n";
}

}  // namespace server
