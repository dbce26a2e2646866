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
    bool WritesWithoutWaiting() const override { return true; }
    bool RunWriteThen(std::function<bool(StorageTx&)> job, std::function<void(bool ok)> done) override;

    const WriterStats* Writer() const override { return &_writerStats; }

    void ReleaseReader(SqliteConn* conn);

private:
    SqliteStorage() = default;
    bool Migrate(std::string& error);
    void CheckpointLoop();
    // One turn of the checkpointer: copies the log into the database file beside the writes,
    // and once the log has grown past its restart size holds the writes for the last few
    // frames, so that the next commit starts the log over.
    void CopyLog();
    // A copy beside the writes; the frames it left, or -1 on an error.
    int CopyPass();
    bool CopyRest(bool overBound);
    void WriterLoop();
    // Past its limit the log may not outgrow the checkpointer, however slow the disk's flushes:
    // the next group waits for the end of a checkpointer's turn, which restarts the log or
    // finds a reader in the way.
    void WaitForCheckpointer();
    // Past half its restart size, the log is copied back in quick turns.
    bool NearWalRestart(int frames) const { return frames >= _walRestartFrames / 2; }
    static int OnWalCommit(void* self, sqlite3* db, const char* name, int frames);

    struct WriteJob {
        const std::function<bool(StorageTx&)>* Fn = nullptr;
        bool Done = false;
        bool Ok = false;
        std::condition_variable Signal;
        // A job nobody waits for: the queue owns it, and Then is told its end.
        std::function<bool(StorageTx&)> Owned;
        std::function<void(bool ok)> Then;
    };
    std::mutex _queueMutex;
    std::condition_variable _queueSignal;
    std::vector<WriteJob*> _queue;
    std::thread _writerThread;
    bool _writerStopping = false;
    WriterStats _writerStats;
    // Frames in the log after the last commit, the count past which the checkpointer has it
    // start over, and the count past which it waits longer for readers to make that happen.
    std::atomic<int> _walFrames{0};
    int _walRestartFrames = 0;
    int _walLimitFrames = 0;
    // When the checkpointer tries again after readers kept it from finishing the log (under
    // the checkpoint mutex).
    std::chrono::steady_clock::time_point _nextWalRestart;
    std::chrono::milliseconds _walRestartPause{0};

    std::string _path;
    std::unique_ptr<SqliteConn> _writer;
    FairMutex _writeMutex;
    std::mutex _poolMutex;
    std::vector<std::unique_ptr<SqliteConn>> _readers;
    std::vector<SqliteConn*> _idleReaders;
    // Copies the WAL back into the database file on a thread and a connection of its own: the
    // log's copies and the disk flushes they need happen beside the writes, not between them.
    std::unique_ptr<SqliteConn> _checkpointer;
    std::thread _checkpointThread;
    std::mutex _checkpointMutex;
    std::condition_variable _checkpointSignal;
    // The checkpointer's turns so far, and a writer waiting for the next one to end.
    uint64_t _checkpointTurns = 0;
    bool _writerWaits = false;
    std::condition_variable _turnSignal;
    bool _stopping = false;
};

}  // namespace server
