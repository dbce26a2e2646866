// The online backup of a large SQLite database while another process, through the server's
// storage, keeps writing at a steady rate (as a running server does while an operator runs
// `backup`): how long the copy takes, next to the same copy of the idle database in the same
// run, how far the log of changes grows meanwhile, and what the writes paid. With --old-steps
// it also tries the earlier copy of 256 pages a step, which starts over whenever the source
// changes, for a bounded time.
//
//   server_backup_bench [--mb 500] [--writes 1000] [--old-steps SECONDS] [--dir FOLDER]
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/sqlite_backup.h"
#include "server/storage.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kStateBytes = 2000;  // about a player's document with a long history
constexpr double kMegabyte = 1024.0 * 1024.0;

double MegabytesOf(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<double>(size) / kMegabyte;
}

std::string StateText(std::mt19937& rng) {
    std::string state = "{\"note\":\"";
    while (state.size() < kStateBytes) state += static_cast<char>('a' + rng() % 26);
    return state + "\"}";
}

// Players written straight into the file until it holds about `mb` megabytes.
int64_t Seed(const std::string& path, double mb) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO players (account_id, account_type, name, avatar, created_at, last_login,"
                       " state) VALUES (?, 0, 'P', '', 0, 0, ?)",
                       -1, &st, nullptr);
    std::mt19937 rng(7);
    const int64_t players = static_cast<int64_t>(mb * kMegabyte / (kStateBytes + 150));
    for (int64_t i = 0; i < players; ++i) {
        const std::string account = "bench-" + std::to_string(i), state = StateText(rng);
        sqlite3_bind_text(st, 1, account.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, state.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return players;
}

// One player's document rewritten per write, paced to `rate` a second, through the storage's
// own writer.
class Writes {
public:
    Writes(server::Storage& storage, int64_t players, int rate) {
        _thread = std::thread([this, &storage, players, rate] {
            std::mt19937 rng(11);
            const auto step = std::chrono::nanoseconds(1'000'000'000 / std::max(1, rate));
            auto next = Clock::now();
            while (!_stop) {
                const int64_t id = 1 + static_cast<int64_t>(rng() % static_cast<uint64_t>(players));
                const std::string state = StateText(rng);
                const auto start = Clock::now();
                const bool ok = storage.Run(true, [&](server::StorageTx& tx) {
                    auto row = tx.LoadPlayer(id);
                    if (!row) return false;
                    row->State = state;
                    return tx.SavePlayer(*row);
                });
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                _slowestMs = std::max(_slowestMs.load(), ms);
                ++(ok ? _done : _failed);
                next += step;
                std::this_thread::sleep_until(next);
            }
        });
    }
    ~Writes() { Stop(); }
    void Stop() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
    }
    int64_t Done() const { return _done; }
    int64_t Failed() const { return _failed; }
    double SlowestMs() const { return _slowestMs; }

private:
    std::atomic<bool> _stop{false};
    std::atomic<int64_t> _done{0}, _failed{0};
    std::atomic<double> _slowestMs{0};
    std::thread _thread;
};

// The earlier backup: 256 pages a step, which starts over when another connection writes.
void OldSteps(const std::string& database, const std::string& file, double seconds) {
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    sqlite3_open_v2(database.c_str(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open(file.c_str(), &to);
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    const auto start = Clock::now();
    int rc = SQLITE_OK, steps = 0, mostDone = 0;
    while ((rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) &&
           std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        rc = sqlite3_backup_step(backup, 256);
        ++steps;
        const int total = sqlite3_backup_pagecount(backup);
        mostDone = std::max(mostDone, total - sqlite3_backup_remaining(backup));
    }
    const int total = sqlite3_backup_pagecount(backup);
    sqlite3_backup_finish(backup);
    sqlite3_close(to);
    sqlite3_close(from);
    std::printf("256 pages a step:   %s after %.1f s, %d steps, at most %d of %d pages copied at once\n",
                rc == SQLITE_DONE ? "done" : "NOT done",
                std::chrono::duration<double>(Clock::now() - start).count(), steps, mostDone, total);
    fs::remove(file);
    fs::remove(file + "-journal");
}

// Writes from a process of its own, as a running server's; it says what its writes paid (from
// its settling to its end) when stopped.
class WriterProcess {
public:
    WriterProcess(const std::string& database, int64_t players, int rate) {
        int stop[2];
        if (pipe(stop) != 0) std::abort();
        std::fflush(stdout);
        _pid = fork();
        if (_pid == 0) {
            close(stop[1]);
            std::string error;
            auto storage = server::Storage::Open(database, 1, error);
            if (!storage) _exit(1);
            Writes writes(*storage, players, rate);
            const auto start = Clock::now();
            pollfd p{stop[0], POLLIN, 0};
            while (poll(&p, 1, 1000) == 0) {
            }
            writes.Stop();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            std::printf("  writer: %lld writes in %.1f s (%.0f/s), %lld failed, slowest %.0f ms\n",
                        static_cast<long long>(writes.Done()), seconds,
                        static_cast<double>(writes.Done()) / seconds, static_cast<long long>(writes.Failed()),
                        writes.SlowestMs());
            std::fflush(stdout);
            _exit(0);
        }
        close(stop[0]);
        _stop = stop[1];
    }
    void Stop() const {
        std::fflush(stdout);
        close(_stop);
        int status = 0;
        waitpid(_pid, &status, 0);
    }

private:
    pid_t _pid = -1;
    int _stop = -1;
};

}  // namespace

int main(int argc, char** argv) {
    double mb = 500, oldSteps = 0;
    int rate = 1000;
    std::string dir = (fs::temp_directory_path() / "mt_backup_bench").string();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--mb") mb = std::atof(argv[i + 1]);
        if (flag == "--writes") rate = std::atoi(argv[i + 1]);
        if (flag == "--old-steps") oldSteps = std::atof(argv[i + 1]);
        if (flag == "--dir") dir = argv[i + 1];
    }
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string database = dir + "/server.sqlite", copy = dir + "/backup.sqlite";
    std::string error;
    int64_t players = 0;
    {
        auto storage = server::Storage::Open(database, 1, error);  // the schema, through migrations
        if (!storage) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    const auto seedStart = Clock::now();
    players = Seed(database, mb);
    std::printf("database: %.0f MB, %lld players (seeded in %.0f s)\n", MegabytesOf(database),
                static_cast<long long>(players),
                std::chrono::duration<double>(Clock::now() - seedStart).count());

    // The first copy reads the freshly written file and warms the page cache for both that count.
    server::SqliteBackup::Copied cold, idle, busy;
    for (server::SqliteBackup::Copied* copied : {&cold, &idle}) {
        if (!server::SqliteBackup::Backup(database, copy, *copied, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        fs::remove(copy);
    }
    std::printf("backup, no writes:  %.2f s for %.0f MB (the first, cold: %.2f s)\n", idle.Seconds,
                static_cast<double>(idle.Bytes) / kMegabyte, cold.Seconds);

    const WriterProcess first(database, players, rate);
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the writes settle at their rate
    double walPeak = 0;
    std::atomic<bool> copying{true};
    std::thread walWatch([&] {
        while (copying) {
            walPeak = std::max(walPeak, MegabytesOf(database + "-wal"));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const bool ok = server::SqliteBackup::Backup(database, copy, busy, error);
    copying = false;
    walWatch.join();
    if (ok) {
        std::printf("backup, %d writes/s: %.2f s (%.2f x the idle copy); log of changes at most %.0f MB\n",
                    rate, busy.Seconds, busy.Seconds / std::max(idle.Seconds, 1e-9), walPeak);
    } else {
        std::printf("backup under writes failed: %s\n", error.c_str());
    }
    first.Stop();
    if (!ok) return 1;
    if (oldSteps > 0) {
        const WriterProcess second(database, players, rate);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        OldSteps(database, dir + "/old.sqlite", oldSteps);
        second.Stop();
    }

    server::SqliteBackup::Copied restored;
    if (!server::SqliteBackup::Restore(copy, database, restored, error)) {
        std::fprintf(stderr, "restore failed: %s\n", error.c_str());
        return 1;
    }
    std::printf("restore (check included): %.2f s\n", restored.Seconds);
    fs::remove_all(dir);
    return 0;
}
