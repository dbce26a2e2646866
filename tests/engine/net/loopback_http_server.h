#pragma once
// A small HTTP/1.1 server of the tests' own on a free loopback port, with answers that go
// wrong on purpose. Each connection runs on a thread of its own; keep-alive is honoured so
// tests can see connections being reused.
//
//   /status/<code>   that status with a short body
//   /delay/<ms>      200 after the delay
//   /bytes/<n>       n bytes with a content length
//   /chunked/<n>     n bytes in chunked encoding
//   /truncated       claims 100 bytes, sends 10 and closes
//   /stall           claims 100 bytes, sends 10, then stays silent with the connection open
//   /silent          reads the request and never answers
//   /loop            redirects to itself
//   /redirect        redirects to /bytes/5
//   /echo            the request as JSON: method, path, headers (lower-case names), body
//   anything set with Route(): that fixed answer

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

class LoopbackHttpServer {
public:
    struct Seen {
        std::string Method;
        std::string Path;
        std::map<std::string, std::string> Headers;  // lower-case names
        std::string Body;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return _port; }
    std::string Url(const std::string& path) const;
    void Route(const std::string& path, int status, std::string body, std::string contentType = "text/plain");
    // One answer for the next request of the path, before its Route()d one; several queue up.
    void RouteOnce(const std::string& path, int status, std::string body,
                   std::string contentType = "application/json");

    // While held, the answers of Route()d paths wait (the requests are counted as they come), so
    // a test can act while an answer is certainly still on its way; Release sends them.
    void Hold();
    void Release();

    int Hits(const std::string& path) const;
    int Connections() const { return _connections.load(); }
    std::vector<Seen> Requests() const;
    // The bytes /bytes/<n> and /chunked/<n> send.
    static std::string Pattern(size_t n);

private:
    struct Fixed {
        int Status = 200;
        std::string Body;
        std::string ContentType;
    };

    void AcceptLoop();
    void Serve(int fd);
    // False when the connection is to be closed after this request.
    bool Answer(int fd, const Seen& request, bool keepAlive);
    // Waits up to ms, less when the server stops; false when it stopped.
    bool Wait(int ms);

    int _listen = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    bool _held = false;
    std::atomic<int> _connections{0};
    std::thread _acceptor;
    mutable std::mutex _mutex;
    std::condition_variable _stopped;
    std::vector<std::thread> _workers;
    std::vector<int> _open;
    std::map<std::string, Fixed> _routes;
    std::map<std::string, std::deque<Fixed>> _once;
    std::vector<Seen> _seen;
};

}  // namespace nettest
