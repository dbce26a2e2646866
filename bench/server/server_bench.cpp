// Requests per second and latency of the server's routes against loopback, each read as a ratio
// of anchors measured in the same run: a bare Boost.Beast server (what HTTP itself costs) and
// the level end's and a fresh login's statements straight on SQLite, grouped per commit as the
// writer groups them (what the storage itself costs). Every request a route sees is new, as a client's are:
// its own body, its own Idempotency-Key, signed when it is sent; the repeat path (the same signed body again)
// is a row of its own. The load comes from our own generator (a few threads on Asio, see load_generator.h).
//
//   MT_BENCH_LOAD_CPUS=2,3 taskset -c 0,1 ./server_bench
//       the server and the anchors on cores 0 and 1, the load generator on cores 2 and 3 (a
//       thread on each CPU of the list);
//       MT_PG_URL adds the PostgreSQL rows, MT_BENCH_SECONDS sets each row's length (3).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "bare_beast_server.h"
#include "bench/net/in_process_game_server.h"
#include "engine/core/json_record.h"
#include "load_generator.h"
#include "protocol/api_path.h"
#include "protocol/net_header.h"
#include "protocol/net_sign.h"
#include "protocol/prop_id.h"
#include "protocol/sync_consume_proto.h"
#include "raw_sqlite_level_end.h"
#include "server/game_server.h"
#include "server/http/http_server.h"
#include "server/player_bag.h"
#include "server/player_record.h"
#include "server/server_log.h"
#include "server/storage.h"

namespace {

using Json = engine::json::Json;
namespace Api = protocol::ApiPath;
namespace NetHeader = protocol::NetHeader;

// Players logged in (one per connection of the generator), and the slow connections of the
// slow-loris rows.
constexpr int kConnections = 64;
constexpr int kSlowConnections = 200;
// The writer's group as the raw SQLite anchor forms it: about what 64 connections make.
constexpr int kRawPerCommit = 16;
constexpr int kManyRanked = 1000000;
constexpr const char* kPackage = "com.monstertiles.bench";

// Length of one timed run in seconds, 3 unless MT_BENCH_SECONDS is set. Callers also report it as
// the iteration's manual time, so it is read from the environment again at each use and must not
// change during a run.
double Seconds() {
    const char* s = std::getenv("MT_BENCH_SECONDS");
    return s ? std::atof(s) : 3.0;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

int ServerThreads() {
    const std::string s = Env("MT_BENCH_SERVER_THREADS");
    return s.empty() ? server::ServerSettings{}.Threads : std::atoi(s.c_str());
}

// One thread of the load generator on each of its CPUs (two without a list), so a generator
// given more CPUs than the server's two can keep them all busy.
int LoadThreads() {
    const std::string cpus = Env("MT_BENCH_LOAD_CPUS");
    return cpus.empty() ? 2 : 1 + static_cast<int>(std::count(cpus.begin(), cpus.end(), ','));
}

int IoThreads() {
    const std::string s = Env("MT_BENCH_IO_THREADS");
    return s.empty() ? server::ServerSettings{}.IoThreads : std::atoi(s.c_str());
}

std::string Scratch(const std::string& what) {
    return (std::filesystem::temp_directory_path() / ("mt_bench_" + std::to_string(getpid()) + "_" + what))
        .string();
}

// A record as the client sends it: the envelope members first, then the signature over the
// exact text at the time of sending.
void Signed(const std::string& target, const Json& record, const std::string& token,
            bench::LoadRequest& out) {
    const int64_t ts = std::time(nullptr);
    out.Get = false;
    out.Target = target;
    out.Body = protocol::NetSign::BuildBody(record.dump(), ts, kPackage);
    out.Headers.clear();
    out.Headers.emplace_back(
        std::string(NetHeader::XToken),
        protocol::NetSign::CreateToken(out.Body, ts, protocol::NetSign::S_DefaultSigningKey));
    if (!token.empty()) out.Headers.emplace_back(std::string(NetHeader::Token), token);
}

// A state change as the client sends it: its own key in the Idempotency-Key header and, where
// the signature covers it, in the body as request_id.
void Keyed(const std::string& target, Json record, const std::string& token, const std::string& key,
           bench::LoadRequest& out) {
    record["request_id"] = key;
    Signed(target, record, token, out);
    out.Headers.emplace_back(std::string(NetHeader::IdempotencyKey), key);
}

// One request and its answer's body, for setting a row up.
std::string PostOnce(int port, const bench::LoadRequest& r) {
    namespace asio = boost::asio;
    namespace http = boost::beast::http;
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    boost::system::error_code ec;
    socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)}, ec);
    if (ec) return {};
    http::request<http::string_body> req{http::verb::post, r.Target, 11};
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::content_type, "application/json;charset=utf-8");
    for (const auto& [name, value] : r.Headers) req.set(name, value);
    req.body() = r.Body;
    req.prepare_payload();
    http::write(socket, req, ec);
    boost::beast::flat_buffer buffer;
    http::response<http::string_body> res;
    if (!ec) http::read(socket, buffer, res, ec);
    return ec ? std::string() : res.body();
}

Json LoginRecord(const std::string& account) {
    return {{"account_id", account}, {"device_id", "d"}, {"account_type", 0}, {"avatar", ""},
            {"name", "Bench"},       {"player_type", 0}, {"os", 0},           {"zone", ""}};
}

// A fail report of the first level with 20 crushes, the typical level end without unlocking;
// the n-th of a player crushes its colours in an order of its own, so no two bodies are equal.
Json LevelEnd(int playerId, uint64_t n) {
    Json ops = Json::array();
    for (int i = 0; i < 20; ++i) {
        const int color = 1 + static_cast<int>(n % 5);
        n /= 5;
        ops.push_back({{"color_data", Json::array({Json{{"color_id", color}, {"color_num", 2 + i % 4}}})}});
    }
    return {{"player_id", playerId},  {"stage_id", 10001},         {"star_level", 0},
            {"bar_bomb_total", 0},    {"spherical_bomb_total", 0}, {"cross_bomb_total", 0},
            {"reset_props_total", 0}, {"hammer_props_total", 0},   {"color_props_total", 0},
            {"is_success", 0},        {"operate_data", ops}};
}

// The n-th request of a connection, told apart from every other of the run also where
// connections share a player.
uint64_t Serial(int connection, uint64_t n) { return n * 100000 + static_cast<uint64_t>(connection); }

// ---- the servers under test ----------------------------------------------------------------

struct Player {
    int Id = 0;
    std::string Token;
};

// The game server in this process, with one logged-in player per connection. `prepare`, when
// given, fills the database file before the server opens it.
struct GameUnderTest {
    std::unique_ptr<bench::InProcessGameServer> Host;
    std::vector<Player> Players;
    bool Ok = false;

    explicit GameUnderTest(const std::string& database) {
        Host = std::make_unique<bench::InProcessGameServer>(
            std::string(MT_BENCH_SOURCE_DIR) + "/content", "mt_server_bench_" + std::to_string(std::rand()),
            [&](server::ServerSettings& s) {
                s.Threads = ServerThreads();
                s.IoThreads = IoThreads();
                s.DbConnections = std::min(s.Threads, 16);
                s.ConnectionsPerAddress = 0;  // all of the generator's connections come from one address
                if (!database.empty()) s.Database = database;
            });
        if (!Host->Ok) return;
        for (int k = 0; k < kConnections; ++k) {
            bench::LoadRequest r;
            Signed(std::string(Api::Login), LoginRecord("bench-" + std::to_string(k)), "", r);
            auto j = engine::json::Parse(PostOnce(Port(), r));
            if (!j || (*j)["code"] != 0) return;
            Players.push_back(
                {(*j)["data"]["player_id"].get<int>(), (*j)["data"]["login_token"].get<std::string>()});
        }
        Ok = true;
    }
    int Port() const { return Host->Server->Port(); }
    // The player of a connection; more connections than players share them.
    const Player& Of(int connection) const {
        return Players[static_cast<size_t>(connection) % Players.size()];
    }

    // Coins enough for every revive a run can buy.
    void GiveCoins() {
        const int64_t now = std::time(nullptr);
        for (const auto& p : Players) {
            Host->Store->Run(true, [&](server::StorageTx& tx) {
                auto record = server::PlayerRecord::Load(tx, p.Id, now);
                if (!record) return false;
                server::PlayerBag(record.State).Add(protocol::PropId::Coins, 1000000000);
                return record.Save(tx);
            });
        }
    }
};

// n players with total scores written straight into a fresh database (a level end each would
// take long), so a ranking is read among them.
bool SeedRanked(const std::string& path, int n) {
    {
        std::string error;
        if (!server::Storage::Open(path, 1, error)) return false;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* p = nullptr;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO players (account_id, account_type, name, avatar, created_at, last_login, "
                       "state) VALUES (?, 0, 'Ranked', '', 0, 0, '{}')",
                       -1, &p, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO scores (board, period, player_id, score, updated_at) VALUES (1, 0, "
                       "last_insert_rowid(), ?, 0)",
                       -1, &s, nullptr);
    std::mt19937 rng(7);
    for (int i = 1; i <= n; ++i) {
        const std::string account = "ranked-" + std::to_string(i);
        sqlite3_bind_text(p, 1, account.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(p);
        sqlite3_reset(p);
        sqlite3_bind_int(s, 1, static_cast<int>(rng() % 1000000));
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(p);
    sqlite3_finalize(s);
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

std::string PgDatabase() {
    const std::string url = Env("MT_PG_URL");
    if (url.empty()) return {};
    PGconn* c = PQconnectdb(url.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        PQfinish(c);
        return {};
    }
    const std::string schema = "mt_bench_" + std::to_string(getpid()) + "_" + std::to_string(std::rand());
    PQclear(PQexec(c, ("CREATE SCHEMA " + schema).c_str()));
    PQfinish(c);
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
}

// ---- one row -------------------------------------------------------------------------------

struct Mode {
    int Connections = kConnections;
    int Slow = 0;  // connections holding half a request while one client measures
};

// Connections that have sent half a request and wait; closed with the object.
struct SlowConnections {
    std::vector<int> Fds;
    SlowConnections(int port, int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(port));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const char half[] = "POST /bare HTTP/1.1\r\nHost: slow\r\nX-Slow: ";
            if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
                send(fd, half, sizeof half - 1, MSG_NOSIGNAL) < 0) {
                if (fd >= 0) close(fd);
                continue;
            }
            Fds.push_back(fd);
        }
    }
    ~SlowConnections() {
        for (int fd : Fds) close(fd);
    }
};

double ProcessCpuSeconds() {
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    return static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
           static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) * 1e-6;
}

void Measure(benchmark::State& state, const Mode& mode, int port, const bench::MakeLoadRequest& make,
             bool expectCode0 = true) {
    SlowConnections slow(port, mode.Slow);
    bench::LoadOptions o;
    o.Port = port;
    o.Connections = mode.Slow > 0 ? 1 : mode.Connections;
    o.Threads = mode.Slow > 0 ? 1 : LoadThreads();
    o.Seconds = Seconds();
    o.ExpectCode0 = expectCode0;
    o.Cpus = Env("MT_BENCH_LOAD_CPUS");
    for (auto _ : state) {
        const double cpuBefore = ProcessCpuSeconds();
        const auto l = bench::RunLoadGenerator(o, make);
        // The server's (or the anchor's) threads are the rest of this process's time: what an
        // answer costs it, whoever kept the cores busy beside it.
        const double serverCpu = ProcessCpuSeconds() - cpuBefore - l.CpuSeconds;
        if (l.Answered > 0) state.counters["server_us"] = 1e6 * serverCpu / static_cast<double>(l.Answered);
        state.counters["rps"] = l.Rps;
        state.counters["p50_ms"] = l.P50;
        state.counters["p99_ms"] = l.P99;
        state.counters["errors"] = static_cast<double>(l.Errors);
        state.SetIterationTime(o.Seconds);
    }
}

void Skip(benchmark::State& state, const char* why) {
    state.SkipWithError(why);
    for (auto _ : state) {
    }
}

// The run's own tag, so the fresh accounts and request ids of one row never meet another's.
std::string RunTag() { return std::to_string(getpid()) + "-" + std::to_string(std::rand()); }

void BeastAnchor(benchmark::State& state, const Mode& mode) {
    bench::BareBeastServer anchor(IoThreads());
    Measure(
        state, mode, anchor.Port(),
        [](int, uint64_t, bench::LoadRequest& r) {
            r.Get = true;
            r.Target = "/time";
        },
        false);
}

// The HTTP layer's own bare route, on the worker pool as every game route.
void BareEndpoint(benchmark::State& state, const Mode& mode) {
    server::HttpServer::Options o;
    o.Workers = ServerThreads();
    o.IoThreads = IoThreads();
    o.Limits.ConnectionsPerAddress = 0;
    server::HttpServer http(o);
    http.Route("POST", "/bare", [](const server::HttpRequest&) {
        return server::HttpAnswer{200, "{\"code\":0,\"message\":\"ok\"}", "application/json;charset=utf-8"};
    });
    std::string error;
    if (!http.Bind("127.0.0.1", 0, error)) return Skip(state, "cannot bind");
    std::thread run([&] { http.Run(); });
    Measure(state, mode, http.Port(), [](int, uint64_t, bench::LoadRequest& r) {
        r.Target = "/bare";
        r.Body = "{\"player_id\":1}";
    });
    http.Stop(0);
    run.join();
}

// A storage limit: a request's statements straight on SQLite, a group of them per commit.
using RawRun = bench::RawSqliteResult (*)(const std::string&, const std::string&, int, double);

void RawSqlite(benchmark::State& state, RawRun run) {
    const std::string dir = Scratch("raw");
    for (auto _ : state) {
        const auto r = run(std::string(MT_BENCH_SOURCE_DIR) + "/content", dir, kRawPerCommit, Seconds());
        if (r.PerSecond <= 0) state.SkipWithError("the raw SQLite run failed");
        state.counters["rps"] = r.PerSecond;
        state.counters["commits_per_s"] = r.Commits / Seconds();
        state.SetIterationTime(Seconds());
    }
    std::filesystem::remove_all(dir);
}

// A route of the game server. `database`: empty for a fresh SQLite file, else its path or
// connection string.
void Route(benchmark::State& state, const Mode& mode, const std::string& what, const std::string& database) {
    GameUnderTest game(database);
    if (!game.Ok) return Skip(state, "game server did not start");
    const std::string tag = RunTag();
    bench::MakeLoadRequest make;
    bool expectCode0 = true;
    if (what == "time") {
        expectCode0 = false;  // its answer is the time alone
        make = [](int, uint64_t, bench::LoadRequest& r) {
            r.Get = true;
            r.Target = std::string(Api::Time);
        };
    } else if (what == "level_end") {
        make = [&game, tag](int k, uint64_t n, bench::LoadRequest& r) {
            const auto& p = game.Of(k);
            Keyed(std::string(Api::StageComplete), LevelEnd(p.Id, Serial(k, n)), p.Token,
                  "le-" + tag + "-" + std::to_string(Serial(k, n)), r);
        };
    } else if (what == "level_end_repeat") {
        // One signed body per connection, sent again and again: after its first answer the
        // server answers from what it kept.
        std::vector<bench::LoadRequest> same(kConnections);
        for (int k = 0; k < kConnections; ++k) {
            Keyed(std::string(Api::StageComplete), LevelEnd(game.Of(k).Id, 0), game.Of(k).Token,
                  "rep-" + tag + "-" + std::to_string(k), same[static_cast<size_t>(k)]);
        }
        make = [same](int k, uint64_t, bench::LoadRequest& r) { r = same[static_cast<size_t>(k)]; };
    } else if (what == "consume") {
        game.GiveCoins();
        make = [&game, tag](int k, uint64_t n, bench::LoadRequest& r) {
            const auto& p = game.Of(k);
            // A revive for its coins.
            const Json record = {
                {"player_id", p.Id},
                {"props", Json::array({Json{{"prop_id", protocol::PropId::Coins}, {"prop_num", 100}}})},
                {"scenes", protocol::ConsumeScene::Revive}};
            Keyed(std::string(Api::StageConsume), record, p.Token,
                  "co-" + tag + "-" + std::to_string(Serial(k, n)), r);
        };
    } else if (what == "login_fresh") {
        make = [tag](int k, uint64_t n, bench::LoadRequest& r) {
            Signed(std::string(Api::Login),
                   LoginRecord("fresh-" + tag + "-" + std::to_string(k) + "-" + std::to_string(n)), "", r);
        };
    } else if (what == "login") {
        make = [](int k, uint64_t, bench::LoadRequest& r) {
            Signed(std::string(Api::Login), LoginRecord("bench-" + std::to_string(k)), "", r);
        };
    } else {
        // Rankings are read with every player of the run scored.
        for (int k = 0; k < kConnections; ++k) {
            bench::LoadRequest r;
            Signed(std::string(Api::StageComplete), LevelEnd(game.Of(k).Id, 0), game.Of(k).Token, r);
            PostOnce(game.Port(), r);
        }
        make = [&game](int k, uint64_t, bench::LoadRequest& r) {
            const auto& p = game.Of(k);
            Signed(std::string(Api::TotalRank), Json{{"player_id", p.Id}}, p.Token, r);
        };
        // The index is loaded at the first read.
        bench::LoadRequest first;
        make(0, 0, first);
        PostOnce(game.Port(), first);
    }
    Measure(state, mode, game.Port(), make, expectCode0);
}

void SqliteRoute(benchmark::State& state, const Mode& mode, const std::string& what) {
    Route(state, mode, what, "");
}

// `GET /time` with the request log on, as a server runs by default, its lines going to
// /dev/null for the row: what making and writing a line costs, without a disk's.
void LoggedTime(benchmark::State& state, const Mode& mode) {
    const int sink = open("/dev/null", O_WRONLY);
    if (sink < 0) return Skip(state, "cannot open /dev/null");
    const int saved = dup(STDERR_FILENO);
    if (saved < 0) {
        close(sink);
        return Skip(state, "cannot keep stderr");
    }
    dup2(sink, STDERR_FILENO);
    server::ServerLog::SetLevel(server::ServerLog::Level::Info);
    Route(state, mode, "time", "");
    server::ServerLog::SetLevel(server::ServerLog::Level::Error);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(sink);
}

void ManyRanked(benchmark::State& state, const Mode& mode) {
    const std::string dir = Scratch("ranked");
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/ranked.sqlite";
    if (!SeedRanked(path, kManyRanked)) {
        std::filesystem::remove_all(dir);
        return Skip(state, "cannot seed the ranked players");
    }
    Route(state, mode, "total_rank", path);
    std::filesystem::remove_all(dir);
}

void PgRoute(benchmark::State& state, const Mode& mode, const std::string& what) {
    const std::string database = PgDatabase();
    if (database.empty()) return Skip(state, "no PostgreSQL reachable (MT_PG_URL)");
    Route(state, mode, what, database);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    server::ServerLog::SetLevel(server::ServerLog::Level::Error);
    auto reg = [](const std::string& name, const Mode& mode,
                  std::function<void(benchmark::State&, const Mode&)> fn) {
        benchmark::RegisterBenchmark(name.c_str(), [mode, fn](benchmark::State& s) { fn(s, mode); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    auto sqlite = [](const char* what) {
        return [what](benchmark::State& s, const Mode& m) { SqliteRoute(s, m, what); };
    };
    auto pg = [](const char* what) {
        return [what](benchmark::State& s, const Mode& m) { PgRoute(s, m, what); };
    };
    const Mode own;
    // The anchors first, then every route at 64 connections, in one run.
    reg("beast_anchor", own, BeastAnchor);
    reg("raw_sqlite_level_end/" + std::to_string(kRawPerCommit) + "_per_commit", own,
        [](benchmark::State& s, const Mode&) { RawSqlite(s, bench::RunRawSqliteLevelEnds); });
    reg("raw_sqlite_login_fresh/" + std::to_string(kRawPerCommit) + "_per_commit", own,
        [](benchmark::State& s, const Mode&) { RawSqlite(s, bench::RunRawSqliteFreshLogins); });
    reg("time", own, sqlite("time"));
    reg("time_logged", own, LoggedTime);
    reg("bare_endpoint", own, BareEndpoint);
    for (const char* what :
         {"level_end", "level_end_repeat", "consume", "login_fresh", "login", "total_rank"})
        reg(std::string(what) + "/sqlite", own, sqlite(what));
    reg("total_rank_1000000_ranked/sqlite", own, ManyRanked);
    for (const char* what : {"level_end", "login_fresh", "total_rank"})
        reg(std::string(what) + "/postgresql", own, pg(what));
    // One client's latency beside connections that never finish their request.
    const Mode slow{1, kSlowConnections};
    const std::string slowPrefix = "slow_loris_" + std::to_string(kSlowConnections) + "/";
    reg(slowPrefix + "bare_endpoint", slow, BareEndpoint);
    reg(slowPrefix + "level_end/sqlite", slow, sqlite("level_end"));
    reg(slowPrefix + "total_rank/sqlite", slow, sqlite("total_rank"));
    // More connections (10 000 needs a raised `ulimit -n`).
    for (int connections : {256, 1024, 10000}) {
        const Mode many{connections, 0};
        const std::string prefix = "c" + std::to_string(connections) + "/";
        reg(prefix + "beast_anchor", many, BeastAnchor);
        reg(prefix + "time", many, sqlite("time"));
        reg(prefix + "level_end/sqlite", many, sqlite("level_end"));
        reg(prefix + "total_rank/sqlite", many, sqlite("total_rank"));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
