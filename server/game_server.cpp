#include "server/game_server.h"

#include <httplib.h>

#include <chrono>
#include <ctime>

#include "protocol/api_path.h"
#include "protocol/net_code.h"
#include "protocol/net_sign.h"
#include "protocol/time_sync_proto.h"
#include "server/server_log.h"
#include "server/token_util.h"

namespace server {

namespace NetCode = protocol::NetCode;
namespace ApiPath = protocol::ApiPath;

namespace {
constexpr const char* kJson = "application/json;charset=utf-8";

double MonotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

GameServer::GameServer(ServerSettings settings, const GameTables& tables, Storage& storage)
    : _settings(std::move(settings)),
      _tables(tables),
      _storage(storage),
      _rules(tables, RuleOptions{_settings.TokenTtlSeconds, _settings.RankSize}),
      _limiter(_settings.RateLimitPerSecond, _settings.RateBurst) {
    if (!_settings.TlsCertFile.empty()) {
        _http = std::make_unique<httplib::SSLServer>(_settings.TlsCertFile.c_str(), _settings.TlsKeyFile.c_str());
    } else {
        _http = std::make_unique<httplib::Server>();
    }
    const int threads = _settings.Threads;
    _http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Without it every keep-alive answer waits for the peer's delayed ACK.
    _http->set_tcp_nodelay(true);
    _http->set_payload_max_length(_settings.BodyLimit);
    _http->set_keep_alive_max_count(100000);
    _http->set_keep_alive_timeout(30);
    _http->set_read_timeout(10, 0);
    _http->set_write_timeout(10, 0);

    _http->Get(std::string(ApiPath::Time), [](const httplib::Request&, httplib::Response& res) {
        protocol::TimeSycRsp rsp;
        rsp.CurrentTime = static_cast<int64_t>(std::time(nullptr));
        res.set_content(engine::json::ToJson(rsp), kJson);
    });
    Route(ApiPath::Login.data(), Kind::Login, nullptr);
    Route(ApiPath::StageComplete.data(), Kind::Write, &GameServer::DoComplete);
    Route(ApiPath::StageConsume.data(), Kind::Write, &GameServer::DoConsume);
    Route(ApiPath::UpgradeColor.data(), Kind::Write, &GameServer::DoUpgrade);
    Route(ApiPath::BoxList.data(), Kind::Read, &GameServer::DoBoxList);
    Route(ApiPath::Box.data(), Kind::Write, &GameServer::DoBox);
    Route(ApiPath::SignRewardList.data(), Kind::Read, &GameServer::DoSignList);
    Route(ApiPath::SignReward.data(), Kind::Write, &GameServer::DoSign);
    Route(ApiPath::AchievementTaskList.data(), Kind::Read, &GameServer::DoTaskList);
    Route(ApiPath::Task.data(), Kind::Write, &GameServer::DoTask);
    Route(ApiPath::Achievement.data(), Kind::Write, &GameServer::DoAchievement);
    Route(ApiPath::TotalRank.data(), Kind::Read, &GameServer::DoTotalRank);
    Route(ApiPath::WeeklyRank.data(), Kind::Read, &GameServer::DoWeeklyRank);
    Route(ApiPath::DailyRank.data(), Kind::Read, &GameServer::DoDailyRank);
}

GameServer::~GameServer() = default;

bool GameServer::Bind(std::string& error) {
    if (!_http->is_valid()) {
        error = "the TLS certificate or key cannot be used";
        return false;
    }
    if (_settings.Port == 0) {
        _port = _http->bind_to_any_port(_settings.Address.c_str());
    } else {
        _port = _http->bind_to_port(_settings.Address.c_str(), _settings.Port) ? _settings.Port : -1;
    }
    if (_port <= 0) {
        error = "cannot listen on " + _settings.Address + ":" + std::to_string(_settings.Port);
        return false;
    }
    return true;
}

void GameServer::Run() { _http->listen_after_bind(); }

void GameServer::Stop() { _http->stop(); }

void GameServer::Route(const char* path, Kind kind, Rule rule) {
    _http->Post(path, [this, kind, rule](const httplib::Request& req, httplib::Response& res) {
        Handle(req, res, kind, rule);
    });
}

void GameServer::Handle(const httplib::Request& req, httplib::Response& res, Kind kind, Rule rule) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    auto refuse = [&](int code, const std::string& why, int status = 200) {
        ServerLog::Warning("refused " + req.path + " from " + req.remote_addr + ": code " + std::to_string(code) + " (" +
                           why + ")");
        res.status = status;
        res.set_content(GameRules::Refuse(code, why).Body, kJson);
    };

    const std::string token = req.get_header_value("token");
    const std::string tokenHash = token.empty() ? std::string() : TokenUtil::HashToken(token);
    const std::string client = tokenHash.empty() ? "a:" + req.remote_addr : "t:" + tokenHash;
    if (!_limiter.Allow(client, MonotonicSeconds())) return refuse(NetCode::TooManyRequests, "rate limited", 429);

    if (req.body.size() > _settings.BodyLimit) return refuse(NetCode::BadRequest, "body too large");
    auto body = engine::json::Parse(req.body);
    if (!body || !body->is_object()) return refuse(NetCode::BadRequest, "body is not a JSON object");
    auto tsIt = body->find("timestamp");
    if (tsIt == body->end() || !tsIt->is_number_integer()) return refuse(NetCode::BadRequest, "timestamp missing");
    const int64_t ts = tsIt->get<int64_t>();
    if (!protocol::NetSign::Verify(req.body, ts, _settings.SigningKey, req.get_header_value("x-token"))) {
        return refuse(NetCode::BadSignature, "bad signature");
    }
    if (ts < now - _settings.FreshnessSeconds || ts > now + _settings.FreshnessSeconds) {
        return refuse(NetCode::StaleTimestamp, "timestamp outside the window");
    }
    if (kind != Kind::Login) {
        if (token.empty()) return refuse(NetCode::BadToken, "token missing");
        auto pid = body->find("player_id");
        if (pid == body->end() || !pid->is_number_integer()) return refuse(NetCode::BadRequest, "player_id missing");
    }

    auto tx = _storage.Begin(kind != Kind::Read);
    if (!tx) return refuse(NetCode::ServerError, "storage unavailable");
    RuleAnswer result;
    if (kind == Kind::Login) {
        result = _rules.Login(*tx, *body, now);
    } else {
        auto playerId = tx->LookupToken(tokenHash, now);
        if (!playerId) {
            return tx->Failed() ? refuse(NetCode::ServerError, "storage failure")
                                : refuse(NetCode::BadToken, "unknown or expired token");
        }
        if ((*body)["player_id"].get<int64_t>() != *playerId) {
            return refuse(NetCode::ForeignPlayer, "player_id is not the token's player");
        }
        result = (this->*rule)(*tx, *playerId, *body, now);
    }
    if (result.Code != NetCode::Ok) {
        // Nothing of a refused request is kept; the transaction rolls back on destruction.
        ServerLog::Warning("refused " + req.path + " from " + req.remote_addr + ": code " + std::to_string(result.Code) +
                           " (" + result.Why + ")");
    } else if (!tx->Commit()) {
        return refuse(NetCode::ServerError, "commit failed");
    }
    res.set_content(result.Body, kJson);
}

}  // namespace server
