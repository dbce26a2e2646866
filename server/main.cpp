// monstertiles-server: every endpoint the game calls, plus the time endpoint.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "server/game_server.h"
#include "server/server_log.h"
#include "server/storage_sweeper.h"

using namespace server;

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ServerSettings settings;
    std::string error;
    if (!settings.Load(args, error)) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), ServerSettings::Usage().c_str());
        return 2;
    }
    if (settings.ShowHelp) {
        std::printf("%s", ServerSettings::Usage().c_str());
        return 0;
    }
    const std::string& lv = settings.LogLevel;
    ServerLog::SetLevel(lv == "debug"     ? ServerLog::Level::Debug
                        : lv == "warning" ? ServerLog::Level::Warning
                        : lv == "error"   ? ServerLog::Level::Error
                        : lv == "none"    ? ServerLog::Level::None
                                          : ServerLog::Level::Info);

    // Signals are taken by one thread with sigwait, so stopping never runs inside a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    GameTables tables;
    if (!tables.Load(settings.ContentDir, error)) {
        ServerLog::Error("cannot load the tables from " + settings.ContentDir + ": " + error);
        return 1;
    }
    auto storage = Storage::Open(settings.Database, settings.DbConnections, error);
    if (!storage) {
        ServerLog::Error(error);
        return 1;
    }
    StorageSweeper sweeper(*storage);
    GameServer game(settings, tables, *storage);
    if (!game.Bind(error)) {
        ServerLog::Error(error);
        return 1;
    }
    const bool tls = !settings.TlsCertFile.empty();
    // Tests and scripts read this line to find the port.
    std::printf("listening on %s://%s:%d (%s storage)\n", tls ? "https" : "http", settings.Address.c_str(),
                game.Port(), storage->Kind().c_str());
    std::fflush(stdout);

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
    // The game server has answered what it will answer; the storage's writer finishes its queue
    // as it closes, before the process exits.
    return 0;
}
