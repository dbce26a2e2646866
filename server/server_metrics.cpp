#include "server/server_metrics.h"

#include <atomic>

#include "engine/core/build_info.h"

namespace server {

namespace {
constexpr std::string_view kOtherPath = "other";
std::atomic<size_t> g_nextShard{0};
}  // namespace

ServerMetrics::Shard& ServerMetrics::OwnShard() {
    thread_local const size_t index = g_nextShard.fetch_add(1, std::memory_order_relaxed) % kShards;
    return _shards[index];
}

void ServerMetrics::KnowPath(const std::string& path) { _paths.insert(path); }

void ServerMetrics::Request(std::string_view path, int status, double seconds) {
    const std::string_view name = _paths.contains(path) ? std::string_view(path) : kOtherPath;
    Shard& shard = OwnShard();
    std::lock_guard<std::mutex> lock(shard.Mutex);
    auto it = shard.Paths.find(name);
    if (it == shard.Paths.end()) it = shard.Paths.emplace(std::string(name), PathCounts{}).first;
    ++it->second.ByStatus[status];
    it->second.Latency.Add(seconds);
}

void ServerMetrics::Transaction(double seconds) {
    Shard& shard = OwnShard();
    std::lock_guard<std::mutex> lock(shard.Mutex);
    shard.Transactions.Add(seconds);
}

void ServerMetrics::Refusal(int code) {
    std::lock_guard<std::mutex> lock(_mutex);
    ++_refusals[code];
}

void ServerMetrics::RateLimited() {
    std::lock_guard<std::mutex> lock(_mutex);
    ++_rateLimited;
}

void ServerMetrics::RankStaleness(double seconds) {
    std::lock_guard<std::mutex> lock(_mutex);
    _rankStaleness.Add(seconds);
}

std::string ServerMetrics::Render(int openConnections, const WriterStats* writer) const {
    std::map<std::string, PathCounts> paths;
    MetricHistogram transactions{kBuckets};
    for (const Shard& shard : _shards) {
        std::lock_guard<std::mutex> lock(shard.Mutex);
        for (const auto& [name, counts] : shard.Paths) {
            PathCounts& sum = paths[name];
            for (const auto& [status, count] : counts.ByStatus) sum.ByStatus[status] += count;
            sum.Latency.Merge(counts.Latency);
        }
        transactions.Merge(shard.Transactions);
    }
    std::lock_guard<std::mutex> lock(_mutex);
    std::string out;
    out += "# HELP monstertiles_build_info The version and commit this server was built from.\n";
    out += "# TYPE monstertiles_build_info gauge\n";
    out += "monstertiles_build_info{version=\"" + std::string(engine::BuildInfo::Version()) + "\",commit=\"" +
           std::string(engine::BuildInfo::Commit()) + "\"} 1\n";
    out += "# HELP monstertiles_requests_total Requests answered, by path and HTTP status.\n";
    out += "# TYPE monstertiles_requests_total counter\n";
    for (const auto& [path, counts] : paths) {
        for (const auto& [status, count] : counts.ByStatus) {
            out += "monstertiles_requests_total{path=\"" + path + "\",status=\"" + std::to_string(status) +
                   "\"} " + std::to_string(count) + "\n";
        }
    }
    out += "# HELP monstertiles_request_seconds Time from a request's first byte to its answer.\n";
    out += "# TYPE monstertiles_request_seconds histogram\n";
    for (const auto& [path, counts] : paths) {
        counts.Latency.Render(out, "monstertiles_request_seconds", "path=\"" + path + "\"");
    }
    out += "# HELP monstertiles_transaction_seconds Time of one request's storage transaction.\n";
    out += "# TYPE monstertiles_transaction_seconds histogram\n";
    transactions.Render(out, "monstertiles_transaction_seconds", "");
    out += "# HELP monstertiles_refusals_total Requests refused, by answer code.\n";
    out += "# TYPE monstertiles_refusals_total counter\n";
    for (const auto& [code, count] : _refusals) {
        out += "monstertiles_refusals_total{code=\"" + std::to_string(code) + "\"} " + std::to_string(count) +
               "\n";
    }
    out += "# HELP monstertiles_rate_limited_total Requests refused by the rate limit.\n";
    out += "# TYPE monstertiles_rate_limited_total counter\n";
    out += "monstertiles_rate_limited_total " + std::to_string(_rateLimited) + "\n";
    out +=
        "# HELP monstertiles_rank_staleness_seconds Time from a score's write in the shared database "
        "to its arrival in this server's rankings.\n";
    out += "# TYPE monstertiles_rank_staleness_seconds histogram\n";
    _rankStaleness.Render(out, "monstertiles_rank_staleness_seconds", "");
    out += "# HELP monstertiles_open_connections Client connections open now.\n";
    out += "# TYPE monstertiles_open_connections gauge\n";
    out += "monstertiles_open_connections " + std::to_string(openConnections) + "\n";
    if (writer != nullptr) writer->Render(out);
    return out;
}

}  // namespace server
