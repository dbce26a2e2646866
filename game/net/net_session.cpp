#include "game/net/net_session.h"

#include "engine/net/http_client.h"
#include "framework/base/lum_log.h"
#include "protocol/net_header.h"

namespace game {

namespace NetHeader = protocol::NetHeader;

void NetSession::Begin(const std::string& xtoken, const std::string& postJson, const std::string& ac,
                       const std::string& idempotencyKey, int timeoutMs) {
    if (Url.empty()) {
        fw::LumLog::LogE("NetSession Begin Url Error");
        _isOver = _isError = true;
        return;
    }
    engine::HttpRequest request;
    request.Url = Url;
    request.Method = engine::HttpMethod::Post;
    request.Headers = {{std::string(NetHeader::ContentType), std::string(NetHeader::JsonContentType)},
                       {std::string(NetHeader::XToken), xtoken}};
    // Before login the token is empty and the header is left out altogether.
    if (!ac.empty()) request.Headers.emplace_back(std::string(NetHeader::Token), ac);
    if (!idempotencyKey.empty())
        request.Headers.emplace_back(std::string(NetHeader::IdempotencyKey), idempotencyKey);
    request.Body = postJson;
    request.TimeoutMs = timeoutMs;
    _isOver = _isError = false;
    _worker = _client.Start(std::move(request));
    // A request the transfer engine refuses fails like a lost connection, on the next look,
    // so its caller is never left waiting.
    _refused = _worker == 0;
}

void NetSession::Update() {
    if (IsOver) return;
    if (_isError || _isOver) {
        Stop();
        IsOver = true;
        return;
    }
    if (_refused) {
        _refused = false;
        fw::LumLog::LogE("NetSession Net Error:the request could not start");
        _isOver = _isError = true;
        NetSessionDelegate handler = std::move(Handler);
        Handler = nullptr;
        if (handler) handler(true, std::string());
        return;
    }
    if (_worker == 0) {
        IsOver = true;
        return;
    }
    const engine::HttpResponse* r = _client.Find(_worker);
    if (r == nullptr) {
        IsOver = true;
        return;
    }
    if (!r->Done) return;
    Status = r->Status;
    NetSessionDelegate handler = std::move(Handler);
    Handler = nullptr;
    if (r->Failed()) {
        fw::LumLog::LogE("NetSession Net Error:" + r->Error);
        _isOver = _isError = true;
        if (handler) handler(true, std::string());
        return;
    }
    _isOver = true;
    // The answer outlives the transfer: the handler may start requests that reuse the pool.
    const std::string body = r->Body;
    if (handler) handler(false, body);
}

void NetSession::Stop() {
    _isOver = true;
    // Zero means no transfer is held. Resetting it after the release keeps a second Stop from
    // releasing the same one again.
    if (_worker != 0) {
        _client.Release(_worker);
        _worker = 0;
    }
}

}  // namespace game
