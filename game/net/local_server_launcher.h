#pragma once
// Local play without a separate step: when the game server is configured on loopback (the
// default) and nothing answers there, start monstertiles-server on its SQLite file under the
// player's data directory, wait for its "listening" line and stop it when the game quits.
// A server that was already running (another client's, or one started by hand) is used
// and left alone.
//
//   --server-binary PATH   the server program (also MT_SERVER_BINARY); by default the one
//                          built beside the client (../server/ of the client's folder) or
//                          in the client's own folder
//   --no-local-server      never start one (also MT_LOCAL_SERVER=0; the tests' default)

#include <optional>
#include <string>

#include "engine/core/child_process.h"

namespace game {

class LocalServerLauncher {
public:
    static constexpr const char* kServerProgram = "monstertiles-server";
    static constexpr const char* kDatabaseFile = "server.sqlite";
    static constexpr const char* kLogFile = "server.log";
    static constexpr const char* kListeningLine = "listening on ";

    enum class Outcome {
        NotLocal,        // the server is elsewhere, or starting one is turned off
        AlreadyRunning,  // something answers there: used as it is
        Started,         // ours, stopped by Stop()
        Failed,          // the reason is in the error text
    };

    struct Options {
        std::string ServerBinary;  // empty: FindServerBinary()
        std::string DatabasePath;  // empty: DataDir()/server.sqlite
        std::string LogPath;       // the server's log lines; empty: CacheDir()/server.log
        int ReadyTimeoutMs = 15000;
        int StopTimeoutMs = 10000;
        int ProbeTimeoutMs = 500;
    };

    struct Endpoint {
        std::string Host;  // as the server is told to listen: 127.0.0.1 or ::1
        int Port = 0;
    };

    LocalServerLauncher() = default;
    ~LocalServerLauncher() { Stop(); }
    LocalServerLauncher(const LocalServerLauncher&) = delete;
    LocalServerLauncher& operator=(const LocalServerLauncher&) = delete;

    Outcome EnsureRunning(const std::string& serverUrl, const Options& options, std::string& error);
    // Stops the server this launcher started; one it found running is never touched.
    void Stop();
    bool OwnsServer() const { return _server.Running(); }

    // The loopback address and port of a plain-HTTP URL on this machine; nothing otherwise.
    static std::optional<Endpoint> LoopbackEndpoint(const std::string& url);
    // --server-binary, MT_SERVER_BINARY, then beside the client; empty when none is found.
    static std::string FindServerBinary();
    // False with --no-local-server or MT_LOCAL_SERVER=0.
    static bool Enabled();

private:
    engine::ChildProcess _server;
    int _stopTimeoutMs = 10000;
};

}  // namespace game
