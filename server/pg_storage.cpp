#include "server/pg_storage.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "server/migrations.h"
#include "server/server_log.h"
#include "server/storage_sql.h"

namespace server {

namespace {

// "?" placeholders become $1, $2, ... in order.
std::string Numbered(const char* sql) {
    std::string out;
    // Each placeholder gets a number of its own, so "a = ? AND b = ?" becomes "a = $1 AND b = $2",
    // and a value used twice must be passed twice. A question mark inside a quoted literal would
    // be replaced as well.
    int n = 0;
    for (const char* p = sql; *p; ++p) {
        if (*p == '?') {
            out += '$' + std::to_string(++n);
        } else {
            out += *p;
        }
    }
    return out;
}

// The advisory lock key of the migrations, the same for every server of one database.
constexpr int64_t kMigrationLock = 7314001;

const std::string kLoadPlayerForUpdate = std::string(StorageSql::LoadPlayer) + " FOR UPDATE";
const std::string kLockPlayer = "SELECT player_id FROM players WHERE player_id = ? FOR UPDATE";
// Holds and reads a player's row only when the token is that player's, so that a request with
// another's id and no valid token holds nothing.
const std::string kHoldWithToken = std::string(StorageSql::LoadPlayer) +
                                   " AND EXISTS (SELECT 1 FROM tokens t WHERE t.token_hash = ?"
                                   " AND t.player_id = players.player_id AND t.expires_at > ?) FOR UPDATE";
// A kept answer goes in as two writes sent with the commit: the expired answer under the key
// goes, then the insert fails on a live one, which rolls the whole request back.
constexpr const char* kDeleteExpiredKey =
    "DELETE FROM applied_requests WHERE player_id = ? AND request_key = ? AND expires_at <= ?";
constexpr const char* kInsertKept =
    "INSERT INTO applied_requests (player_id, request_key, answer, expires_at) VALUES (?, ?, ?, ?)";
constexpr const char* kBegin = "BEGIN";
constexpr const char* kCommit = "COMMIT";

// The score change feed in one statement, so the rows, the next position and the totals come
// from one snapshot. The next position is that snapshot's oldest running transaction: every
// transaction whose changes it could not see has that id or a later one. Kind 0 is the
// position, 1 a changed row, 2 the totals of one ranking.
constexpr const char* kScoreChanges =
    "WITH h AS (SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint AS horizon,"
    " extract(epoch FROM clock_timestamp())::float8 AS now)"
    " SELECT 0, 0, 0::bigint, 0::bigint, 0::bigint, '', '', 0::float8, h.horizon, 0::bigint, 0::bigint FROM h"
    " UNION ALL SELECT 1, s.board, s.period, s.player_id, s.score, p.name, p.avatar, h.now - s.changed_at,"
    " 0, 0, 0 FROM scores s JOIN players p ON p.player_id = s.player_id CROSS JOIN h"
    " WHERE (s.change_xid >= ? OR (?::boolean AND s.board <> 1))"
    " AND (s.board = 1 OR (s.board = 2 AND s.period = ?) OR (s.board = 3 AND s.period = ?))"
    " UNION ALL SELECT 2, board, period, 0, 0, '', '', 0, count(*),"
    " mod(sum(score::numeric), 4611686018427387904)::bigint,"
    " mod(sum(player_id::numeric * score), 4611686018427387904)::bigint FROM scores"
    " WHERE ?::boolean AND (board = 1 OR (board = 2 AND period = ?) OR (board = 3 AND period = ?))"
    " GROUP BY board, period";

}  // namespace

// A statement waiting to go with the next round trip; Read sees its result, when it succeeds.
struct PgQueued {
    const void* Key = nullptr;  // prepared under this key; nullptr: sent as it is, without parameters
    std::string Sql;
    std::vector<std::string> Params;
    std::function<void(PGresult*)> Read;
};

struct PgConn {
    PGconn* Conn = nullptr;
    std::string Conninfo;
    std::unordered_map<const void*, std::string> Prepared;  // sql -> statement name
    // Left mid-pipeline by a failure: opened afresh before its next use.
    bool Broken = false;

    ~PgConn() {
        if (Conn) PQfinish(Conn);
    }

    bool Connect(const std::string& conninfo, std::string& error) {
        Conninfo = conninfo;
        Conn = PQconnectdb(conninfo.c_str());
        if (PQstatus(Conn) != CONNECTION_OK) {
            // The message may name host and user, never the password.
            error = std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(Conn);
            return false;
        }
        PQclear(PQexec(Conn, "SET client_min_messages TO warning"));
        return true;
    }

    bool Healthy() {
        if (!Broken && PQstatus(Conn) == CONNECTION_OK) return true;
        Prepared.clear();
        if (Broken) {
            Broken = false;
            PQfinish(Conn);
            std::string error;
            return Connect(Conninfo, error);
        }
        PQreset(Conn);
        return PQstatus(Conn) == CONNECTION_OK;
    }

    bool Exec(const char* sql) {
        PGresult* r = PQexec(Conn, sql);
        // Both statuses are successes: commands such as BEGIN return no rows, while the SELECT
        // that takes the migration lock does.
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok) ServerLog::Error(std::string("postgresql: ") + PQresultErrorMessage(r));
        PQclear(r);
        return ok;
    }

    // The statement's name on this connection, prepared the first time.
    const std::string* Prepare(const void* key, const std::string& sql) {
        auto it = Prepared.find(key);
        if (it == Prepared.end()) {
            std::string name = "s" + std::to_string(Prepared.size());
            PGresult* p = PQprepare(Conn, name.c_str(), Numbered(sql.c_str()).c_str(), 0, nullptr);
            const bool ok = PQresultStatus(p) == PGRES_COMMAND_OK;
            if (!ok) ServerLog::Error(std::string("postgresql prepare: ") + PQresultErrorMessage(p));
            PQclear(p);
            if (!ok) return nullptr;
            it = Prepared.emplace(key, name).first;
        }
        return &it->second;
    }

    // Sends the statements in one round trip (a pipeline) and answers the last one's result,
    // for the caller to clear; the others' results go to their Read. nullptr (and an error
    // line) when one failed: those after it were not run.
    PGresult* Send(std::vector<PgQueued>& batch) {
        std::vector<const std::string*> names;
        for (const auto& q : batch) {
            names.push_back(q.Key ? Prepare(q.Key, q.Sql) : nullptr);
            if (q.Key && !names.back()) return nullptr;
        }
        if (!PQenterPipelineMode(Conn)) {
            ServerLog::Error(std::string("postgresql pipeline: ") + PQerrorMessage(Conn));
            Broken = true;
            return nullptr;
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            std::vector<const char*> values;
            for (const auto& v : batch[i].Params) values.push_back(v.c_str());
            const int sent =
                names[i]
                    ? PQsendQueryPrepared(Conn, names[i]->c_str(), static_cast<int>(values.size()),
                                          values.data(), nullptr, nullptr, 0)
                    : PQsendQueryParams(Conn, batch[i].Sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
            if (!sent) return Lost();
        }
        if (!PQpipelineSync(Conn)) return Lost();
        PGresult* last = nullptr;
        bool ok = true;
        for (size_t i = 0; i < batch.size(); ++i) {
            PGresult* r = PQgetResult(Conn);
            if (!r) return Lost(last);
            const auto st = PQresultStatus(r);
            if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
                if (i + 1 == batch.size()) {
                    last = r;
                    r = nullptr;
                } else if (batch[i].Read) {
                    batch[i].Read(r);
                }
            } else {
                // Those after a failed one come back aborted; the failure itself says why.
                if (st != PGRES_PIPELINE_ABORTED)
                    ServerLog::Error(std::string("postgresql: ") + PQresultErrorMessage(r));
                ok = false;
            }
            PQclear(r);
            // Each statement's results end with a null.
            if (PGresult* extra = PQgetResult(Conn)) {
                PQclear(extra);
                return Lost(last);
            }
        }
        PGresult* sync = PQgetResult(Conn);
        const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
        PQclear(sync);
        if (!synced || !PQexitPipelineMode(Conn)) return Lost(last);
        if (!ok) {
            PQclear(last);
            return nullptr;
        }
        return last;
    }

private:
    PGresult* Lost(PGresult* last = nullptr) {
        PQclear(last);
        ServerLog::Error(std::string("postgresql pipeline: ") + PQerrorMessage(Conn));
        Broken = true;
        return nullptr;
    }
};

namespace {

std::string S(int64_t v) { return std::to_string(v); }

// A NULL column comes back from libpq as an empty string and would read as 0 here; QueryInt tests
// for NULL first.
int64_t Int(PGresult* r, int row, int col) { return std::strtoll(PQgetvalue(r, row, col), nullptr, 10); }

PlayerRow RowOf(PGresult* r) {
    PlayerRow row;
    row.PlayerId = Int(r, 0, 0);
    row.AccountId = PQgetvalue(r, 0, 1);
    row.AccountType = static_cast<int>(Int(r, 0, 2));
    row.Name = PQgetvalue(r, 0, 3);
    row.Avatar = PQgetvalue(r, 0, 4);
    row.DeviceId = PQgetvalue(r, 0, 5);
    row.CreatedAt = Int(r, 0, 6);
    row.LastLogin = Int(r, 0, 7);
    row.State = PQgetvalue(r, 0, 8);
    return row;
}

// Each round trip costs a request more than the statements themselves: BEGIN waits for the
// first read, writes wait for the next read or the commit, and a writing request's first reads
// come together (ReadAhead). A write's failure then comes out there and rolls everything back.
class PgTx : public StorageTx {
public:
    PgTx(PgStorage* owner, PgConn* conn, bool write) : _owner(owner), _conn(conn), _write(write) {
        _queue.push_back({nullptr, kBegin, {}, nullptr});
    }
    ~PgTx() override {
        if (!_done && _begun && !_conn->Broken) _conn->Exec("ROLLBACK");
        _owner->Release(_conn);
    }

    std::optional<int64_t> FindAccount(const std::string& accountId, int accountType) override {
        return QueryInt(StorageSql::FindAccount, {accountId, S(accountType)});
    }

    std::optional<int64_t> InsertPlayer(const PlayerRow& row) override {
        return QueryInt(StorageSql::InsertPlayer,
                        {row.AccountId, S(row.AccountType), row.Name, row.Avatar, row.DeviceId,
                         S(row.CreatedAt), S(row.LastLogin), row.State});
    }

    std::optional<PlayerRow> LoadPlayer(int64_t playerId) override {
        if (Ahead(playerId) && _ahead->Row) {
            std::optional<PlayerRow> row = std::move(_ahead->Row);
            _ahead->Row.reset();
            return row;
        }
        PGresult* r = _write ? Run(&kLoadPlayerForUpdate, kLoadPlayerForUpdate, {S(playerId)})
                             : Run(StorageSql::LoadPlayer, StorageSql::LoadPlayer, {S(playerId)});
        if (!r) return std::nullopt;
        std::optional<PlayerRow> out;
        if (PQntuples(r) > 0) out = RowOf(r);
        PQclear(r);
        return out;
    }

    bool LockPlayer(int64_t playerId) override {
        if (Ahead(playerId)) return true;
        PGresult* r = Run(&kLockPlayer, kLockPlayer, {S(playerId)});
        if (!r) return false;
        PQclear(r);
        return true;
    }

    void ReadAhead(const std::string& tokenHash, int64_t playerId, const std::vector<std::string>& keys,
                   int64_t now) override {
        if (_failed || !_write || keys.empty() || keys.size() > S_FindKeys) return;
        _ahead.emplace();
        _ahead->PlayerId = playerId;
        _ahead->Keys = keys;
        _ahead->Now = now;
        Queue(&kHoldWithToken, kHoldWithToken, {S(playerId), tokenHash, S(now)}, [this](PGresult* r) {
            if (!_ahead || PQntuples(r) == 0) return;
            _ahead->Held = true;
            _ahead->Row = RowOf(r);
        });
        // Run after the hold, so it reads what the player's last holder committed.
        Queue(StorageSql::FindApplied, StorageSql::FindApplied, FindParams(playerId, keys, now),
              [this](PGresult* r) {
                  if (!_ahead) return;
                  _ahead->Found = Found(r, _ahead->Keys);
                  _ahead->Looked = true;
              });
    }

    bool SavePlayer(const PlayerRow& row) override {
        return Command(StorageSql::SavePlayer,
                       {row.Name, row.Avatar, row.DeviceId, S(row.LastLogin), row.State, S(row.PlayerId)});
    }

    bool InsertToken(const std::string& tokenHash, int64_t playerId, int64_t expiresAt) override {
        return Command(StorageSql::InsertToken, {tokenHash, S(playerId), S(expiresAt)});
    }

    std::optional<int64_t> LookupToken(const std::string& tokenHash, int64_t now) override {
        return QueryInt(StorageSql::LookupToken, {tokenHash, S(now)});
    }

    bool KeepNewestTokens(int64_t playerId, const std::string& issuedHash, int keep) override {
        return Command(StorageSql::DeleteOldestTokens, {S(playerId), S(playerId), issuedHash, S(keep)});
    }

    bool SweepExpired(int64_t now) override {
        return Command(StorageSql::DeleteAllExpiredTokens, {S(now)}) &&
               Command(StorageSql::DeleteExpiredApplied, {S(now)});
    }

    std::optional<std::string> FindApplied(int64_t playerId, const std::vector<std::string>& keys,
                                           int64_t now) override {
        if (keys.empty() || keys.size() > S_FindKeys) return std::nullopt;
        if (Ahead(playerId) && _ahead->Looked && _ahead->Keys == keys && _ahead->Now == now) {
            _ahead->Looked = false;
            return std::move(_ahead->Found);
        }
        PGresult* r = Run(StorageSql::FindApplied, StorageSql::FindApplied, FindParams(playerId, keys, now));
        if (!r) return std::nullopt;
        auto found = Found(r, keys);
        PQclear(r);
        return found;
    }

    bool InsertApplied(int64_t playerId, const std::string& key, const std::string& answer, int64_t now,
                       int64_t expiresAt) override {
        return Command(kDeleteExpiredKey, {S(playerId), key, S(now)}) &&
               Command(kInsertKept, {S(playerId), key, answer, S(expiresAt)});
    }

    bool AddScore(Board board, int64_t period, int64_t playerId, int64_t delta, int64_t now) override {
        return Command(StorageSql::AddScore,
                       {S(static_cast<int>(board)), S(period), S(playerId), S(delta), S(now)});
    }

    bool SetScore(Board board, int64_t period, int64_t playerId, int64_t score, int64_t now) override {
        return Command(StorageSql::SetScore,
                       {S(static_cast<int>(board)), S(period), S(playerId), S(score), S(now)});
    }

    std::vector<ScoreRow> ScoresSince(int64_t since, int64_t weekKey, int64_t day) override {
        std::vector<ScoreRow> rows;
        PGresult* r = Run(StorageSql::ScoresSince, StorageSql::ScoresSince, {S(since), S(weekKey), S(day)});
        if (!r) return rows;
        rows.reserve(static_cast<size_t>(PQntuples(r)));
        for (int i = 0; i < PQntuples(r); ++i) {
            rows.push_back({static_cast<int>(Int(r, i, 0)), Int(r, i, 1), Int(r, i, 2), Int(r, i, 3),
                            PQgetvalue(r, i, 4), PQgetvalue(r, i, 5)});
        }
        PQclear(r);
        return rows;
    }

    bool ProbeWrite() override { return Command(StorageSql::ProbeWrite, {}); }

    bool ScoreChanges(int64_t from, bool wholePeriods, int64_t weekKey, int64_t day, bool totals,
                      ScoreFeed& out) override {
        out = ScoreFeed{};
        PGresult* r = Run(kScoreChanges, kScoreChanges,
                          {S(from), wholePeriods ? "true" : "false", S(weekKey), S(day),
                           totals ? "true" : "false", S(weekKey), S(day)});
        if (!r) return false;
        for (int i = 0; i < PQntuples(r); ++i) {
            const int board = static_cast<int>(Int(r, i, 1));
            switch (Int(r, i, 0)) {
                case 0:
                    out.Next = Int(r, i, 8);
                    break;
                case 1:
                    out.Changes.push_back({{board, Int(r, i, 2), Int(r, i, 3), Int(r, i, 4),
                                            PQgetvalue(r, i, 5), PQgetvalue(r, i, 6)},
                                           std::strtod(PQgetvalue(r, i, 7), nullptr)});
                    break;
                default:
                    out.Totals.push_back({board, Int(r, i, 2), Int(r, i, 8),
                                          static_cast<uint64_t>(Int(r, i, 9)),
                                          static_cast<uint64_t>(Int(r, i, 10))});
            }
        }
        PQclear(r);
        return true;
    }

    bool SharedByServers() const override { return true; }

    bool Commit() override {
        if (_done) return false;
        _done = true;
        if (_failed) {
            if (_begun && !_conn->Broken) _conn->Exec("ROLLBACK");
            return false;
        }
        // Nothing was read or written: nothing to send.
        if (!_begun && _queue.size() == 1) return true;
        _queue.push_back({nullptr, kCommit, {}, nullptr});
        PGresult* r = Flush();
        // A transaction that failed on the server answers COMMIT with ROLLBACK.
        const bool committed = r && std::string_view(PQcmdStatus(r)) == kCommit;
        PQclear(r);
        if (!committed) {
            _failed = true;
            if (!_conn->Broken) _conn->Exec("ROLLBACK");
        }
        return committed;
    }

private:
    // What ReadAhead read for one player, each taken once by the call it stands for. Held: the
    // token is the player's and the row is held, which the answers found rely on.
    struct Read {
        int64_t PlayerId = 0;
        std::vector<std::string> Keys;
        int64_t Now = 0;
        bool Held = false;
        std::optional<PlayerRow> Row;
        bool Looked = false;
        std::optional<std::string> Found;
    };

    bool Ahead(int64_t playerId) const { return _ahead && _ahead->Held && _ahead->PlayerId == playerId; }

    static std::vector<std::string> FindParams(int64_t playerId, const std::vector<std::string>& keys,
                                               int64_t now) {
        std::vector<std::string> params = FindKeys(keys);
        params.insert(params.begin(), S(playerId));
        params.push_back(S(now));
        return params;
    }

    static std::optional<std::string> Found(PGresult* r, const std::vector<std::string>& keys) {
        std::vector<std::pair<std::string, std::string>> found;
        for (int i = 0; i < PQntuples(r); ++i) found.emplace_back(PQgetvalue(r, i, 0), PQgetvalue(r, i, 1));
        return FirstFound(keys, found);
    }

    void Queue(const void* key, const std::string& sql, std::vector<std::string> params,
               std::function<void(PGresult*)> read = nullptr) {
        _queue.push_back({key, sql, std::move(params), std::move(read)});
    }

    // Sends what waits; the last statement's result, or nullptr when one failed.
    PGresult* Flush() {
        std::vector<PgQueued> batch = std::move(_queue);
        _queue.clear();
        _begun = true;
        PGresult* r = _conn->Send(batch);
        if (!r) _failed = true;
        return r;
    }

    PGresult* Run(const void* key, const std::string& sql, std::vector<std::string> params) {
        if (_failed) return nullptr;
        Queue(key, sql, std::move(params));
        return Flush();
    }

    // A write waits for the next round trip; what was read ahead is read again after it.
    bool Command(const char* sql, std::vector<std::string> params) {
        if (_failed) return false;
        _ahead.reset();
        Queue(sql, sql, std::move(params));
        return true;
    }

    std::optional<int64_t> QueryInt(const char* sql, std::vector<std::string> params) {
        PGresult* r = Run(sql, sql, std::move(params));
        if (!r) return std::nullopt;
        std::optional<int64_t> v;
        if (PQntuples(r) > 0 && !PQgetisnull(r, 0, 0)) v = Int(r, 0, 0);
        PQclear(r);
        return v;
    }

    PgStorage* _owner;
    PgConn* _conn;
    bool _write;
    bool _done = false;
    bool _begun = false;  // BEGIN went out
    std::vector<PgQueued> _queue;
    std::optional<Read> _ahead;
};

}  // namespace

PgStorage::~PgStorage() = default;

std::unique_ptr<PgStorage> PgStorage::Open(const std::string& conninfo, int connections, std::string& error) {
    std::unique_ptr<PgStorage> storage(new PgStorage());
    storage->_conninfo = conninfo;
    // A setting of zero or less still gives one connection, which the code below relies on when it
    // takes the first. If any connection fails, the ones already opened are closed with the
    // storage.
    for (int i = 0; i < std::max(1, connections); ++i) {
        auto conn = std::make_unique<PgConn>();
        if (!conn->Connect(conninfo, error)) return nullptr;
        storage->_idle.push_back(conn.get());
        storage->_all.push_back(std::move(conn));
    }
    PgConn& c = *storage->_all.front();
    // A standby or a read-only default would fail the first migration with a less plain message.
    PGresult* ro = PQexec(c.Conn, "SHOW transaction_read_only");
    const bool readOnly = PQresultStatus(ro) == PGRES_TUPLES_OK && PQntuples(ro) == 1 &&
                          std::string(PQgetvalue(ro, 0, 0)) == "on";
    PQclear(ro);
    if (readOnly) {
        error = "the database cannot be written (its transactions are read-only)";
        return nullptr;
    }
    if (!storage->Migrate(error)) return nullptr;
    // Runs after the migrations, as the tables must exist before a write to them can be tried.
    if (!c.Exec("BEGIN") || !c.Exec(StorageSql::ProbeWrite) || !c.Exec("COMMIT")) {
        c.Exec("ROLLBACK");
        error = "the database cannot be written (no right to write its tables)";
        return nullptr;
    }
    return storage;
}

bool PgStorage::Migrate(std::string& error) {
    PgConn& c = *_all.front();
    // Several servers may start at once against one database: the lock, held for the whole
    // migration from before the migration table is made, lets one at a time migrate. It goes
    // with the connection should a step fail.
    const std::string lock = "SELECT pg_advisory_lock(" + std::to_string(kMigrationLock) + ")";
    if (!c.Exec(lock.c_str())) {
        error = "cannot start a migration";
        return false;
    }
    if (!c.Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at "
                "BIGINT NOT NULL)")) {
        error = "cannot create the migration table";
        return false;
    }
    for (const auto& m : SchemaMigrations()) {
        if (!c.Exec("BEGIN")) {
            error = "cannot start a migration";
            return false;
        }
        const std::string check =
            "SELECT 1 FROM schema_migrations WHERE version = " + std::to_string(m.Version);
        PGresult* r = PQexec(c.Conn, check.c_str());
        const bool applied = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
        PQclear(r);
        if (applied) {
            c.Exec("COMMIT");
            continue;
        }
        const std::string mark = "INSERT INTO schema_migrations (version, applied_at) VALUES (" +
                                 std::to_string(m.Version) + ", extract(epoch from now())::bigint)";
        if (m.Postgres.empty() || !c.Exec(m.Postgres.c_str()) || !c.Exec(mark.c_str()) || !c.Exec("COMMIT")) {
            c.Exec("ROLLBACK");
            error = "migration " + std::to_string(m.Version) + " failed";
            return false;
        }
        ServerLog::Info("applied schema migration " + std::to_string(m.Version));
    }
    const std::string unlock = "SELECT pg_advisory_unlock(" + std::to_string(kMigrationLock) + ")";
    return c.Exec(unlock.c_str());
}

PgConn* PgStorage::Acquire() {
    std::unique_lock<std::mutex> lock(_mutex);
    // Blocks without a time limit until a transaction ends. A thread that begins a second one
    // while holding the first can end up waiting for itself when the pool has a single connection.
    _freed.wait(lock, [&] { return !_idle.empty(); });
    PgConn* c = _idle.back();
    _idle.pop_back();
    return c;
}

void PgStorage::Release(PgConn* conn) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _idle.push_back(conn);
    }
    _freed.notify_one();
}

std::unique_ptr<StorageTx> PgStorage::Begin(bool write) {
    PgConn* conn = Acquire();
    if (!conn->Healthy()) {
        Release(conn);
        ServerLog::Error("postgresql connection lost");
        return nullptr;
    }
    return std::make_unique<PgTx>(this, conn, write);
}

}  // namespace server
