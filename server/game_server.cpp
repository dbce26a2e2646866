#include "server/game_server.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <utility>

#include "protocol/api_path.h"
#include "protocol/net_code.h"
#include "protocol/net_header.h"
#include "protocol/net_sign.h"
#include "protocol/time_sync_proto.h"
#include "server/avatar_files.h"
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

HttpServer::Options GameServer::HttpOptions() {
    const ServerSettings& s = _settings;
    HttpServer::Options o;
    o.Limits.HeaderBytes = s.HeaderLimit;
    o.Limits.MaxHeaders = s.MaxHeaders;
    o.Limits.BodyBytes = s.BodyLimit;
    o.Limits.RequestSeconds = s.RequestTimeout;
    o.Limits.IdleSeconds = s.IdleTimeout;
    o.Limits.KeepAliveSeconds = s.KeepAliveTimeout;
    o.Limits.KeepAliveMax = s.KeepAliveMax;
    o.Limits.ConnectionsPerAddress = s.ConnectionsPerAddress;
    // A balancer carries the connections of many players: it caps them per player itself.
    o.Uncapped = [this](const std::string& address) { return _settings.Proxies.Trusts(address); };
    o.IoThreads = s.IoThreads;
    o.Workers = s.Threads;
    o.TlsCertFile = s.TlsCertFile;
    o.TlsKeyFile = s.TlsKeyFile;
    o.OnAnswered = [this](const HttpExchange& e) { Answered(e); };
    return o;
}

void GameServer::Answered(const HttpExchange& e) {
    _metrics.Request(e.Path, e.Status, e.Seconds);
    if (!ServerLog::Writes(ServerLog::Level::Info)) return;
    // Never the token, the signature or the body: the path, the outcome and how long it took.
    ServerLog::Info("request", engine::json::Json{
                                   {"id", e.Id.Text()},
                                   {"method", e.Method.empty() ? "-" : e.Method},
                                   {"path", e.Path.empty() ? "-" : e.Path},
                                   {"status", e.Status},
                                   {"ms", static_cast<double>(static_cast<int64_t>(e.Seconds * 1e5)) / 100.0},
                                   {"from", e.RemoteAddress}});
}

GameServer::GameServer(ServerSettings settings, const GameTables& tables, Storage& storage, CdKeyTable cdKeys)
    : _settings(std::move(settings)),
      _tables(tables),
      _storage(storage),
      _tokens(storage.TokensChangeOnlyHere() ? std::make_unique<TokenCache>() : nullptr),
      _rules(tables, RuleOptions{_settings.TokenTtlSeconds, _settings.RankSize, std::move(cdKeys),
                                 [this](double seconds) { _metrics.RankStaleness(seconds); },
                                 [this](int64_t playerId) {
                                     if (_tokens) _tokens->Forget(playerId);
                                 }}),
      _limiter(_settings.RateLimitPerSecond, _settings.RateBurst),
      _http(HttpOptions()) {
    // The clock needs nothing but the clock: answered on the I/O thread.
    _http.Route(
        "GET", std::string(ApiPath::Time),
        [offset = _settings.ClockOffsetSeconds](const HttpRequest&) {
            // Its text changes once a second: each I/O thread writes it once a second.
            thread_local protocol::TimeSycRsp rsp{-1};
            thread_local std::string text;
            const int64_t now = static_cast<int64_t>(std::time(nullptr)) + offset;
            if (now != rsp.CurrentTime) {
                rsp.CurrentTime = now;
                text = engine::json::ToJson(rsp);
            }
            return HttpAnswer{200, text, kJson};
        },
        true);
    _metrics.KnowPath(std::string(ApiPath::Time));
    // The stock avatars, from memory: only the pictures found at start have a path.
    for (auto& [path, bytes] : AvatarFiles::Load(_settings.ContentDir)) {
        _http.Route(
            "GET", path,
            [picture = std::move(bytes)](const HttpRequest&) {
                return HttpAnswer{200, picture, "image/png"};
            },
            true);
    }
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
    Route(ApiPath::TotalRank.data(), Kind::Read, &GameServer::DoTotalRank, &GameServer::MemoryTotalRank);
    Route(ApiPath::WeeklyRank.data(), Kind::Read, &GameServer::DoWeeklyRank, &GameServer::MemoryWeeklyRank);
    Route(ApiPath::DailyRank.data(), Kind::Read, &GameServer::DoDailyRank, &GameServer::MemoryDailyRank);
    Route(ApiPath::CdKey.data(), Kind::Write, &GameServer::DoCdKey);
}

GameServer::~GameServer() = default;

bool GameServer::Bind(std::string& error) {
    if (!_http.Bind(_settings.Address, _settings.Port, error)) return false;
    _port = _http.Port();
    return true;
}

void GameServer::Run() { _http.Run(); }

void GameServer::Stop(double graceSeconds) { _http.Stop(graceSeconds); }

// The envelope checks run on the I/O thread, and so does a read that memory can answer. A write
// that the storage queues without waiting goes to it from there, and its answer comes back from
// the writer to the connection's I/O thread; everything else goes on on a worker, with what the
// checks found.
void GameServer::Route(const char* path, Kind kind, Rule rule, MemoryRule memory) {
    _metrics.KnowPath(path);
    _http.RouteSplit("POST", path,
                     [this, kind, rule, memory](const HttpRequest& req, HttpServer::Later& later) {
                         Envelope env;
                         if (auto refused = Check(req, kind, env)) return std::move(*refused);
                         if (memory) {
                             if (auto answered = FromMemory(req, memory, env)) return std::move(*answered);
                         }
                         if (kind != Kind::Read && _storage.WritesWithoutWaiting()) {
                             later.Elsewhere = [this, &req, kind, rule,
                                                env = std::move(env)](HttpServer::Reply reply) mutable {
                                 Write(req, kind, rule, std::move(env), std::move(reply));
                             };
                         } else {
                             later.OnWorker = [this, &req, kind, rule, env = std::move(env)]() mutable {
                                 return Finish(req, kind, rule, env);
                             };
                         }
                         return HttpAnswer{};
                     });
}

std::optional<int64_t> GameServer::FindToken(StorageTx& tx, const std::string& tokenHash, int64_t now) {
    if (!_tokens) return tx.LookupToken(tokenHash, now);
    if (auto playerId = _tokens->Find(tokenHash, now)) return playerId;
    // The count must be taken before the read's snapshot begins: on SQLite a read transaction's
    // snapshot starts at its first statement, so nothing may be read in this transaction before
    // the look-up below, or a login committed in between could have its cut token kept.
    const uint64_t generation = _tokens->Generation();
    auto grant = tx.LookupTokenGrant(tokenHash, now);
    if (!grant) return std::nullopt;
    _tokens->Remember(tokenHash, grant->PlayerId, grant->ExpiresAt, generation);
    return grant->PlayerId;
}

HttpAnswer GameServer::Refused(const Envelope& env, const std::string& path, int code,
                               const std::string& why) {
    RuleAnswer refusal = GameRules::Refuse(code, why);
    return Answer(path, env, refusal);
}

std::optional<HttpAnswer> GameServer::Check(const HttpRequest& req, Kind kind, Envelope& env) {
    env.Now = static_cast<int64_t>(std::time(nullptr)) + _settings.ClockOffsetSeconds;
    const int64_t now = env.Now;
    // Behind a trusted balancer the player's address comes from its forwarding header.
    env.Client = _settings.Proxies.ClientAddress(req.RemoteAddress, req.Headers);
    auto refuse = [&](int code, const std::string& why) { return Refused(env, req.Path, code, why); };

    // A request counts against its address until its token proves valid, then against the
    // token's player: made-up tokens buy no fresh allowance, and the buckets stay one per
    // address and one per real player.
    env.Address = "a:" + env.Client;
    if (!_limiter.Allow(env.Address, MonotonicSeconds()))
        return refuse(NetCode::TooManyRequests, "rate limited");

    env.Token = req.Header(protocol::NetHeader::Token);
    env.TokenHash = env.Token.empty() ? std::string() : TokenUtil::HashToken(env.Token);

    if (req.Body.size() > _settings.BodyLimit) return refuse(NetCode::BadRequest, "body too large");
    auto body = engine::json::Parse(req.Body);
    if (!body || !body->is_object()) return refuse(NetCode::BadRequest, "body is not a JSON object");
    env.Body = std::move(*body);
    auto tsIt = env.Body.find("timestamp");
    if (tsIt == env.Body.end() || !tsIt->is_number_integer())
        return refuse(NetCode::BadRequest, "timestamp missing");
    const int64_t ts = protocol::NetSign::SignedTime(tsIt->get<int64_t>(), now);
    if (!protocol::NetSign::Verify(req.Body, ts, _settings.SigningKey,
                                   req.Header(protocol::NetHeader::XToken))) {
        return refuse(NetCode::BadSignature, "bad signature");
    }
    if (ts < now - _settings.FreshnessSeconds || ts > now + _settings.FreshnessSeconds) {
        return refuse(NetCode::StaleTimestamp, "timestamp outside the window");
    }
    if (kind != Kind::Login) {
        if (env.Token.empty()) return refuse(NetCode::BadToken, "token missing");
        auto pid = env.Body.find("player_id");
        if (pid == env.Body.end() || !pid->is_number_integer())
            return refuse(NetCode::BadRequest, "player_id missing");
        // The wire's player id is 32 bits: a wider one would otherwise meet the token check.
        if (pid->is_number_unsigned() ? !std::in_range<int>(pid->get<uint64_t>())
                                      : !std::in_range<int>(pid->get<int64_t>()))
            return refuse(NetCode::BadRequest, "player_id out of range");
        env.BodyPlayer = pid->get<int64_t>();
    }

    // A state change is applied once: its retries and exact replays are answered as repeats.
    std::string unusable;
    if (kind == Kind::Write &&
        !GameRules::RequestKeys(req.Path, req.Header(protocol::NetHeader::IdempotencyKey), env.Body,
                                req.Header(protocol::NetHeader::XToken), _settings.FreshnessSeconds,
                                env.OnceKeys, unusable)) {
        return refuse(NetCode::BadRequest, unusable);
    }
    return std::nullopt;
}

// The token is valid: the request is moved from the address's count to its player's (once,
// however many times this is asked), and it must be about the token's own player.
bool GameServer::PlayerAdmitted(Envelope& env, int64_t playerId, RuleAnswer& refusal) {
    if (!env.Allowed) {
        _limiter.GiveBack(env.Address);
        env.Allowed = _limiter.Allow("p:" + std::to_string(playerId), MonotonicSeconds());
    }
    if (!*env.Allowed) {
        refusal = GameRules::Refuse(NetCode::TooManyRequests, "rate limited");
        return false;
    }
    if (env.BodyPlayer != playerId) {
        refusal = GameRules::Refuse(NetCode::ForeignPlayer, "player_id is not the token's player");
        return false;
    }
    return true;
}

std::optional<HttpAnswer> GameServer::FromMemory(const HttpRequest& req, MemoryRule memory, Envelope& env) {
    if (!_tokens) return std::nullopt;
    auto playerId = _tokens->Find(env.TokenHash, env.Now);
    if (!playerId) return std::nullopt;
    RuleAnswer result;
    if (PlayerAdmitted(env, *playerId, result) && !(this->*memory)(*playerId, env.Now, result))
        return std::nullopt;
    return Answer(req.Path, env, result);
}

bool GameServer::RunRule(StorageTx& tx, Kind kind, Rule rule, Envelope& env, RuleAnswer& result) {
    const int64_t now = env.Now;
    if (kind == Kind::Login) {
        result = _rules.Login(tx, env.Body, now);
    } else {
        if (!env.OnceKeys.empty()) GameRules::ReadAhead(tx, env.TokenHash, env.BodyPlayer, env.OnceKeys, now);
        auto playerId = FindToken(tx, env.TokenHash, now);
        if (!playerId) {
            result = tx.Failed() ? GameRules::Refuse(NetCode::ServerError, "storage failure")
                                 : GameRules::Refuse(NetCode::BadToken, "unknown or expired token");
        } else if (PlayerAdmitted(env, *playerId, result)) {
            auto run = [&] { return (this->*rule)(tx, *playerId, env.Body, now); };
            result = env.OnceKeys.empty() ? run() : _rules.Once(tx, *playerId, env.OnceKeys, now, run);
        }
    }
    return result.Code == NetCode::Ok;
}

HttpAnswer GameServer::Finish(const HttpRequest& req, Kind kind, Rule rule, Envelope& env) {
    RuleAnswer result;
    const double txStart = MonotonicSeconds();
    const bool ran =
        _storage.Run(kind != Kind::Read, [&](StorageTx& tx) { return RunRule(tx, kind, rule, env, result); });
    _metrics.Transaction(MonotonicSeconds() - txStart);
    return Finished(req, env, result, ran);
}

void GameServer::Write(const HttpRequest& req, Kind kind, Rule rule, Envelope env, HttpServer::Reply reply) {
    // What the job and its answer share, on the writer and then on the I/O thread.
    struct Pending {
        Envelope Env;
        RuleAnswer Result;
        double Start = 0;
    };
    auto p = std::make_shared<Pending>();
    p->Env = std::move(env);
    p->Start = MonotonicSeconds();
    auto job = [this, kind, rule, p](StorageTx& tx) { return RunRule(tx, kind, rule, p->Env, p->Result); };
    // On the writer once committed: the answer's text is made on the I/O thread.
    auto done = [this, &req, p, reply](bool ran) {
        _metrics.Transaction(MonotonicSeconds() - p->Start);
        reply([this, &req, p, ran] { return Finished(req, p->Env, p->Result, ran); });
    };
    if (!_storage.RunWriteThen(std::move(job), std::move(done)))
        reply([this, &req, p] { return Finished(req, p->Env, p->Result, false); });
}

// A storage failure keeps nothing and may pass, so it goes out as an HTTP error: the client
// takes that as a transport failure and sends again (a level end is retried), where an error
// code would make it give the run up.
HttpAnswer GameServer::Finished(const HttpRequest& req, Envelope& env, RuleAnswer& result, bool ran) {
    if (!ran) return Refused(env, req.Path, NetCode::ServerError, "storage failure");
    if (result.Code == NetCode::Ok && result.AfterCommit) result.AfterCommit();
    return Answer(req.Path, env, result);
}

// The HTTP status follows the answer code, whether the checks or a rule refused.
HttpAnswer GameServer::Answer(const std::string& path, const Envelope& env, RuleAnswer& result) {
    if (result.Code != NetCode::Ok) {
        _metrics.Refusal(result.Code);
        if (result.Code == NetCode::TooManyRequests) _metrics.RateLimited();
        // Nothing of a refused request is kept.
        ServerLog::Warning("refused " + path + " from " + env.Client + ": code " +
                           std::to_string(result.Code) + " (" + result.Why + ")");
    }
    const int status = result.Code == NetCode::ServerError       ? 503
                       : result.Code == NetCode::TooManyRequests ? 429
                                                                 : 200;
    // The text is moved, never copied: a ranking's is a few kilobytes.
    return HttpAnswer{status, result.Write ? result.Write() : std::move(result.Body), kJson};
}

}  // namespace server
