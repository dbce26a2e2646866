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
    // A keep-alive connection holds a worker while it lasts, so the pool covers the connections
    // expected at once; CPU work is bounded by the cores anyway and SQLite writes go to one
    // writer thread (docs/server.md has the measurements).
    int Threads = 64;
    int DbConnections = 0;             // PostgreSQL pool; 0: the smaller of Threads and 16
    size_t BodyLimit = 64 * 1024;      // bytes
    int64_t FreshnessSeconds = 300;    // allowed distance of a request's timestamp from now
    double RateLimitPerSecond = 20.0;  // per address, or per player once its token is valid; 0 = off
    double RateBurst = 60.0;
    int RankSize = 50;
    int KeepAliveMax = 5;  // requests per connection before the server closes it
    std::string LogLevel = "info";
    bool ShowHelp = false;

    // Reads argv (without argv[0]) and the environment. False with an error text on a bad value.
    bool Load(const std::vector<std::string>& args, std::string& error);
    static std::string Usage();
    bool IsPostgres() const;
};

}  // namespace server
