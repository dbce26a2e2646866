#pragma once
// One request to the game server in flight: posted at Begin, looked at once per frame, its
// handler called once with the answer or a transport failure, then finished.

#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class HttpClient;
}

namespace game {

// (isError, the answer's text; empty on a transport failure)
using NetSessionDelegate = std::function<void(bool, const std::string&)>;

class NetSession {
public:
    explicit NetSession(engine::HttpClient& client) : _client(client) {}
    ~NetSession() { Stop(); }
    NetSession(const NetSession&) = delete;
    NetSession& operator=(const NetSession&) = delete;

    // idempotencyKey: sent as "Idempotency-Key" when not empty.
    void Begin(const std::string& xtoken, const std::string& postJson, const std::string& ac,
               const std::string& idempotencyKey, int timeoutMs);
    void Update();
    void Stop();

    std::uint32_t Id = 0;
    std::string Url;
    std::string Api;
    NetSessionDelegate Handler;
    bool IsOver = false;
    // The HTTP status of the answer, set before the handler is called; 0 without one.
    long Status = 0;

private:
    engine::HttpClient& _client;
    std::uint32_t _worker = 0;
    bool _isOver = false;
    bool _isError = false;
    bool _refused = false;
};

}  // namespace game
