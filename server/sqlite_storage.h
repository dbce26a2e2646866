#pragma once
// SQLite backend: one file in WAL mode. Writers take turns on one connection (a process-local
// lock, so no writer ever spins on SQLITE_BUSY); readers use a pool of their own connections
// and read a consistent snapshot while a write goes on.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/storage.h"

struct sqlite3;

namespace server {

struct SqliteConn;

class SqliteStorage : public Storage {
public:
    ~SqliteStorage() override;
    static std::unique_ptr<SqliteStorage> Open(const std::string& path, std::string& error);
    std::unique_ptr<StorageTx> Begin(bool write) override;
    std::string Kind() const override { return "sqlite"; }

    void ReleaseReader(SqliteConn* conn);

private:
    SqliteStorage() = default;
    bool Migrate(std::string& error);

    std::string _path;
    std::unique_ptr<SqliteConn> _writer;
    std::mutex _writeMutex;
    std::mutex _poolMutex;
    std::vector<std::unique_ptr<SqliteConn>> _readers;
    std::vector<SqliteConn*> _idleReaders;
};

}  // namespace server
