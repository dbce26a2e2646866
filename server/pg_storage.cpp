#include "server/pg_storage.h"

#include <libpq-fe.h>

#include <cstdlib>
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

struct PgConn {
    PGconn* Conn = nullptr;
    std::unordered_map<const void*, std::string> Prepared;  // sql -> statement name

    ~PgConn() {
        if (Conn) PQfinish(Conn);
    }

    bool Connect(const std::string& conninfo, std::string& error) {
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
        if (PQstatus(Conn) == CONNECTION_OK) return true;
        PQreset(Conn);
        Prepared.clear();
        return PQstatus(Conn) == CONNECTION_OK;
    }

    bool Exec(const char* sql) {
        PGresult* r = PQexec(Conn, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok) ServerLog::Error(std::string("postgresql: ") + PQresultErrorMessage(r));
        PQclear(r);
        return ok;
    }

    // Runs a prepared statement; nullptr (and an error line) on failure.
    PGresult* Run(const void* key, const std::string& sql, const std::vector<std::string>& params) {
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
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const auto& v : params) values.push_back(v.c_str());
        PGresult* r = PQexecPrepared(Conn, it->second.c_str(), static_cast<int>(values.size()), values.data(),
                                     nullptr, nullptr, 0);
        const auto st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            ServerLog::Error(std::string("postgresql: ") + PQresultErrorMessage(r));
            PQclear(r);
            return nullptr;
        }
        return r;
    }
};

namespace {

std::string S(int64_t v) { return std::to_string(v); }

int64_t Int(PGresult* r, int row, int col) { return std::strtoll(PQgetvalue(r, row, col), nullptr, 10); }

class PgTx : public StorageTx {
public:
    PgTx(PgStorage* owner, PgConn* conn, bool write) : _owner(owner), _conn(conn), _write(write) {}
    ~PgTx() override {
        if (!_done) _conn->Exec("ROLLBACK");
        _owner->Release(_conn);
    }

    bool Start() {
        if (_conn->Exec("BEGIN")) return true;
        _done = true;
        return false;
    }

    std::optional<int64_t> FindAccount(const std::string& accountId, int accountType) override {
        return QueryInt(StorageSql::FindAccount, {accountId, S(accountType)});
    }

    std::optional<int64_t> InsertPlayer(const PlayerRow& row) override {
        auto id =
            QueryInt(StorageSql::InsertPlayer, {row.AccountId, S(row.AccountType), row.Name, row.Avatar,
                                                row.DeviceId, S(row.CreatedAt), S(row.LastLogin), row.State});
        if (id || _failed) return id;
        return FindAccount(row.AccountId, row.AccountType);
    }

    std::optional<PlayerRow> LoadPlayer(int64_t playerId) override {
        PGresult* r = _write ? Run(&kLoadPlayerForUpdate, kLoadPlayerForUpdate, {S(playerId)})
                             : Run(StorageSql::LoadPlayer, StorageSql::LoadPlayer, {S(playerId)});
        if (!r) return std::nullopt;
        std::optional<PlayerRow> out;
        if (PQntuples(r) > 0) {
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
            out = std::move(row);
        }
        PQclear(r);
        return out;
    }

    bool LockPlayer(int64_t playerId) override {
        PGresult* r = Run(&kLockPlayer, kLockPlayer, {S(playerId)});
        if (!r) return false;
        PQclear(r);
        return true;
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
        std::vector<std::string> params = FindKeys(keys);
        params.insert(params.begin(), S(playerId));
        params.push_back(S(now));
        PGresult* r = Run(StorageSql::FindApplied, StorageSql::FindApplied, params);
        if (!r) return std::nullopt;
        std::vector<std::pair<std::string, std::string>> found;
        for (int i = 0; i < PQntuples(r); ++i) found.emplace_back(PQgetvalue(r, i, 0), PQgetvalue(r, i, 1));
        PQclear(r);
        return FirstFound(keys, found);
    }

    bool InsertApplied(int64_t playerId, const std::string& key, const std::string& answer, int64_t now,
                       int64_t expiresAt) override {
        PGresult* r = Run(StorageSql::InsertApplied, StorageSql::InsertApplied,
                          {S(playerId), key, answer, S(expiresAt), S(now)});
        if (!r) return false;
        const bool inserted = std::string_view(PQcmdTuples(r)) == "1";
        PQclear(r);
        return inserted;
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
            _conn->Exec("ROLLBACK");
            return false;
        }
        if (!_conn->Exec("COMMIT")) {
            _failed = true;
            return false;
        }
        return true;
    }

private:
    PGresult* Run(const void* key, const std::string& sql, const std::vector<std::string>& params) {
        if (_failed) return nullptr;
        PGresult* r = _conn->Run(key, sql, params);
        if (!r) _failed = true;
        return r;
    }

    bool Command(const char* sql, const std::vector<std::string>& params) {
        PGresult* r = Run(sql, sql, params);
        if (!r) return false;
        PQclear(r);
        return true;
    }

    std::optional<int64_t> QueryInt(const char* sql, const std::vector<std::string>& params) {
        PGresult* r = Run(sql, sql, params);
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
};

}  // namespace

PgStorage::~PgStorage() = default;

std::unique_ptr<PgStorage> PgStorage::Open(const std::string& conninfo, int connections, std::string& error) {
    std::unique_ptr<PgStorage> storage(new PgStorage());
    storage->_conninfo = conninfo;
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
    auto tx = std::make_unique<PgTx>(this, conn, write);
    if (!tx->Start()) return nullptr;
    return tx;
}

}  // namespace server
