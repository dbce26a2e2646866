#include "server/writer_stats.h"

#include <filesystem>
#include <utility>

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
    // One series of a single value: its help line, its type and the value.
    auto single = [&out](const char* name, const char* type, const char* help, int64_t value) {
        out += std::string("# HELP ") + name + " " + help + "\n";
        out += std::string("# TYPE ") + name + " " + type + "\n";
        out += std::string(name) + " " + std::to_string(value) + "\n";
    };
    std::lock_guard<std::mutex> lock(_mutex);
    single("monstertiles_sqlite_writer_queue_depth", "gauge", "Write requests waiting for the SQLite writer.",
           static_cast<int64_t>(_waiting));
    out +=
        "# HELP monstertiles_sqlite_writer_group_size Write requests committed together by the SQLite "
        "writer.\n";
    out += "# TYPE monstertiles_sqlite_writer_group_size histogram\n";
    _groups.Render(out, "monstertiles_sqlite_writer_group_size", "");
    // The file as it is on disk now: what a full disk would be made of.
    std::error_code ec;
    const auto walBytes = _walPath.empty() ? 0 : std::filesystem::file_size(_walPath, ec);
    single("monstertiles_sqlite_wal_bytes", "gauge", "Size of the SQLite write-ahead log file.",
           ec ? 0 : static_cast<int64_t>(walBytes));
    single("monstertiles_sqlite_wal_checkpoints_total", "counter",
           "Checkpoints that restarted the write-ahead log.", static_cast<int64_t>(_checkpoints));
    single("monstertiles_sqlite_wal_checkpoints_busy_total", "counter",
           "Restarting checkpoints put off because a reader still used the log.",
           static_cast<int64_t>(_checkpointsBusy));
    single("monstertiles_sqlite_wal_last_checkpoint_timestamp_seconds", "gauge",
           "Unix time of the last checkpoint that restarted the log; 0 before the first.", _lastCheckpoint);
}

}  // namespace server
