#pragma once
// The game server in the benchmark's own process, on its own threads, on a fresh SQLite file
// in a temporary folder, listening on a free loopback port; no rate limit, since one client
// sends everything. Ok is false when it could not start.

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "server/game_server.h"
#include "server/game_tables.h"
#include "server/server_log.h"
#include "server/server_settings.h"
#include "server/storage.h"

namespace bench {

struct InProcessGameServer {
    server::GameTables Tables;
    std::unique_ptr<server::Storage> Store;
    std::unique_ptr<server::GameServer> Server;
    std::thread Thread;
    std::string Dir;
    bool Ok = false;

    // contentDir: the tables; name: the temporary folder's prefix; tune, when given, changes the
    // settings last (threads, a database of its own, limits).
    InProcessGameServer(const std::string& contentDir, const std::string& name,
                        const std::function<void(server::ServerSettings&)>& tune = {}) {
        server::ServerLog::SetLevel(server::ServerLog::Level::Error);
        Dir = (std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))).string();
        std::filesystem::create_directories(Dir);
        std::string error;
        server::ServerSettings settings;
        settings.Load({}, error);
        settings.Port = 0;
        settings.RateLimitPerSecond = 0;
        settings.ContentDir = contentDir;
        settings.Database = Dir + "/bench.sqlite";
        if (tune) tune(settings);
        if (!Tables.Load(settings.ContentDir, error)) return;
        Store = server::Storage::Open(settings.Database, settings.DbConnections, error);
        if (!Store) return;
        Server = std::make_unique<server::GameServer>(settings, Tables, *Store);
        if (!Server->Bind(error)) return;
        Thread = std::thread([this] { Server->Run(); });
        Ok = true;
    }
    ~InProcessGameServer() {
        if (Server) Server->Stop();
        if (Thread.joinable()) Thread.join();
        std::error_code ec;
        std::filesystem::remove_all(Dir, ec);
    }
    InProcessGameServer(const InProcessGameServer&) = delete;
    InProcessGameServer& operator=(const InProcessGameServer&) = delete;
};

}  // namespace bench
