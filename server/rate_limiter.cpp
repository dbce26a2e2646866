#include "server/rate_limiter.h"

#include <algorithm>
#include <functional>

namespace server {

bool RateLimiter::Allow(const std::string& client, double now) {
    if (_rate <= 0) return true;
    Shard& shard = _shards[std::hash<std::string>{}(client) % kShards];
    std::lock_guard<std::mutex> lock(shard.Mutex);
    // Buckets that have filled up again are forgotten, so idle clients cost no memory.
    if (now - shard.LastSweep > 60.0) {
        for (auto it = shard.Buckets.begin(); it != shard.Buckets.end();) {
            if ((now - it->second.Last) * _rate + it->second.Tokens >= _burst) {
                it = shard.Buckets.erase(it);
            } else {
                ++it;
            }
        }
        shard.LastSweep = now;
    }
    auto [it, fresh] = shard.Buckets.try_emplace(client, Bucket{_burst, now});
    Bucket& b = it->second;
    if (!fresh) {
        b.Tokens = std::min(_burst, b.Tokens + (now - b.Last) * _rate);
        b.Last = now;
    }
    if (b.Tokens < 1.0) return false;
    b.Tokens -= 1.0;
    return true;
}

}  // namespace server
