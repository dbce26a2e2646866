#pragma once
// Per-client token buckets. The server counts a request against its address until its token
// is known to be valid, then against the token's player (see GameServer::Handle).

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimiter {
public:
    // About 6 MB of buckets at most, far more clients than one server sees within a burst time.
    static constexpr size_t kDefaultMaxClients = 1 << 16;

    // perSecond 0 turns limiting off. At most maxClients buckets are held at once.
    RateLimiter(double perSecond, double burst, size_t maxClients = kDefaultMaxClients);
    // True when the client may make one more request at time nowSeconds (monotonic). A new
    // client is refused while every place is taken by clients still spending.
    bool Allow(const std::string& client, double nowSeconds);
    // Hands back one request Allow counted for the client: it was another client's after all.
    void GiveBack(const std::string& client);

private:
    struct Bucket {
        double Tokens = 0;
        double Last = 0;
    };
    static constexpr int kShards = 16;
    struct Shard {
        std::mutex Mutex;
        std::unordered_map<std::string, Bucket> Buckets;
        double LastSweep = 0;
    };
    Shard& ShardOf(const std::string& client);
    void Sweep(Shard& shard, double now);

    double _rate;
    double _burst;
    size_t _maxPerShard;
    Shard _shards[kShards];
};

}  // namespace server
