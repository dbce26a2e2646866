#include "server/sqlite_conn.h"

#include <sqlite3.h>

#include <string>

#include "server/server_log.h"

namespace server {

SqliteConn::~SqliteConn() {
    // sqlite3_close refuses to close while statements remain, so the cached ones are finalized
    // first.
    for (auto& [sql, stmt] : Statements) sqlite3_finalize(stmt);
    if (Db) sqlite3_close(Db);
}

bool SqliteConn::Control(const char* sql) {
    sqlite3_stmt* s = Prepare(sql);
    if (!s) return false;
    const int rc = sqlite3_step(s);
    // Resetting after a failed step reports the same error again, so the message read below still
    // belongs to it.
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        ServerLog::Error(std::string("sqlite: ") + sqlite3_errmsg(Db) + " in " + sql);
        return false;
    }
    return true;
}

bool SqliteConn::Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(Db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        ServerLog::Error(std::string("sqlite: ") + (err ? err : "error") + " in " +
                         std::string(sql).substr(0, 60));
        sqlite3_free(err);
        return false;
    }
    return true;
}

// The key is the pointer, not the characters, so callers pass literals or other text that stays
// unchanged at its address while the connection lives. A repeated call ends any earlier use of the
// statement.
sqlite3_stmt* SqliteConn::Prepare(const char* sql) {
    auto it = Statements.find(sql);
    if (it != Statements.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(Db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        ServerLog::Error(std::string("sqlite prepare: ") + sqlite3_errmsg(Db));
        return nullptr;
    }
    Statements.emplace(sql, stmt);
    return stmt;
}

std::unique_ptr<SqliteConn> SqliteConn::Open(const std::string& path, std::string& error) {
    auto conn = std::make_unique<SqliteConn>();
    int rc = sqlite3_open_v2(path.c_str(), &conn->Db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = std::string("cannot open the database: ") +
                (conn->Db ? sqlite3_errmsg(conn->Db) : "out of memory");
        return nullptr;
    }
    sqlite3_busy_timeout(conn->Db, kBusyTimeoutMs);
    // WAL with synchronous=NORMAL: a commit survives a killed process; see docs/server.md.
    if (!conn->Exec("PRAGMA journal_mode=WAL") || !conn->Exec("PRAGMA synchronous=NORMAL") ||
        !conn->Exec("PRAGMA cache_size=-16000") || !conn->Exec("PRAGMA mmap_size=268435456") ||
        !conn->Exec(("PRAGMA journal_size_limit=" + std::to_string(kWalLimitBytes)).c_str())) {
        error = "cannot set up the database journal";
        return nullptr;
    }
    return conn;
}

}  // namespace server
