#pragma once
// SQLite backend: one file in WAL mode. Writers take turns on one connection (a process-local
// lock, so no writer ever spins on SQLITE_BUSY); readers use a pool of their own connections
// and read a consistent snapshot while a write goes on.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/fair_mutex.h"
#include "server/storage.h"
#include "server/writer_stats.h"

struct sqlite3;

namespace server {

struct SqliteConn;

class SqliteStorage : public Storage {
public:
    ~SqliteStorage() override;
    static std::unique_ptr<SqliteStorage> Open(const std::string& path, std::string& error);
    std::unique_ptr<StorageTx> Begin(bool write) override;
    std::string Kind() const override { return "sqlite"; }
    // One server per database file: it holds the file's lock.
    bool TokensChangeOnlyHere() const override { return true; }
    // Writes go to one writer thread that runs each waiting request as a savepoint of its own
    // and commits them together: the commit's cost is shared, no thread waits for a lock, and
    // every answer still leaves only after its commit.
    bool Run(bool write, const std::function<bool(StorageTx&)>& job) override;

    const WriterStats* Writer() const override { return &_writerStats; }

    void ReleaseReader(SqliteConn* conn);

private:
    SqliteStorage() = default;
    bool Migrate(std::string& error);
    void CheckpointLoop();
    void WriterLoop();
    // Between write groups: once the log has grown past its limit, a checkpoint that copies the
    // rest of it and makes the next commit write from its start again.
    void RestartWalIfLong();
    static int OnWalCommit(void* self, sqlite3* db, const char* name, int frames);

    struct WriteJob {
        const std::function<bool(StorageTx&)>* Fn = nullptr;
        bool Done = false;
        bool Ok = false;
        std::condition_variable Signal;
    };
    std::mutex _queueMutex;
    std::condition_variable _queueSignal;
    std::vector<WriteJob*> _queue;
    std::thread _writerThread;
    bool _writerStopping = false;
    WriterStats _writerStats;
    // Frames in the log after the last commit, and the count past which the writer restarts it.
    std::atomic<int> _walFrames{0};
    int _walRestartFrames = 0;
    std::chrono::steady_clock::time_point _nextWalRestart;
    std::chrono::milliseconds _walRestartPause{0};

    std::string _path;
    std::unique_ptr<SqliteConn> _writer;
    FairMutex _writeMutex;
    std::mutex _poolMutex;
    std::vector<std::unique_ptr<SqliteConn>> _readers;
    std::vector<SqliteConn*> _idleReaders;
    // Copies the WAL back into the database file off the request path, so most of a log is
    // already copied when the writer restarts it and no request waits for that disk flush.
    std::unique_ptr<SqliteConn> _checkpointer;
    std::thread _checkpointThread;
    std::mutex _stopMutex;
    std::condition_variable _stopSignal;
    bool _stopping = false;
};

}  // namespace server
