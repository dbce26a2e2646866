#include "server/sqlite_backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "server/migrations.h"

namespace server {

namespace {

namespace fs = std::filesystem;

constexpr int kBusyMilliseconds = 5000;
constexpr int kRetryPauseMicros = 2000;
constexpr int kBusyRetries = kBusyMilliseconds * 1000 / kRetryPauseMicros;
// The tables every version of the game's schema has.
constexpr std::array<const char*, 5> kGameTables = {"players", "tokens", "scores", "applied_requests",
                                                    "schema_migrations"};
// Files SQLite keeps beside a database; a journal or log left beside a name belongs to the
// database that had that name.
constexpr std::array<const char*, 2> kCompanions = {"-wal", "-journal"};
constexpr char kPartSuffix[] = ".part";
constexpr char kSqliteMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, Closer>;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int64_t SizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<int64_t>(size);
}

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

// The first column of the first row of a query; empty when there is none (or it is NULL).
bool QueryText(sqlite3* db, const char* sql, const char* bind, std::string& out) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
    if (bind) sqlite3_bind_text(st, 1, bind, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(st);
    out.clear();
    if (rc == SQLITE_ROW && sqlite3_column_text(st, 0))
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

void RemoveWithCompanions(const std::string& path) {
    std::remove(path.c_str());
    for (const char* suffix : kCompanions) std::remove((path + suffix).c_str());
}

// Copies the whole of `from` into a new file at `path` in one step: one read transaction sees
// one moment of the source, so writes going on meanwhile can neither spoil the copy nor make it
// start over, as copying a few pages at a time does. The copy is a scratch file until it is
// renamed, so it keeps no journal.
bool CopyInto(sqlite3* from, const std::string& path, const std::string& what, std::string& error) {
    Db to = Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!to) return false;
    sqlite3_exec(to.get(), "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from, "main");
    if (!backup) {
        error = what + ": " + sqlite3_errmsg(to.get());
        return false;
    }
    int rc = SQLITE_OK;
    for (int retry = 0; retry <= kBusyRetries; ++retry) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
        usleep(kRetryPauseMicros);
    }
    sqlite3_backup_finish(backup);
    // The copy takes the source's WAL mode with its pages; as a plain file it can be read
    // without the log and index files a WAL database makes beside itself. The server turns WAL
    // on again when it opens a restored copy.
    if (rc == SQLITE_DONE &&
        sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        rc = sqlite3_errcode(to.get());
    if (rc != SQLITE_DONE) {
        error = what + ": " + sqlite3_errstr(rc);
        return false;
    }
    return true;
}

// Makes a rename in the folder of `path` durable.
void SyncFolderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Renames a database and its companion files; the errno of the rename that failed (with
// everything that had moved moved back), 0 when all moved.
int MoveWithCompanions(const std::string& from, const std::string& to) {
    std::vector<std::pair<std::string, std::string>> moved;
    std::vector<std::pair<std::string, std::string>> all = {{from, to}};
    for (const char* suffix : kCompanions) all.emplace_back(from + suffix, to + suffix);
    for (const auto& [a, b] : all) {
        std::error_code ec;
        if (!fs::exists(a, ec)) continue;
        if (std::rename(a.c_str(), b.c_str()) != 0) {
            const int failure = errno;
            for (const auto& [ma, mb] : moved) std::rename(mb.c_str(), ma.c_str());
            return failure;
        }
        moved.emplace_back(a, b);
    }
    // SQLite rebuilds the shared-memory index from the log it belongs to.
    std::remove((from + "-shm").c_str());
    return 0;
}

}  // namespace

bool SqliteBackup::IsGameDatabase(const std::string& file, std::string& error) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) {
        error = "cannot read " + file + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = file + " is not a file";
        return false;
    }
    if (st.st_size == 0) {
        error = file + " is empty";
        return false;
    }
    // SQLite takes an empty or foreign file for a new database; the header says what it is.
    std::array<char, sizeof(kSqliteMagic)> head{};
    {
        std::FILE* f = std::fopen(file.c_str(), "rb");
        const size_t n = f ? std::fread(head.data(), 1, head.size(), f) : 0;
        if (f) std::fclose(f);
        if (n != head.size() || std::memcmp(head.data(), kSqliteMagic, head.size()) != 0) {
            error = file + " is not an SQLite database";
            return false;
        }
    }
    Db db = Open(file, SQLITE_OPEN_READONLY, error);
    if (!db) return false;
    std::string result;
    if (!QueryText(db.get(), "PRAGMA integrity_check(1)", nullptr, result) || result != "ok") {
        error = file + " fails its integrity check" + (result.empty() ? "" : ": " + result);
        return false;
    }
    for (const char* table : kGameTables) {
        if (!QueryText(db.get(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?", table,
                       result) ||
            result != table) {
            error = file + " is not a game database: it has no table " + table;
            return false;
        }
    }
    const int latest = SchemaMigrations().empty() ? 0 : SchemaMigrations().back().Version;
    if (!QueryText(db.get(), "SELECT MAX(version) FROM schema_migrations", nullptr, result) ||
        result.empty()) {
        error = file + " is not a game database: it records no schema version";
        return false;
    }
    const long version = std::strtol(result.c_str(), nullptr, 10);
    if (version < 1 || version > latest) {
        error = file + " has schema version " + result + ", which this server (version " +
                std::to_string(latest) + ") does not know; restore it with the server that wrote it";
        return false;
    }
    return true;
}

void SqliteBackup::RemovePartial(const std::string& file) { RemoveWithCompanions(file + kPartSuffix); }

bool SqliteBackup::Backup(const std::string& database, const std::string& file, Copied& copied,
                          std::string& error) {
    const auto start = std::chrono::steady_clock::now();
    Db from = Open(database, SQLITE_OPEN_READONLY, error);
    if (!from) return false;
    const std::string temp = file + kPartSuffix;
    // What a killed backup left under this name.
    RemoveWithCompanions(temp);
    if (!CopyInto(from.get(), temp, "backup to " + file, error)) {
        RemoveWithCompanions(temp);
        return false;
    }
    from.reset();
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        error = "cannot move the backup into place at " + file + ": " + std::strerror(errno);
        RemoveWithCompanions(temp);
        return false;
    }
    SyncFolderOf(file);
    copied = {SizeOf(file), SecondsSince(start)};
    return true;
}

bool SqliteBackup::Restore(const std::string& file, const std::string& database, Copied& copied,
                           std::string& error) {
    const auto start = std::chrono::steady_clock::now();
    if (!IsGameDatabase(file, error)) return false;
    // The file itself, past any symlink, is what the copy replaces.
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(database, ec);
    const std::string live = ec ? database : resolved.string();
    struct stat st {};
    const bool hadLive = stat(live.c_str(), &st) == 0;
    if (hadLive && st.st_nlink > 1) {
        error = database + " has " + std::to_string(st.st_nlink) +
                " names (hard links); a restore would replace this one only: remove the others first";
        return false;
    }
    const std::string temp = live + ".restoring", replaced = live + ".replaced";
    if (fs::exists(replaced, ec)) {
        error = replaced +
                " is left from an earlier restore and may be the only copy of that database; "
                "move it away first";
        return false;
    }
    RemoveWithCompanions(temp);
    {
        Db from = Open(file, SQLITE_OPEN_READONLY, error);
        if (!from || !CopyInto(from.get(), temp, "restore from " + file, error)) {
            RemoveWithCompanions(temp);
            return false;
        }
    }
    if (const int failure = hadLive ? MoveWithCompanions(live, replaced) : 0; failure != 0) {
        error = "cannot move " + live + " aside to " + replaced + ": " + std::strerror(failure);
        RemoveWithCompanions(temp);
        return false;
    }
    if (std::rename(temp.c_str(), live.c_str()) != 0) {
        error = "cannot move the copy into place at " + live + ": " + std::strerror(errno) + "; " + database +
                " is as it was";
        if (hadLive) MoveWithCompanions(replaced, live);
        RemoveWithCompanions(temp);
        return false;
    }
    SyncFolderOf(live);
    RemoveWithCompanions(replaced);
    copied = {SizeOf(live), SecondsSince(start)};
    return true;
}

}  // namespace server
