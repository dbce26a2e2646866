#pragma once
// A proxy on a free loopback port in front of a real server, one request per connection,
// that can spoil the exchange on purpose: change a byte of the request body on its way, or
// forward the request and close the connection before the answer gets back, or put an
// unreadable body in its place.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

class LoopbackProxy {
public:
    enum class Mode { Forward, ChangeBodyByte, DropAnswer, GarbleAnswer };

    explicit LoopbackProxy(int upstreamPort);
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    void SetMode(Mode mode) { _mode = mode; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port); }
    // Requests that reached the upstream server.
    int Forwarded() const { return _forwarded.load(); }
    // The head (request line and headers) of every request seen, in arrival order.
    std::vector<std::string> Heads() const;

private:
    void AcceptLoop();
    void Serve(int client);

    int _upstreamPort;
    int _listen = -1;
    int _port = 0;
    std::atomic<Mode> _mode{Mode::Forward};
    std::atomic<bool> _stop{false};
    std::atomic<int> _forwarded{0};
    std::thread _acceptor;
    mutable std::mutex _mutex;
    std::vector<std::thread> _workers;
    std::vector<std::string> _heads;
};

}  // namespace nettest
