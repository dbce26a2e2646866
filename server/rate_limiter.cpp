#include "server/rate_limiter.h"

#include <algorithm>
#include <functional>

namespace server {

RateLimiter::RateLimiter(double perSecond, double burst, size_t maxClients)
    : _rate(perSecond), _burst(burst), _maxPerShard(std::max<size_t>(1, maxClients / kShards)) {}

RateLimiter::Shard& RateLimiter::ShardOf(const std::string& client) {
    return _shards[std::hash<std::string>{}(client) % kShards];
}

// Buckets that have filled up again are forgotten, so idle clients cost no memory.
void RateLimiter::Sweep(Shard& shard, double now) {
    for (auto it = shard.Buckets.begin(); it != shard.Buckets.end();) {
        if ((now - it->second.Last) * _rate + it->second.Tokens >= _burst) {
            it = shard.Buckets.erase(it);
        } else {
            ++it;
        }
    }
    shard.LastSweep = now;
}

bool RateLimiter::Allow(const std::string& client, double now) {
    if (_rate <= 0) return true;
    Shard& shard = ShardOf(client);
    std::lock_guard<std::mutex> lock(shard.Mutex);
    if (now - shard.LastSweep > 60.0) Sweep(shard, now);
    auto it = shard.Buckets.find(client);
    if (it == shard.Buckets.end()) {
        // A full shard is swept early, but at most once a second, so a flood of new clients
        // cannot make every request walk the whole shard.
        if (shard.Buckets.size() >= _maxPerShard && now - shard.LastSweep > 1.0) Sweep(shard, now);
        if (shard.Buckets.size() >= _maxPerShard) return false;
        it = shard.Buckets.emplace(client, Bucket{_burst, now}).first;
    } else {
        Bucket& b = it->second;
        b.Tokens = std::min(_burst, b.Tokens + (now - b.Last) * _rate);
        b.Last = now;
    }
    Bucket& b = it->second;
    if (b.Tokens < 1.0) return false;
    b.Tokens -= 1.0;
    return true;
}

void RateLimiter::GiveBack(const std::string& client) {
    if (_rate <= 0) return;
    Shard& shard = ShardOf(client);
    std::lock_guard<std::mutex> lock(shard.Mutex);
    auto it = shard.Buckets.find(client);
    if (it != shard.Buckets.end()) it->second.Tokens = std::min(_burst, it->second.Tokens + 1.0);
}

}  // namespace server
