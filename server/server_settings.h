#pragma once
// Every setting of the server, from flags first, then the environment, then the defaults for
// local play (loopback, a fixed port, an SQLite file under the XDG data directory).

#include <cstdint>
#include <string>
#include <vector>

#include "server/trusted_proxies.h"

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
    std::string CdKeysFile;  // the redeem codes; none: every code is refused as unknown
    // Workers run the game rules apart from the I/O threads. A worker waits while its SQLite
    // write sits in the writer's queue, so there are more of them than cores (every waiting
    // write joins the writer's next group commit), but not many more: each hand-over to a
    // sleeping worker costs a wake-up (docs/server.md has the measurements).
    int Threads = 16;
    int IoThreads = 2;                 // threads reading and writing every connection
    int DbConnections = 0;             // PostgreSQL pool; 0: the smaller of Threads and 16
    size_t BodyLimit = 64 * 1024;      // bytes
    int64_t FreshnessSeconds = 300;    // allowed distance of a request's timestamp from now
    double RateLimitPerSecond = 20.0;  // per address, or per player once its token is valid; 0 = off
    double RateBurst = 60.0;
    int RankSize = 50;
    size_t HeaderLimit = 16 * 1024;  // request line and headers, bytes
    size_t MaxHeaders = 64;
    double RequestTimeout = 10.0;     // seconds from a request's first byte to its last
    double IdleTimeout = 10.0;        // seconds a new connection may wait before its first byte
    double KeepAliveTimeout = 5.0;    // seconds an open connection may wait for its next request
    int ConnectionsPerAddress = 256;  // open connections of one address; 0 = no cap
    int KeepAliveMax = 1000;          // requests per connection before the server closes it
    double ShutdownGrace = 5.0;       // seconds the requests in flight have to answer on a stop
    std::string LogLevel = "info";
    std::string LogFormat = "text";  // or "json"
    // The operator's endpoints (health, readiness, metrics): loopback unless asked otherwise.
    std::string AdminAddress = "127.0.0.1";
    int AdminPort = 18651;  // 0: any free port; -1: none
    // The balancers, whose forwarding header names the player's address; none by default, so a
    // server facing players directly ignores it.
    TrustedProxies Proxies;
    // Seconds added to this server's clock: how a test runs a server whose clock is off.
    int64_t ClockOffsetSeconds = 0;
    bool ShowHelp = false;

    // Reads argv (without argv[0]) and the environment. False with an error text on a bad value.
    bool Load(const std::vector<std::string>& args, std::string& error);
    static std::string Usage();
    bool IsPostgres() const;
};

}  // namespace server
