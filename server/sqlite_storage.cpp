#include "server/sqlite_storage.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "server/migrations.h"
#include "server/server_log.h"
#include "server/sqlite_conn.h"
#include "server/storage_sql.h"

namespace server {

namespace {

// The log's last copy, with the writes held, waits this long for readers still on its old
// frames, and this long once the log has grown past its limit. One that could not wait them
// out is tried again after a pause that doubles with every such failure in a row: a passing
// reader costs a short delay, a long one (a backup) does not stall the writes again and again.
constexpr auto kLastCopyReaderWait = std::chrono::milliseconds(2);
constexpr auto kOverBoundReaderWait = std::chrono::milliseconds(100);
constexpr auto kReaderWaitStep = std::chrono::microseconds(50);
constexpr auto kWalRestartFirstRetry = std::chrono::milliseconds(10);
constexpr auto kWalRestartLongestRetry = std::chrono::milliseconds(1000);
// How often the checkpointer copies the log into the database file, and how often once the
// log is past half its restart size.
constexpr auto kCheckpointPause = std::chrono::milliseconds(500);
constexpr auto kCheckpointNearRestartPause = std::chrono::milliseconds(5);
// Before the last copy, passes follow each other until this few frames are left for it, or
// until a pass leaves no fewer than the one before.
constexpr int kLastCopyFrames = 64;
constexpr int kMaxClosingPasses = 8;
// What a frame of the log holds beside its page.
constexpr int kWalFrameHeaderBytes = 24;

// Flushes one of a connection's files to disk: the database file (SQLITE_FCNTL_FILE_POINTER)
// or its log (SQLITE_FCNTL_JOURNAL_POINTER).
void SyncFile(sqlite3* db, int which) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", which, &file) == SQLITE_OK && file && file->pMethods)
        file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
}

// The busy handler of the log's last copy: readers are waited for in short steps until a deadline.
int WaitForReaders(void* until, int) {
    if (std::chrono::steady_clock::now() >= *static_cast<std::chrono::steady_clock::time_point*>(until))
        return 0;
    std::this_thread::sleep_for(kReaderWaitStep);
    return 1;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may be gone by the time the
// statement runs. The explicit length keeps embedded zero bytes.
void BindText(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// NULL becomes an empty string. The size is asked for after the text, because converting a value
// to text can change its length.
std::string ColumnText(sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(s, i)))
             : std::string();
}

class SqliteTx : public StorageTx {
public:
    SqliteTx(SqliteStorage* owner, SqliteConn* conn, std::unique_lock<FairMutex> writeLock, bool write)
        : _owner(owner), _conn(conn), _writeLock(std::move(writeLock)), _write(write) {}

    // A job's view of the writer thread's open transaction: its end is the batch's business.
    static std::unique_ptr<SqliteTx> InBatch(SqliteConn* conn) {
        auto tx = std::make_unique<SqliteTx>(nullptr, conn, std::unique_lock<FairMutex>(), true);
        // _done keeps the destructor from rolling back the whole batch, and _batch makes Commit
        // report only whether this job's statements worked.
        tx->_done = true;
        tx->_batch = true;
        return tx;
    }

    // The rollback comes before the release, so the next borrower finds no transaction open on the
    // reader. The write lock is a member and is released after this body has run.
    ~SqliteTx() override {
        if (!_done) _conn->Control("ROLLBACK");
        if (!_write) _owner->ReleaseReader(_conn);
    }

    // BEGIN IMMEDIATE takes SQLite's write lock at once, so a write cannot read first and then
    // fail to upgrade its lock. After a failed BEGIN there is nothing to roll back, hence _done.
    bool Start() {
        if (_conn->Control(_write ? "BEGIN IMMEDIATE" : "BEGIN")) return true;
        _done = true;
        return false;
    }

    std::optional<int64_t> FindAccount(const std::string& accountId, int accountType) override {
        sqlite3_stmt* s = Stmt(StorageSql::FindAccount);
        if (!s) return std::nullopt;
        BindText(s, 1, accountId);
        sqlite3_bind_int(s, 2, accountType);
        return StepInt(s);
    }

    std::optional<int64_t> InsertPlayer(const PlayerRow& row) override {
        sqlite3_stmt* s = Stmt(StorageSql::InsertPlayer);
        if (!s) return std::nullopt;
        BindText(s, 1, row.AccountId);
        sqlite3_bind_int(s, 2, row.AccountType);
        BindText(s, 3, row.Name);
        BindText(s, 4, row.Avatar);
        BindText(s, 5, row.DeviceId);
        sqlite3_bind_int64(s, 6, row.CreatedAt);
        sqlite3_bind_int64(s, 7, row.LastLogin);
        BindText(s, 8, row.State);
        return StepInt(s);
    }

    std::optional<PlayerRow> LoadPlayer(int64_t playerId) override {
        sqlite3_stmt* s = Stmt(StorageSql::LoadPlayer);
        if (!s) return std::nullopt;
        sqlite3_bind_int64(s, 1, playerId);
        int rc = sqlite3_step(s);
        // A missing player and a failed statement both come back as nullopt; Failed() tells them
        // apart, since only Fail sets the flag.
        if (rc == SQLITE_DONE) return std::nullopt;
        if (rc != SQLITE_ROW) return Fail(s);
        PlayerRow row;
        row.PlayerId = sqlite3_column_int64(s, 0);
        row.AccountId = ColumnText(s, 1);
        row.AccountType = sqlite3_column_int(s, 2);
        row.Name = ColumnText(s, 3);
        row.Avatar = ColumnText(s, 4);
        row.DeviceId = ColumnText(s, 5);
        row.CreatedAt = sqlite3_column_int64(s, 6);
        row.LastLogin = sqlite3_column_int64(s, 7);
        row.State = ColumnText(s, 8);
        sqlite3_reset(s);
        return row;
    }

    // Writes run one at a time on the writer connection: the player is held already.
    bool LockPlayer(int64_t) override { return !_failed; }

    bool SavePlayer(const PlayerRow& row) override {
        sqlite3_stmt* s = Stmt(StorageSql::SavePlayer);
        if (!s) return false;
        BindText(s, 1, row.Name);
        BindText(s, 2, row.Avatar);
        BindText(s, 3, row.DeviceId);
        sqlite3_bind_int64(s, 4, row.LastLogin);
        BindText(s, 5, row.State);
        sqlite3_bind_int64(s, 6, row.PlayerId);
        return StepDone(s);
    }

    bool InsertToken(const std::string& tokenHash, int64_t playerId, int64_t expiresAt) override {
        sqlite3_stmt* s = Stmt(StorageSql::InsertToken);
        if (!s) return false;
        BindText(s, 1, tokenHash);
        sqlite3_bind_int64(s, 2, playerId);
        sqlite3_bind_int64(s, 3, expiresAt);
        return StepDone(s);
    }

    std::optional<int64_t> LookupToken(const std::string& tokenHash, int64_t now) override {
        sqlite3_stmt* s = Stmt(StorageSql::LookupToken);
        if (!s) return std::nullopt;
        BindText(s, 1, tokenHash);
        sqlite3_bind_int64(s, 2, now);
        return StepInt(s);
    }

    std::optional<TokenGrant> LookupTokenGrant(const std::string& tokenHash, int64_t now) override {
        sqlite3_stmt* s = Stmt(StorageSql::LookupTokenGrant);
        if (!s) return std::nullopt;
        BindText(s, 1, tokenHash);
        sqlite3_bind_int64(s, 2, now);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) {
            sqlite3_reset(s);
            return std::nullopt;
        }
        if (rc != SQLITE_ROW) return Fail(s);
        const TokenGrant grant{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1)};
        sqlite3_reset(s);
        return grant;
    }

    bool KeepNewestTokens(int64_t playerId, const std::string& issuedHash, int keep) override {
        sqlite3_stmt* s = Stmt(StorageSql::DeleteOldestTokens);
        if (!s) return false;
        sqlite3_bind_int64(s, 1, playerId);
        sqlite3_bind_int64(s, 2, playerId);
        BindText(s, 3, issuedHash);
        sqlite3_bind_int(s, 4, keep);
        return StepDone(s);
    }

    // Both deletes belong to one transaction: if the second fails, the failed flag keeps the first
    // from being committed alone.
    bool SweepExpired(int64_t now) override {
        for (const char* sql : {StorageSql::DeleteAllExpiredTokens, StorageSql::DeleteExpiredApplied}) {
            sqlite3_stmt* s = Stmt(sql);
            if (!s) return false;
            sqlite3_bind_int64(s, 1, now);
            if (!StepDone(s)) return false;
        }
        return true;
    }

    std::optional<std::string> FindApplied(int64_t playerId, const std::vector<std::string>& keys,
                                           int64_t now) override {
        if (keys.empty() || keys.size() > S_FindKeys) return std::nullopt;
        sqlite3_stmt* s = Stmt(StorageSql::FindApplied);
        if (!s) return std::nullopt;
        sqlite3_bind_int64(s, 1, playerId);
        int at = 2;
        for (const std::string& key : FindKeys(keys)) BindText(s, at++, key);
        sqlite3_bind_int64(s, at, now);
        std::vector<std::pair<std::string, std::string>> found;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) found.emplace_back(ColumnText(s, 0), ColumnText(s, 1));
        if (rc != SQLITE_DONE) return Fail(s);
        sqlite3_reset(s);
        return FirstFound(keys, found);
    }

    bool InsertApplied(int64_t playerId, const std::string& key, const std::string& answer, int64_t now,
                       int64_t expiresAt) override {
        sqlite3_stmt* s = Stmt(StorageSql::InsertApplied);
        if (!s) return false;
        sqlite3_bind_int64(s, 1, playerId);
        BindText(s, 2, key);
        BindText(s, 3, answer);
        sqlite3_bind_int64(s, 4, expiresAt);
        sqlite3_bind_int64(s, 5, now);
        return StepDone(s) && sqlite3_changes(_conn->Db) == 1;
    }

    bool AddScore(Board board, int64_t period, int64_t playerId, int64_t delta, int64_t now) override {
        return Score(StorageSql::AddScore, board, period, playerId, delta, now);
    }

    bool SetScore(Board board, int64_t period, int64_t playerId, int64_t score, int64_t now) override {
        return Score(StorageSql::SetScore, board, period, playerId, score, now);
    }

    std::vector<ScoreRow> ScoresSince(int64_t since, int64_t weekKey, int64_t day) override {
        std::vector<ScoreRow> rows;
        sqlite3_stmt* s = Stmt(StorageSql::ScoresSince);
        if (!s) return rows;
        sqlite3_bind_int64(s, 1, since);
        sqlite3_bind_int64(s, 2, weekKey);
        sqlite3_bind_int64(s, 3, day);
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            rows.push_back({sqlite3_column_int(s, 0), sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2),
                            sqlite3_column_int64(s, 3), ColumnText(s, 4), ColumnText(s, 5)});
        }
        // A list that is empty or cut short can also mean a failed query, which shows in Failed()
        // rather than in the result.
        if (rc != SQLITE_DONE) Fail(s);
        sqlite3_reset(s);
        return rows;
    }

    bool ProbeWrite() override {
        sqlite3_stmt* s = Stmt(StorageSql::ProbeWrite);
        return s && StepDone(s);
    }

    // Inside a batch this commits nothing, because the real COMMIT comes later in WriterLoop.
    // Elsewhere a second call returns false, and a transaction with a failed statement is rolled
    // back instead.
    bool Commit() override {
        if (_batch) return !_failed;
        if (_done) return false;
        _done = true;
        if (_failed) {
            _conn->Control("ROLLBACK");
            return false;
        }
        if (!_conn->Control("COMMIT")) {
            // A failed COMMIT can leave the transaction open, which would make the next BEGIN on
            // this connection fail.
            _conn->Control("ROLLBACK");
            _failed = true;
            return false;
        }
        return true;
    }

private:
    sqlite3_stmt* Stmt(const char* sql) {
        if (_failed) return nullptr;
        sqlite3_stmt* s = _conn->Prepare(sql);
        if (!s) _failed = true;
        return s;
    }

    std::nullopt_t Fail(sqlite3_stmt* s) {
        ServerLog::Error(std::string("sqlite: ") + sqlite3_errmsg(_conn->Db));
        sqlite3_reset(s);
        _failed = true;
        return std::nullopt;
    }

    // Takes the first column of the first row. No row is an ordinary nullopt and does not mark the
    // transaction as failed.
    std::optional<int64_t> StepInt(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            int64_t v = sqlite3_column_int64(s, 0);
            sqlite3_reset(s);
            return v;
        }
        if (rc == SQLITE_DONE) {
            sqlite3_reset(s);
            return std::nullopt;
        }
        return Fail(s);
    }

    // A returned row counts as success too, so statements that give something back can be run
    // here.
    bool StepDone(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            Fail(s);
            return false;
        }
        sqlite3_reset(s);
        return true;
    }

    bool Score(const char* sql, Board board, int64_t period, int64_t playerId, int64_t value, int64_t now) {
        sqlite3_stmt* s = Stmt(sql);
        if (!s) return false;
        sqlite3_bind_int(s, 1, static_cast<int>(board));
        sqlite3_bind_int64(s, 2, period);
        sqlite3_bind_int64(s, 3, playerId);
        sqlite3_bind_int64(s, 4, value);
        sqlite3_bind_int64(s, 5, now);
        return StepDone(s);
    }

    SqliteStorage* _owner;
    SqliteConn* _conn;
    std::unique_lock<FairMutex> _writeLock;
    bool _write;
    bool _done = false;
    bool _batch = false;
};

}  // namespace

SqliteStorage::~SqliteStorage() {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _writerStopping = true;
    }
    _queueSignal.notify_all();
    if (_writerThread.joinable()) _writerThread.join();
    {
        std::lock_guard<std::mutex> lock(_checkpointMutex);
        _stopping = true;
    }
    _checkpointSignal.notify_all();
    if (_checkpointThread.joinable()) _checkpointThread.join();
}

void SqliteStorage::CheckpointLoop() {
    std::unique_lock<std::mutex> lock(_checkpointMutex);
    while (!_stopping) {
        // Once the log nears its restart size the copies follow each other closely: what is left
        // for the last copy, while the writes are held, stays small. A writer waiting for a
        // turn gets it at once.
        if (NearWalRestart(_walFrames))
            _checkpointSignal.wait_for(lock, kCheckpointNearRestartPause,
                                       [this] { return _stopping || _writerWaits; });
        else
            _checkpointSignal.wait_for(lock, kCheckpointPause, [this] {
                return _stopping || _writerWaits || NearWalRestart(_walFrames);
            });
        if (_stopping) break;
        lock.unlock();
        CopyLog();
        lock.lock();
        ++_checkpointTurns;
        _turnSignal.notify_all();
    }
}

void SqliteStorage::WaitForCheckpointer() {
    if (_walFrames < _walLimitFrames) return;
    std::unique_lock<std::mutex> lock(_checkpointMutex);
    // A restart put off for a reader (a backup, say) does not hold every group meanwhile.
    if (std::chrono::steady_clock::now() < _nextWalRestart) return;
    const uint64_t turn = _checkpointTurns;
    _writerWaits = true;
    _checkpointSignal.notify_all();
    _turnSignal.wait(lock, [&] { return _checkpointTurns != turn; });
    _writerWaits = false;
}

int SqliteStorage::CopyPass() {
    sqlite3* db = _checkpointer->Db;
    int logFrames = 0;
    int copied = 0;
    // PASSIVE never blocks a writer or a reader; what it cannot copy now waits for the next turn.
    if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied) != SQLITE_OK)
        return -1;
    const int left = _walFrames - copied;
    // SQLite flushes the database file only after a copy that leaves nothing of the log behind,
    // which a commit landing meanwhile prevents. The copy is flushed here then, beside the
    // writes, so the last one, with the writes held, finds little left to flush.
    if (copied > 0 && left > 0) SyncFile(db, SQLITE_FCNTL_FILE_POINTER);
    return left;
}

void SqliteStorage::CopyLog() {
    int left = CopyPass();
    // A log copied whole starts over at the next commit by itself. Under steady writes some
    // commit always lands while a copy flushes, so past its restart size the writes are held
    // for the last frames.
    if (left <= 0 || _walFrames < _walRestartFrames || std::chrono::steady_clock::now() < _nextWalRestart)
        return;
    // Each pass copies what came during the one before, a shorter time: what is left for the
    // last copy shrinks to what a short pass lets in.
    for (int pass = 0; pass < kMaxClosingPasses && left > kLastCopyFrames; ++pass) {
        const int before = left;
        left = CopyPass();
        if (left <= 0) return;
        if (left >= before) break;
    }
    if (CopyRest(_walFrames >= _walLimitFrames)) {
        _walRestartPause = std::chrono::milliseconds(0);
    } else {
        _walRestartPause = std::min<std::chrono::milliseconds>(
            kWalRestartLongestRetry, _walRestartPause.count() ? 2 * _walRestartPause : kWalRestartFirstRetry);
        std::lock_guard<std::mutex> lock(_checkpointMutex);
        _nextWalRestart = std::chrono::steady_clock::now() + _walRestartPause;
        _writerStats.CheckpointBusy();
    }
}

bool SqliteStorage::CopyRest(bool overBound) {
    sqlite3* db = _checkpointer->Db;
    // The log written since the last copy goes to disk before the writes are held.
    SyncFile(db, SQLITE_FCNTL_JOURNAL_POINTER);
    // Between two write groups: the writer holds no transaction, and none starts until this ends.
    std::lock_guard<FairMutex> held(_writeMutex);
    auto until = std::chrono::steady_clock::now() + (overBound ? kOverBoundReaderWait : kLastCopyReaderWait);
    sqlite3_busy_handler(db, &WaitForReaders, &until);
    // RESTART copies the rest and waits until no reader is left on the log, so the writer's
    // next commit writes from its start (and cuts a file grown past the limit back to it).
    const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
    sqlite3_busy_timeout(db, SqliteConn::kBusyTimeoutMs);
    return rc == SQLITE_OK;
}

std::unique_ptr<SqliteStorage> SqliteStorage::Open(const std::string& path, std::string& error) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::unique_ptr<SqliteStorage> storage(new SqliteStorage());
    storage->_path = path;
    storage->_writer = SqliteConn::Open(path, error);
    if (!storage->_writer || !storage->Migrate(error)) return nullptr;
    SqliteConn& w = *storage->_writer;
    if (sqlite3_db_readonly(w.Db, "main") == 1 || !w.Exec("BEGIN IMMEDIATE") ||
        !w.Exec(StorageSql::ProbeWrite) || !w.Exec("COMMIT")) {
        if (!sqlite3_get_autocommit(w.Db)) w.Exec("ROLLBACK");
        error = "the database " + path + " cannot be written (a read-only file or folder, or a full disk)";
        return nullptr;
    }
    storage->_checkpointer = SqliteConn::Open(path, error);
    if (!storage->_checkpointer || !storage->_writer->Exec("PRAGMA wal_autocheckpoint=0")) return nullptr;
    sqlite3_stmt* pageSize = w.Prepare("PRAGMA page_size");
    const int pageBytes =
        pageSize && sqlite3_step(pageSize) == SQLITE_ROW ? sqlite3_column_int(pageSize, 0) : 4096;
    if (pageSize) sqlite3_reset(pageSize);
    const int frameBytes = pageBytes + kWalFrameHeaderBytes;
    storage->_walRestartFrames = static_cast<int>(SqliteConn::kWalRestartBytes / frameBytes);
    storage->_walLimitFrames = static_cast<int>(SqliteConn::kWalLimitBytes / frameBytes);
    storage->_writerStats.SetWalPath(path + "-wal");
    // Replaces the automatic checkpoint (already off): the writer learns the log's length.
    sqlite3_wal_hook(w.Db, &SqliteStorage::OnWalCommit, storage.get());
    storage->_checkpointThread = std::thread([s = storage.get()] { s->CheckpointLoop(); });
    storage->_writerThread = std::thread([s = storage.get()] { s->WriterLoop(); });
    return storage;
}

// Each migration shares a transaction with its version row, so both are kept or neither. If
// versions 1 and 2 are recorded and 3 is not, the first two end in empty commits and only 3 is
// applied.
bool SqliteStorage::Migrate(std::string& error) {
    SqliteConn& c = *_writer;
    if (!c.Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at "
                "INTEGER NOT NULL)")) {
        error = "cannot create the migration table";
        return false;
    }
    for (const auto& m : SchemaMigrations()) {
        // The write lock is taken before the version is looked up, so of two processes starting
        // together the second waits and then finds the row already there.
        if (!c.Exec("BEGIN IMMEDIATE")) {
            error = "cannot start a migration";
            return false;
        }
        sqlite3_stmt* s = c.Prepare("SELECT 1 FROM schema_migrations WHERE version = ?");
        if (!s) {
            c.Exec("ROLLBACK");
            error = "cannot read the migration table";
            return false;
        }
        sqlite3_bind_int(s, 1, m.Version);
        const bool applied = sqlite3_step(s) == SQLITE_ROW;
        sqlite3_reset(s);
        if (applied) {
            c.Exec("COMMIT");
            continue;
        }
        sqlite3_stmt* mark =
            c.Prepare("INSERT INTO schema_migrations (version, applied_at) VALUES (?, strftime('%s','now'))");
        // An empty script counts as a failed migration, not as one with nothing to do.
        bool ok = !m.Sqlite.empty() && c.Exec(m.Sqlite.c_str()) && mark;
        if (ok) {
            sqlite3_bind_int(mark, 1, m.Version);
            ok = sqlite3_step(mark) == SQLITE_DONE;
            sqlite3_reset(mark);
        }
        if (!ok || !c.Exec("COMMIT")) {
            c.Exec("ROLLBACK");
            error = "migration " + std::to_string(m.Version) + " failed";
            return false;
        }
        ServerLog::Info("applied schema migration " + std::to_string(m.Version));
    }
    return true;
}

std::unique_ptr<StorageTx> SqliteStorage::Begin(bool write) {
    if (write) {
        std::unique_lock<FairMutex> lock(_writeMutex);
        auto tx = std::make_unique<SqliteTx>(this, _writer.get(), std::move(lock), true);
        if (!tx->Start()) return nullptr;
        return tx;
    }
    SqliteConn* conn = nullptr;
    {
        std::lock_guard<std::mutex> lock(_poolMutex);
        if (!_idleReaders.empty()) {
            conn = _idleReaders.back();
            _idleReaders.pop_back();
        }
    }
    // The file is opened outside _poolMutex, so other readers are not held up. The pool grows to
    // the number of overlapping reads: three at once open three connections, which later reads
    // reuse. _readers owns them and _idleReaders lists those free to lend.
    if (!conn) {
        std::string error;
        auto fresh = SqliteConn::Open(_path, error);
        if (!fresh) {
            ServerLog::Error("sqlite reader: " + error);
            return nullptr;
        }
        conn = fresh.get();
        std::lock_guard<std::mutex> lock(_poolMutex);
        _readers.push_back(std::move(fresh));
    }
    auto tx = std::make_unique<SqliteTx>(this, conn, std::unique_lock<FairMutex>(), false);
    if (!tx->Start()) return nullptr;
    return tx;
}

// The queue holds a pointer to a job on the caller's stack, which works because the caller stays
// here until Done is set. The function runs on the writer thread, so it must not call Run for
// another write: the writer would wait for itself.
bool SqliteStorage::Run(bool write, const std::function<bool(StorageTx&)>& job) {
    if (!write) return Storage::Run(false, job);
    WriteJob w;
    w.Fn = &job;
    std::unique_lock<std::mutex> lock(_queueMutex);
    if (_writerStopping) return false;
    _queue.push_back(&w);
    _writerStats.SetWaiting(_queue.size());
    _queueSignal.notify_one();
    w.Signal.wait(lock, [&] { return w.Done; });
    return w.Ok;
}

bool SqliteStorage::RunWriteThen(std::function<bool(StorageTx&)> job, std::function<void(bool ok)> done) {
    auto w = std::make_unique<WriteJob>();
    w->Owned = std::move(job);
    w->Fn = &w->Owned;
    w->Then = std::move(done);
    std::lock_guard<std::mutex> lock(_queueMutex);
    if (_writerStopping) return false;
    _queue.push_back(w.release());
    _writerStats.SetWaiting(_queue.size());
    _queueSignal.notify_one();
    return true;
}

void SqliteStorage::WriterLoop() {
    std::vector<WriteJob*> batch;
    std::vector<std::unique_ptr<WriteJob>> told;
    std::vector<char> ran, kept;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            _queueSignal.wait(lock, [&] { return _writerStopping || !_queue.empty(); });
            if (_queue.empty()) break;
            batch.swap(_queue);
            _writerStats.SetWaiting(0);
        }
        _writerStats.Group(batch.size());
        WaitForCheckpointer();
        std::unique_lock<FairMutex> writeLock(_writeMutex);
        SqliteConn& c = *_writer;
        ran.assign(batch.size(), 0);
        kept.assign(batch.size(), 0);
        const bool began = c.Control("BEGIN IMMEDIATE");
        for (size_t i = 0; began && i < batch.size(); ++i) {
            if (!c.Control("SAVEPOINT request")) continue;
            auto tx = SqliteTx::InBatch(&c);
            const bool keep = (*batch[i]->Fn)(*tx) && !tx->Failed();
            // A refused or failed request takes back exactly its own changes.
            if (!keep) c.Control("ROLLBACK TO request");
            if (!c.Control("RELEASE request")) continue;
            ran[i] = 1;
            kept[i] = keep ? 1 : 0;
        }
        bool committed = began && c.Control("COMMIT");
        if (began && !committed) c.Control("ROLLBACK");
        writeLock.unlock();
        {
            std::lock_guard<std::mutex> lock(_queueMutex);
            for (size_t i = 0; i < batch.size(); ++i) {
                // A request that kept nothing is answered as decided even if the batch failed.
                batch[i]->Ok = ran[i] && (committed || !kept[i]);
                batch[i]->Done = true;
                if (batch[i]->Then) {
                    told.emplace_back(batch[i]);
                } else {
                    batch[i]->Signal.notify_one();
                }
            }
        }
        batch.clear();
        // Outside the lock: what a job nobody waits for does with its end is its own.
        for (auto& w : told) w->Then(w->Ok);
        told.clear();
    }
}

int SqliteStorage::OnWalCommit(void* self, sqlite3*, const char*, int frames) {
    auto* storage = static_cast<SqliteStorage*>(self);
    const int before = storage->_walFrames.exchange(frames);
    // The checkpointer's turns follow each other closely from here on.
    if (storage->NearWalRestart(frames) && !storage->NearWalRestart(before)) {
        std::lock_guard<std::mutex> lock(storage->_checkpointMutex);
        storage->_checkpointSignal.notify_one();
    }
    // A log shorter after a commit than before it has started over from its start.
    if (frames < before) storage->_writerStats.Checkpointed(static_cast<int64_t>(std::time(nullptr)));
    return SQLITE_OK;
}

// Called once the read transaction has ended. The connection stays open for later reads until the
// storage is destroyed.
void SqliteStorage::ReleaseReader(SqliteConn* conn) {
    std::lock_guard<std::mutex> lock(_poolMutex);
    _idleReaders.push_back(conn);
}

}  // namespace server
