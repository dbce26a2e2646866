/*
 * Copies a whole SQLite database between two files in a step loop that waits out locks. Backup
 * fills a ".part" file beside the target and renames it once complete, while Restore checks its
 * source first and then writes straight into the destination. Both return false with an error text
 * on failure, and the connections are closed by their unique_ptr.
 */
#include "server/sqlite_backup.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace server {

namespace {

// Pages copied per step: the server's writer gets the database back between steps.
constexpr int kPagesPerStep = 256;
constexpr int kBusyMilliseconds = 5000;
constexpr int kRetryPauseMicros = 2000;

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, Closer>;

Db Open(const std::string& path, int flags, std::string& error) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // SQLite can hand back a handle even when opening fails, so it is owned before the result is
    // checked. With no handle at all, the message comes from the result code.
    Db db(raw);
    if (rc != SQLITE_OK) {
        error = "cannot open " + path + ": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
        return nullptr;
    }
    sqlite3_busy_timeout(raw, kBusyMilliseconds);
    return db;
}

bool Copy(sqlite3* from, sqlite3* to, const std::string& what, std::string& error) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
        error = what + ": " + sqlite3_errmsg(to);
        return false;
    }
    int rc = SQLITE_OK;
    // A database of 600 pages takes three steps of 256, 256 and 88, the last returning
    // SQLITE_DONE. Busy or locked steps are repeated after a 2 ms pause; other errors end the
    // loop.
    do {
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) usleep(kRetryPauseMicros);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        error = what + ": " + sqlite3_errstr(rc);
        return false;
    }
    return true;
}

bool Intact(sqlite3* db, std::string& error) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) {
        error = std::string("not a database: ") + sqlite3_errmsg(db);
        return false;
    }
    const bool ok = sqlite3_step(st) == SQLITE_ROW &&
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    if (!ok) error = "the copy fails its integrity check";
    return ok;
}

}  // namespace

bool SqliteBackup::Backup(const std::string& database, const std::string& file, std::string& error) {
    Db from = Open(database, SQLITE_OPEN_READONLY, error);
    if (!from) return false;
    const std::string temp = file + ".part";
    {
        // The inner scope closes the copy before the rename gives it its final name.
        Db to = Open(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
        if (!to) return false;
        if (!Copy(from.get(), to.get(), "backup to " + file, error)) {
            to.reset();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        error = "cannot move the backup into place at " + file;
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool SqliteBackup::Restore(const std::string& file, const std::string& database, std::string& error) {
    Db from = Open(file, SQLITE_OPEN_READONLY, error);
    if (!from || !Intact(from.get(), error)) {
        // Open's message already names the file and Intact's does not, so the path is added only
        // where it is missing.
        if (error.find(file) == std::string::npos) error = file + ": " + error;
        return false;
    }
    Db to = Open(database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!to) return false;
    // The backup API writes the whole copy in one transaction of the destination: a failed
    // restore leaves the database as it was.
    return Copy(from.get(), to.get(), "restore into " + database, error);
}

}  // namespace server
