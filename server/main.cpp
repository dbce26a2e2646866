// monstertiles-server: every endpoint the game calls, plus the time endpoint, and the
// operator's endpoints on an address of their own. `backup FILE` and `restore FILE` copy the
// SQLite database out and back.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/build_info.h"
#include "server/admin_server.h"
#include "server/cd_key_table.h"
#include "server/game_server.h"
#include "server/instance_lock.h"
#include "server/server_log.h"
#include "server/sqlite_backup.h"
#include "server/storage_sweeper.h"

using namespace server;

namespace {

// Runs the game server from start to shutdown, or copies the SQLite database and exits. Settings
// are parsed first, then the tables, redeem codes, database lock and storage are brought up in
// that order, since each later step takes the earlier ones. Both servers bind before their ports
// are printed. The main thread then stays in the game server's Run until the waiter thread
// receives a stop signal. A failed step logs its error and ends the process with a nonzero code.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Blocks the signals in this thread and every thread it starts after, so that one thread takes
// them with sigwait and nothing runs inside a signal handler.
sigset_t BlockSignals(std::initializer_list<int> signals) {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : signals) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return set;
}

std::string Figures(const SqliteBackup::Copied& copied) {
    constexpr double kMegabyte = 1024.0 * 1024.0;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f MB in %.2f s", static_cast<double>(copied.Bytes) / kMegabyte,
                  copied.Seconds);
    return text;
}

int Copy(const std::string& command, const std::string& file, const ServerSettings& settings) {
    std::string error;
    if (settings.IsPostgres()) {
        ServerLog::Error(command +
                         " is for SQLite; a PostgreSQL database is copied with pg_dump and pg_restore");
        return kExitUsage;
    }
    bool ok = false;
    SqliteBackup::Copied copied;
    if (command == "backup") {
        // A backup stopped by a signal (an operator's Ctrl-C, a job's time limit) leaves no part.
        const sigset_t stopSignals = BlockSignals({SIGINT, SIGTERM, SIGHUP});
        std::thread([stopSignals, file] {
            int sig = 0;
            sigwait(&stopSignals, &sig);
            SqliteBackup::RemovePartial(file);
            ServerLog::Error("backup stopped by a signal; nothing of it is left");
            std::_Exit(kExitFailure);
        }).detach();
        ok = SqliteBackup::Backup(settings.Database, file, copied, error);
    } else {
        InstanceLock lock;
        ok = lock.Take(settings.Database, error) &&
             SqliteBackup::Restore(file, settings.Database, copied, error);
        // A refused restore into a database that did not exist leaves none.
        if (!ok && lock.Created()) std::remove(settings.Database.c_str());
    }
    if (!ok) {
        ServerLog::Error(command + " failed: " + error);
        return kExitFailure;
    }
    ServerLog::Info(command == "backup"
                        ? "backed up " + settings.Database + " to " + file + ": " + Figures(copied)
                        : "restored " + settings.Database + " from " + file + ": " + Figures(copied));
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (engine::BuildInfo::PrintIfAsked(args, "monstertiles-server")) return kExitOk;
    std::string command, file;
    if (!args.empty() && (args[0] == "backup" || args[0] == "restore")) {
        command = args[0];
        if (args.size() < 2 || args[1].rfind("--", 0) == 0) {
            std::fprintf(stderr, "%s needs a FILE\n%s", command.c_str(), ServerSettings::Usage().c_str());
            return kExitUsage;
        }
        file = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    ServerSettings settings;
    std::string error;
    if (!settings.Load(args, error)) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), ServerSettings::Usage().c_str());
        return kExitUsage;
    }
    if (settings.ShowHelp) {
        std::printf("%s", ServerSettings::Usage().c_str());
        return kExitOk;
    }
    const std::string& lv = settings.LogLevel;
    ServerLog::SetLevel(lv == "debug"     ? ServerLog::Level::Debug
                        : lv == "warning" ? ServerLog::Level::Warning
                        : lv == "error"   ? ServerLog::Level::Error
                        : lv == "none"    ? ServerLog::Level::None
                                          : ServerLog::Level::Info);
    ServerLog::SetFormat(settings.LogFormat == "json" ? ServerLog::Format::Json : ServerLog::Format::Text);
    if (!command.empty()) return Copy(command, file, settings);

    // Stopping is taken by the waiter below, never inside a handler.
    const sigset_t stopSignals = BlockSignals({SIGINT, SIGTERM});
    std::signal(SIGPIPE, SIG_IGN);

    GameTables tables;
    if (!tables.Load(settings.ContentDir, error)) {
        ServerLog::Error("cannot load the tables from " + settings.ContentDir + ": " + error);
        return kExitFailure;
    }
    CdKeyTable cdKeys;
    if (!settings.CdKeysFile.empty()) {
        if (!cdKeys.Load(settings.CdKeysFile, tables, error)) {
            ServerLog::Error(error);
            return kExitFailure;
        }
        ServerLog::Info(std::to_string(cdKeys.Size()) + " redeem codes from " + settings.CdKeysFile);
    }
    InstanceLock lock;
    if (!settings.IsPostgres() && !lock.Take(settings.Database, error)) {
        ServerLog::Error(error);
        return kExitFailure;
    }
    auto storage = Storage::Open(settings.Database, settings.DbConnections, error);
    if (!storage) {
        ServerLog::Error(error);
        return kExitFailure;
    }
    StorageSweeper sweeper(*storage);
    GameServer game(settings, tables, *storage, std::move(cdKeys));
    if (!game.Bind(error)) {
        ServerLog::Error(error);
        return kExitFailure;
    }
    std::unique_ptr<AdminServer> admin;
    if (settings.AdminPort >= 0) {
        admin = std::make_unique<AdminServer>(*storage, game.Metrics(),
                                              [&game] { return game.OpenConnections(); });
        if (!admin->Bind(settings.AdminAddress, settings.AdminPort, error)) {
            ServerLog::Error("admin endpoints: " + error);
            return kExitFailure;
        }
    }
    const bool tls = !settings.TlsCertFile.empty();
    // Tests and scripts read these lines to find the ports.
    std::printf("listening on %s://%s:%d (%s storage)\n", tls ? "https" : "http", settings.Address.c_str(),
                game.Port(), storage->Kind().c_str());
    if (admin) std::printf("admin on http://%s:%d\n", settings.AdminAddress.c_str(), admin->Port());
    std::fflush(stdout);

    std::thread adminThread;
    if (admin) adminThread = std::thread([&admin] { admin->Run(); });
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        ServerLog::Info("stopping");
        game.Stop(settings.ShutdownGrace);
    });
    game.Run();
    // Run also returns when listening fails; wake the waiter so it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    if (admin) {
        admin->Stop();
        adminThread.join();
    }
    // The game server has answered what it will answer; the storage's writer finishes its queue
    // as it closes, before the process exits.
    ServerLog::Info("stopped");
    return kExitOk;
}
