#pragma once
// One SQLite connection with its cache of prepared statements.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

struct SqliteConn {
    // Another process on the same file (a second server, a backup) is waited for this long.
    static constexpr int kBusyTimeoutMs = 5000;
    // The checkpointer has the write-ahead log start over from its start once it has grown
    // past the restart size. A restart cuts the file back to the limit (a limit of the disk the
    // log may take), which lies well above, so a log restarted in time is never cut and grown
    // again; past the limit readers still on the log are waited for longer.
    static constexpr int64_t kWalRestartBytes = int64_t{16} * 1024 * 1024;
    static constexpr int64_t kWalLimitBytes = 2 * kWalRestartBytes;

    sqlite3* Db = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> Statements;

    ~SqliteConn();

    // Opens (and creates) the file in WAL mode; nullptr with the reason in error.
    static std::unique_ptr<SqliteConn> Open(const std::string& path, std::string& error);
    // Transaction control runs often: through cached statements rather than parsed each time.
    bool Control(const char* sql);
    // Runs one or more statements given as text (the schema, pragmas).
    bool Exec(const char* sql);
    // A cached prepared statement, reset and with its bindings cleared; keyed by the text's address.
    sqlite3_stmt* Prepare(const char* sql);
};

}  // namespace server
