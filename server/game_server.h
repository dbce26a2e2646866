#pragma once
// The HTTP side: routes every API path, checks each request before any game logic (size,
// JSON shape, signature over the exact body, timestamp freshness, token, player id), runs the
// rule inside one transaction and answers JSON.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/game_rules.h"
#include "server/game_tables.h"
#include "server/http/http_server.h"
#include "server/rate_limiter.h"
#include "server/server_metrics.h"
#include "server/server_settings.h"
#include "server/storage.h"
#include "server/token_cache.h"

namespace server {

class GameServer {
public:
    GameServer(ServerSettings settings, const GameTables& tables, Storage& storage, CdKeyTable cdKeys = {});
    ~GameServer();

    // Binds the address and port (port 0: any free port). False when it cannot.
    bool Bind(std::string& error);
    int Port() const { return _port; }
    // Serves until Stop().
    void Run();
    // Stops accepting and gives the requests in flight graceSeconds to answer.
    void Stop(double graceSeconds = 5.0);

    const ServerMetrics& Metrics() const { return _metrics; }
    int OpenConnections() const { return _http.OpenConnections(); }

private:
    enum class Kind { Login, Write, Read };
    using Rule = RuleAnswer (GameServer::*)(StorageTx&, int64_t, const engine::json::Json&, int64_t) const;
    // A read answered from memory alone: false when only its Rule can answer it.
    using MemoryRule = bool (GameServer::*)(int64_t, int64_t, RuleAnswer&) const;

    // What the envelope checks of a request found, for the rest of its way.
    struct Envelope {
        int64_t Now = 0;
        std::string Client;   // the player's address
        std::string Address;  // its rate limit's bucket
        std::string Token, TokenHash;
        engine::json::Json Body;
        int64_t BodyPlayer = 0;
        std::vector<GameRules::RequestKey> OnceKeys;
        std::optional<bool> Allowed;  // the player's own rate limit, once asked
    };

    void Route(const char* path, Kind kind, Rule rule, MemoryRule memory = nullptr);
    // The checks before any game logic, without storage: the answer when the request is refused.
    std::optional<HttpAnswer> Check(const HttpRequest& req, Kind kind, Envelope& env);
    // A read answered with the token and the data in memory; nothing when it needs the storage.
    std::optional<HttpAnswer> FromMemory(const HttpRequest& req, MemoryRule memory, Envelope& env);
    // The rule in its transaction, on a worker.
    HttpAnswer Finish(const HttpRequest& req, Kind kind, Rule rule, Envelope& env);
    // The same queued to the storage's writer from the I/O thread; answered through the reply.
    void Write(const HttpRequest& req, Kind kind, Rule rule, Envelope env, HttpServer::Reply reply);
    // Runs inside the request's transaction; answers whether its changes are to be kept.
    bool RunRule(StorageTx& tx, Kind kind, Rule rule, Envelope& env, RuleAnswer& result);
    // The answer of a transaction that ran, or failed.
    HttpAnswer Finished(const HttpRequest& req, Envelope& env, RuleAnswer& result, bool ran);
    HttpAnswer Answer(const std::string& path, const Envelope& env, RuleAnswer& result);
    // A refusal before any rule ran, answered, logged and counted as a rule's refusal is.
    HttpAnswer Refused(const Envelope& env, const std::string& path, int code, const std::string& why);
    // False with the refusal when the token's player may not go on with the request.
    bool PlayerAdmitted(Envelope& env, int64_t playerId, RuleAnswer& refusal);
    // The token's player, from memory when it is there, else from the database.
    std::optional<int64_t> FindToken(StorageTx& tx, const std::string& tokenHash, int64_t now);
    HttpServer::Options HttpOptions();
    // The access log line and the metrics of one answered request.
    void Answered(const HttpExchange& exchange);

    RuleAnswer DoComplete(StorageTx& tx, int64_t p, const engine::json::Json& b, int64_t n) const {
        return _rules.Complete(tx, p, b, n);
    }
    RuleAnswer DoConsume(StorageTx& tx, int64_t p, const engine::json::Json& b, int64_t n) const {
        return _rules.Consume(tx, p, b, n);
    }
    RuleAnswer DoUpgrade(StorageTx& tx, int64_t p, const engine::json::Json& b, int64_t n) const {
        return _rules.UpgradeColor(tx, p, b, n);
    }
    RuleAnswer DoBoxList(StorageTx& tx, int64_t p, const engine::json::Json& b, int64_t n) const {
        return _rules.BoxList(tx, p, b, n);
    }
    RuleAnswer DoBox(StorageTx& tx, int64_t p, const engine::json::Json& b, int64_t n) const {
        return _rules.BoxClaim(tx, p, b, n);
    }
    RuleAnswer DoSignList(StorageTx& tx, int64_t p, const engine::json::Json& b, int64_t n) const {
        return _rules.SignInList(tx, p, b, n);
    }
    RuleAnswer DoSign(StorageTx& tx, int64_t p, const engine::json::Json& b, int64_t n) const {
        return _rules.SignIn(tx, p, b, n);
    }
    RuleAnswer DoTaskList(StorageTx& tx, int64_t p, const engine::json::Json& b, int64_t n) const {
        return _rules.TaskList(tx, p, b, n);
    }
    RuleAnswer DoTask(StorageTx& tx, int64_t p, const engine::json::Json& b, int64_t n) const {
        return _rules.TaskClaim(tx, p, b, n);
    }
    RuleAnswer DoAchievement(StorageTx& tx, int64_t p, const engine::json::Json& b, int64_t n) const {
        return _rules.AchievementClaim(tx, p, b, n);
    }
    RuleAnswer DoCdKey(StorageTx& tx, int64_t p, const engine::json::Json& b, int64_t n) const {
        return _rules.RedeemCdKey(tx, p, b, n);
    }
    RuleAnswer DoTotalRank(StorageTx& tx, int64_t p, const engine::json::Json&, int64_t n) const {
        return _rules.Rank(tx, p, Board::Total, n);
    }
    RuleAnswer DoWeeklyRank(StorageTx& tx, int64_t p, const engine::json::Json&, int64_t n) const {
        return _rules.Rank(tx, p, Board::Weekly, n);
    }
    RuleAnswer DoDailyRank(StorageTx& tx, int64_t p, const engine::json::Json&, int64_t n) const {
        return _rules.Rank(tx, p, Board::Daily, n);
    }
    bool MemoryTotalRank(int64_t p, int64_t n, RuleAnswer& out) const {
        return _rules.RankFromMemory(p, Board::Total, n, out);
    }
    bool MemoryWeeklyRank(int64_t p, int64_t n, RuleAnswer& out) const {
        return _rules.RankFromMemory(p, Board::Weekly, n, out);
    }
    bool MemoryDailyRank(int64_t p, int64_t n, RuleAnswer& out) const {
        return _rules.RankFromMemory(p, Board::Daily, n, out);
    }

    ServerSettings _settings;
    const GameTables& _tables;
    Storage& _storage;
    // Where only this server changes the tokens; nullptr where they are looked up every time.
    std::unique_ptr<TokenCache> _tokens;
    GameRules _rules;
    RateLimiter _limiter;
    ServerMetrics _metrics;
    HttpServer _http;
    int _port = 0;
};

}  // namespace server
