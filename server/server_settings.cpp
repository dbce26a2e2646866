#include "server/server_settings.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <thread>
#include <type_traits>

#include "engine/core/paths.h"
#include "protocol/net_sign.h"

namespace server {

namespace {

// An unset variable and an empty one look the same to the caller.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool ToInt(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // `end` must reach the end of the text, so "80x" is refused. A number too large for 64 bits
    // comes back as the largest one, which the range check in Load then turns away.
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (!end || *end != '\0') return false;
    out = v;
    return true;
}

// Like ToInt, the whole text must be a number: "1.5" and "1e3" pass, "1.5s" does not.
bool ToDouble(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (!end || *end != '\0') return false;
    out = v;
    return true;
}

struct Option {
    const char* flag;
    const char* env;
    const char* help;
};

const Option kOptions[] = {
    {"address", "MT_SERVER_ADDRESS", "address to listen on (default 127.0.0.1)"},
    {"port", "MT_SERVER_PORT", "port (default 18650; 0 picks a free one and prints it)"},
    {"database", "MT_SERVER_DATABASE", "SQLite file path or PostgreSQL connection string"},
    {"signing-key", "MT_SIGNING_KEY", "request signing key (the client build's setting)"},
    {"token-ttl", "MT_TOKEN_TTL", "login token lifetime in seconds (default 604800)"},
    {"tls-cert", "MT_TLS_CERT", "TLS certificate file; HTTPS when given with --tls-key"},
    {"tls-key", "MT_TLS_KEY", "TLS private key file"},
    {"content-dir", "MT_CONTENT_DIR", "content directory holding Cfgs/"},
    {"cd-keys", "MT_CD_KEYS", "JSON file of redeem codes and their items (default none: no code is valid)"},
    {"threads", "MT_SERVER_THREADS",
     "worker threads for the reads, and on PostgreSQL every request (default 16)"},
    {"io-threads", "MT_IO_THREADS", "threads reading and writing the connections (default 2)"},
    {"db-connections", "MT_DB_CONNECTIONS", "PostgreSQL connections (default the smaller of threads and 16)"},
    {"body-limit", "MT_BODY_LIMIT", "largest request body in bytes (default 65536)"},
    {"freshness", "MT_FRESHNESS", "allowed timestamp distance in seconds (default 300)"},
    {"rate-limit", "MT_RATE_LIMIT",
     "requests per second per address, or per player once logged in, 0 = off (default 20)"},
    {"rate-burst", "MT_RATE_BURST", "burst size of the rate limit (default 60)"},
    {"rank-size", "MT_RANK_SIZE", "lines of a ranking answer (default 50)"},
    {"keep-alive-max", "MT_KEEP_ALIVE_MAX", "requests per connection before it is closed (default 1000)"},
    {"header-limit", "MT_HEADER_LIMIT", "largest request line and headers in bytes (default 16384)"},
    {"max-headers", "MT_MAX_HEADERS", "most headers of one request (default 64)"},
    {"request-timeout", "MT_REQUEST_TIMEOUT", "seconds to receive a whole request (default 10)"},
    {"idle-timeout", "MT_IDLE_TIMEOUT", "seconds a new connection may stay silent (default 10)"},
    {"keep-alive-timeout", "MT_KEEP_ALIVE_TIMEOUT",
     "seconds an open connection may wait between requests (default 5)"},
    {"shutdown-grace", "MT_SHUTDOWN_GRACE",
     "seconds the requests in flight have to answer on a stop (default 5)"},
    {"connections-per-address", "MT_CONNECTIONS_PER_ADDRESS",
     "open connections of one address, 0 = no cap (default 256)"},
    {"log-level", "MT_LOG_LEVEL", "debug, info, warning, error or none (default info)"},
    {"log-format", "MT_LOG_FORMAT", "text or json, one object per line (default text)"},
    {"admin-address", "MT_ADMIN_ADDRESS", "address of /healthz, /readyz and /metrics (default 127.0.0.1)"},
    {"admin-port", "MT_ADMIN_PORT",
     "port of the admin endpoints; 0 picks a free one, -1 none (default 18651)"},
    {"trusted-proxies", "MT_TRUSTED_PROXIES",
     "balancer addresses or CIDR ranges whose forwarding header names the player (default none)"},
    {"proxy-header", "MT_PROXY_HEADER",
     "the header the balancers set: x-forwarded-for or forwarded (default x-forwarded-for)"},
    {"clock-offset", "MT_CLOCK_OFFSET", "seconds added to this server's clock, for tests (default 0)"},
};

}  // namespace

std::string ServerSettings::Usage() {
    std::string out =
        "monstertiles-server [--flag value | --flag=value]...\n"
        "monstertiles-server backup FILE [flags]   consistent copy of the running SQLite database\n"
        "monstertiles-server restore FILE [flags]  puts a copy back while the server is stopped\n"
        "monstertiles-server --version             prints the version and exits\n";
    for (const auto& o : kOptions)
        out += std::string("  --") + o.flag + "  (" + o.env + ")  " + o.help + "\n";
    return out;
}

bool ServerSettings::IsPostgres() const {
    // rfind with position 0 tests for a prefix. The other two searches catch the key=value form,
    // such as "host=db dbname=game"; text matching none of these counts as not PostgreSQL.
    return Database.rfind("postgresql://", 0) == 0 || Database.rfind("postgres://", 0) == 0 ||
           Database.find("host=") != std::string::npos || Database.find("dbname=") != std::string::npos;
}

bool ServerSettings::Load(const std::vector<std::string>& args, std::string& error) {
    std::map<std::string, std::string> values;
    for (const auto& o : kOptions) {
        std::string v = Env(o.env);
        if (!v.empty()) values[o.flag] = v;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            ShowHelp = true;
            continue;
        }
        if (a.rfind("--", 0) != 0) {
            error = "unexpected argument: " + a;
            return false;
        }
        std::string name = a.substr(2), value;
        auto eq = name.find('=');
        if (eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            error = "missing value of --" + name;
            return false;
        }
        bool known = false;
        for (const auto& o : kOptions) known = known || name == o.flag;
        if (!known) {
            error = "unknown flag --" + name;
            return false;
        }
        values[name] = value;
    }

    auto text = [&](const char* k, std::string& out) {
        auto it = values.find(k);
        if (it != values.end()) out = it->second;
    };
    auto integer = [&](const char* k, int64_t lo, int64_t hi, auto& out) {
        auto it = values.find(k);
        if (it == values.end()) return true;
        int64_t v = 0;
        if (!ToInt(it->second, v) || v < lo || v > hi) {
            error = std::string("bad value of --") + k;
            return false;
        }
        out = static_cast<std::decay_t<decltype(out)>>(v);
        return true;
    };
    auto real = [&](const char* k, double lo, double& out) {
        auto it = values.find(k);
        if (it == values.end()) return true;
        double v = 0;
        if (!ToDouble(it->second, v) || v < lo) {
            error = std::string("bad value of --") + k;
            return false;
        }
        out = v;
        return true;
    };

    text("address", Address);
    text("database", Database);
    text("signing-key", SigningKey);
    text("tls-cert", TlsCertFile);
    text("tls-key", TlsKeyFile);
    text("content-dir", ContentDir);
    text("cd-keys", CdKeysFile);
    text("log-level", LogLevel);
    text("log-format", LogFormat);
    text("admin-address", AdminAddress);
    std::string proxyList, proxyHeader = "x-forwarded-for";
    text("trusted-proxies", proxyList);
    text("proxy-header", proxyHeader);
    if (!integer("port", 0, 65535, Port) || !integer("admin-port", -1, 65535, AdminPort) ||
        !integer("token-ttl", 60, int64_t{10} * 365 * 86400, TokenTtlSeconds) ||
        !integer("threads", 1, 1024, Threads) || !integer("db-connections", 0, 1024, DbConnections) ||
        !integer("body-limit", 256, 64 * 1024 * 1024, BodyLimit) ||
        !integer("freshness", 1, 7 * 86400, FreshnessSeconds) || !integer("rank-size", 1, 1000, RankSize) ||
        !integer("keep-alive-max", 1, 1000000, KeepAliveMax) || !integer("io-threads", 1, 64, IoThreads) ||
        !integer("header-limit", 1024, 1024 * 1024, HeaderLimit) ||
        !integer("max-headers", 8, 1000, MaxHeaders) ||
        !integer("connections-per-address", 0, 1000000, ConnectionsPerAddress) ||
        !integer("clock-offset", -86400, 86400, ClockOffsetSeconds) ||
        !real("request-timeout", 0.1, RequestTimeout) || !real("idle-timeout", 0.1, IdleTimeout) ||
        !real("keep-alive-timeout", 0.1, KeepAliveTimeout) || !real("shutdown-grace", 0.0, ShutdownGrace) ||
        !real("rate-limit", 0.0, RateLimitPerSecond) || !real("rate-burst", 1.0, RateBurst)) {
        return false;
    }
    if (SigningKey.empty()) SigningKey = std::string(protocol::NetSign::S_DefaultSigningKey);
    // The client's own directory rules, so one MT_DATA_DIR or MT_CONTENT_DIR moves both.
    if (Database.empty()) Database = engine::Paths::Join(engine::Paths::DataDir(), "server.sqlite");
    if (ContentDir.empty()) ContentDir = engine::Paths::ContentDir();
    if (TlsCertFile.empty() != TlsKeyFile.empty()) {
        error = "--tls-cert and --tls-key go together";
        return false;
    }
    if (LogFormat != "text" && LogFormat != "json") {
        error = "--log-format is text or json";
        return false;
    }
    if (!Proxies.Parse(proxyList, proxyHeader, error)) {
        error = "--trusted-proxies / --proxy-header: " + error;
        return false;
    }
    if (DbConnections == 0) DbConnections = std::min(Threads, 16);
    return true;
}

}  // namespace server
