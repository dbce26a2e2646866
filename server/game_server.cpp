#include "server/game_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <ctime>
#include <optional>

#include "protocol/api_path.h"
#include "protocol/net_code.h"
#include "protocol/net_header.h"
#include "protocol/net_sign.h"
#include "protocol/time_sync_proto.h"
#include "server/server_log.h"
#include "server/token_util.h"

namespace server {

namespace NetCode = protocol::NetCode;
namespace ApiPath = protocol::ApiPath;

namespace {
constexpr const char* kJson = protocol::NetHeader::JsonContentType.data();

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
        _http =
            std::make_unique<httplib::SSLServer>(_settings.TlsCertFile.c_str(), _settings.TlsKeyFile.c_str());
    } else {
        _http = std::make_unique<httplib::Server>();
    }
    // The library listens with a backlog of 5; a burst of reconnecting clients overflows it
    // and waits a whole second for the SYN to be sent again. Remember the listening socket so
    // Bind can widen the backlog.
    _http->set_socket_options([this](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        _listenSocket = sock;
    });
    const int threads = _settings.Threads;
    _http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Without it every keep-alive answer waits for the peer's delayed ACK.
    _http->set_tcp_nodelay(true);
    _http->set_payload_max_length(_settings.BodyLimit);
    // A keep-alive connection holds a pool thread while it lasts: closing it after a few
    // requests lets every waiting connection have its turn (the client reconnects at once).
    _http->set_keep_alive_max_count(static_cast<size_t>(_settings.KeepAliveMax));
    _http->set_keep_alive_timeout(5);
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
    if (_listenSocket >= 0) ::listen(_listenSocket, 1024);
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
        ServerLog::Warning("refused " + req.path + " from " + req.remote_addr + ": code " +
                           std::to_string(code) + " (" + why + ")");
        res.status = status;
        res.set_content(GameRules::Refuse(code, why).Body, kJson);
    };

    // A request counts against its address until its token proves valid, then against the
    // token's player: made-up tokens buy no fresh allowance, and the buckets stay one per
    // address and one per real player.
    const std::string address = "a:" + req.remote_addr;
    if (!_limiter.Allow(address, MonotonicSeconds()))
        return refuse(NetCode::TooManyRequests, "rate limited", 429);

    const std::string token = req.get_header_value(protocol::NetHeader::Token.data());
    const std::string tokenHash = token.empty() ? std::string() : TokenUtil::HashToken(token);

    if (req.body.size() > _settings.BodyLimit) return refuse(NetCode::BadRequest, "body too large");
    auto body = engine::json::Parse(req.body);
    if (!body || !body->is_object()) return refuse(NetCode::BadRequest, "body is not a JSON object");
    auto tsIt = body->find("timestamp");
    if (tsIt == body->end() || !tsIt->is_number_integer())
        return refuse(NetCode::BadRequest, "timestamp missing");
    const int64_t ts = protocol::NetSign::SignedTime(tsIt->get<int64_t>(), now);
    if (!protocol::NetSign::Verify(req.body, ts, _settings.SigningKey,
                                   req.get_header_value(protocol::NetHeader::XToken.data()))) {
        return refuse(NetCode::BadSignature, "bad signature");
    }
    if (ts < now - _settings.FreshnessSeconds || ts > now + _settings.FreshnessSeconds) {
        return refuse(NetCode::StaleTimestamp, "timestamp outside the window");
    }
    if (kind != Kind::Login) {
        if (token.empty()) return refuse(NetCode::BadToken, "token missing");
        auto pid = body->find("player_id");
        if (pid == body->end() || !pid->is_number_integer())
            return refuse(NetCode::BadRequest, "player_id missing");
    }

    RuleAnswer result;
    const int64_t bodyPlayer = kind == Kind::Login ? 0 : (*body)["player_id"].get<int64_t>();
    // The token is valid: the request is moved from the address's count to its player's
    // (once, should the job ever be run again).
    std::optional<bool> allowed;
    auto playerAllowed = [&](int64_t playerId) {
        if (!allowed) {
            _limiter.GiveBack(address);
            allowed = _limiter.Allow("p:" + std::to_string(playerId), MonotonicSeconds());
        }
        return *allowed;
    };
    // Runs inside the request's transaction; answers whether its changes are to be kept.
    auto job = [&](StorageTx& tx) {
        if (kind == Kind::Login) {
            result = _rules.Login(tx, *body, now);
        } else {
            auto playerId = tx.LookupToken(tokenHash, now);
            if (!playerId) {
                result = tx.Failed() ? GameRules::Refuse(NetCode::ServerError, "storage failure")
                                     : GameRules::Refuse(NetCode::BadToken, "unknown or expired token");
            } else if (!playerAllowed(*playerId)) {
                result = GameRules::Refuse(NetCode::TooManyRequests, "rate limited");
            } else if (bodyPlayer != *playerId) {
                result = GameRules::Refuse(NetCode::ForeignPlayer, "player_id is not the token's player");
            } else {
                result = (this->*rule)(tx, *playerId, *body, now);
            }
        }
        return result.Code == NetCode::Ok;
    };
    // A storage failure keeps nothing and may pass, so it goes out as an HTTP error: the client
    // takes that as a transport failure and sends again (a level end is retried), where an
    // error code would make it give the run up.
    if (!_storage.Run(kind != Kind::Read, job)) return refuse(NetCode::ServerError, "storage failure", 503);
    if (result.Code != NetCode::Ok) {
        // Nothing of a refused request is kept.
        ServerLog::Warning("refused " + req.path + " from " + req.remote_addr + ": code " +
                           std::to_string(result.Code) + " (" + result.Why + ")");
        if (result.Code == NetCode::ServerError) res.status = 503;
        if (result.Code == NetCode::TooManyRequests) res.status = 429;
    }
    res.set_content(result.Text(), kJson);
}

}  // namespace server
