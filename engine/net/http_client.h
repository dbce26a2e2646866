#pragma once
// Asynchronous HTTP on the main loop. Transfers run inside libcurl's multi interface; Poll()
// moves them forward without blocking (one epoll_wait over the transfers' sockets, then only
// the sockets that are ready), so a frame pays for what arrived, not for what is in flight.
// Nothing here ever runs off the calling thread: every result is read after Poll().
//
//   engine::HttpClient http;
//   uint32_t id = http.Start({.Url = "https://example.invalid/time"});
//   ... each frame: http.Poll(); if (auto* r = http.Find(id); r && r->Done) { use r; http.Release(id); }

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

enum class HttpMethod { Get, Post };

struct HttpRequest {
    std::string Url;
    HttpMethod Method = HttpMethod::Get;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;  // sent as is with a POST
    // Limit of the whole transfer in milliseconds; 0 for none.
    int TimeoutMs = 10000;
    // Limit of connecting (name lookup, TCP, TLS) in milliseconds; 0 for the transfer's.
    int ConnectTimeoutMs = 0;
    // A transfer that receives nothing for this long ends as a timeout; 0 for no such limit.
    // Rounded up to whole seconds.
    int StallTimeoutMs = 0;
    bool FollowRedirects = true;
    int MaxRedirects = 8;
    // HTTP/1.0 instead of the newest version both sides speak.
    bool Http10 = false;
    std::string UserAgent;
    std::string Cookies;  // "name=value; name2=value2"
    // The body is handed out in pieces through Read() instead of kept whole.
    bool Streamed = false;
};

enum class HttpFailure {
    None,
    Network,  // no connection, name unknown, TLS refused, body cut short, too many redirects
    Timeout,
    Http,  // an answer with status 400 or above
    Aborted,
};

struct HttpResponse {
    // The final answer's status line and headers have arrived (redirects and 1xx not counted).
    bool Responded = false;
    bool Done = false;
    long Status = 0;
    int64_t ContentLength = -1;  // -1 when the answer does not say
    HttpFailure Failure = HttpFailure::None;
    std::string Error;  // what went wrong, for a log line; empty on success
    std::string Body;   // the whole body when not streamed
    bool Failed() const { return Failure != HttpFailure::None; }
};

class HttpClient {
public:
    struct Options {
        // Parallel connections to one host; further transfers wait for a free one and
        // reuse it instead of opening more.
        int MaxHostConnections = 16;
        // A PEM file of extra certificate authorities (a self-signed local server); empty
        // for the system's store. Verification of peer and host name stays on either way.
        std::string CaFile;
    };

    HttpClient();
    explicit HttpClient(Options options);
    ~HttpClient();  // aborts whatever still runs
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The id of the new transfer (never 0), or 0 with an error line when it cannot start.
    uint32_t Start(HttpRequest request);
    // Moves every transfer forward as far as it can without waiting.
    void Poll();
    // The transfer's state; nullptr for an unknown id.
    const HttpResponse* Find(uint32_t id) const;
    // Streamed transfers: moves up to max bytes received so far into dst; 0 when nothing waits.
    size_t Read(uint32_t id, char* dst, size_t max);
    // Bytes received and not yet read.
    size_t Buffered(uint32_t id) const;
    // Stops the transfer if it still runs and forgets it.
    void Release(uint32_t id);
    // Transfers started and not released.
    int Count() const { return static_cast<int>(_transfers.size()); }
    // Of those, the ones not over yet.
    int Running() const;

    // A blocking transfer on the calling thread (the few callers that must wait).
    static HttpResponse Perform(const HttpRequest& request, const std::string& caFile = "");

    // The extra certificate authorities of clients made without their own (a build setting).
    static void SetDefaultCaFile(std::string caFile);
    static const std::string& DefaultCaFile();

    struct Transfer;

private:
    static int OnSocket(void* easy, int fd, int what, void* self, void* socketp);
    static int OnTimer(void* multi, long timeoutMs, void* self);
    void Drive(int fd, int events);
    void Collect();

    Options _options;
    void* _multi = nullptr;
    int _epoll = -1;
    // Steady-clock milliseconds at which curl wants its timer run; -1 for none.
    int64_t _timerDue = -1;
    uint32_t _nextId = 1;
    std::unordered_map<uint32_t, std::unique_ptr<Transfer>> _transfers;
};

}  // namespace engine
