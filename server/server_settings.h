#pragma once
// Every setting of the server, from flags first, then the environment, then the defaults for
// local play (loopback, a fixed port, an SQLite file under the XDG data directory).

#include <cstdint>
#include <string>
#include <vector>

namespace server {

struct ServerSettings {
    std::string Address = "127.0.0.1";
    int Port = 18650;
    // An SQLite file path, or a PostgreSQL connection string ("postgresql://..." or "host=...").
    std::string Database;
    std::string SigningKey;
    int64_t TokenTtlSeconds = 7 * 24 * 3600;
    std::string TlsCertFile;
    std::string TlsKeyFile;
    std::string ContentDir;
    int Threads = 0;                   // 0: twice the cores, at least 4
    size_t BodyLimit = 64 * 1024;      // bytes
    int64_t FreshnessSeconds = 300;    // allowed distance of a request's timestamp from now
    double RateLimitPerSecond = 20.0;  // per client; 0 turns the limit off
    double RateBurst = 60.0;
    int RankSize = 50;
    std::string LogLevel = "info";
    bool ShowHelp = false;

    // Reads argv (without argv[0]) and the environment. False with an error text on a bad value.
    bool Load(const std::vector<std::string>& args, std::string& error);
    static std::string Usage();
    static std::string DefaultDatabasePath();
    static std::string DefaultContentDir();
    bool IsPostgres() const;
};

}  // namespace server
