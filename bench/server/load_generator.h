#pragma once
// A load generator of the benchmarks' own: keep-alive connections driven by a few threads on
// Asio, each request made by a callback when it is sent, so every body can be new and signed
// as the client signs it. Latency is from the first byte sent to the last byte of the answer;
// the rate is answered requests over the wall time of the run.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct LoadRequest {
    bool Get = false;
    std::string Target;
    std::string Body;
    std::vector<std::pair<std::string, std::string>> Headers;
};

struct LoadResult {
    double Rps = 0, P50 = 0, P99 = 0;  // answered requests a second; latency in ms
    int64_t Answered = 0, Errors = 0;
    double CpuSeconds = 0;  // what the generator's own threads took
};

struct LoadOptions {
    int Port = 0;
    int Connections = 64;
    int Threads = 2;
    double Seconds = 3.0;
    // An answer counts only with HTTP 200 and, when set, a body starting {"code":0,.
    bool ExpectCode0 = true;
    // CPUs the generator's threads run on ("2,3"); empty: wherever the process runs.
    std::string Cpus;
};

// Makes the n-th request of a connection.
using MakeLoadRequest = std::function<void(int connection, uint64_t n, LoadRequest& out)>;

LoadResult RunLoadGenerator(const LoadOptions& options, const MakeLoadRequest& make);

// Moves the calling thread onto the CPUs of a list such as "2,3"; false when the list is empty
// or the move failed.
bool PinThisThread(const std::string& cpus);

}  // namespace bench
