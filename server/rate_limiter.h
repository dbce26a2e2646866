#pragma once
// Per-client token buckets. A client is its token when it has one, else its address.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimiter {
public:
    // perSecond 0 turns limiting off.
    RateLimiter(double perSecond, double burst) : _rate(perSecond), _burst(burst) {}
    // True when the client may make one more request at time nowSeconds (monotonic).
    bool Allow(const std::string& client, double nowSeconds);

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
    double _rate;
    double _burst;
    Shard _shards[kShards];
};

}  // namespace server
