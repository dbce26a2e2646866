// Requests per second and latency against loopback: a load generator of our own (64 keep-alive
// connections, each on its own thread) and, when it is installed, wrk at 64 to 10 000
// connections. Every figure is measured in the same run next to a bare endpoint of the same
// HTTP layer with the same worker pool, so the cost of the game logic and the storage stands
// apart from the cost of HTTP itself. One row measures a single client's latency while 200
// connections trickle half a request each.
//
//   taskset -c 0,1 ./server_bench      (the two-core figures; MT_PG_URL adds PostgreSQL)
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "bench/net/in_process_game_server.h"
#include "engine/core/json_record.h"
#include "protocol/api_path.h"
#include "protocol/net_header.h"
#include "protocol/net_sign.h"
#include "server/game_server.h"
#include "server/http/http_server.h"
#include "server/server_log.h"

namespace {

using Json = engine::json::Json;
using Clock = std::chrono::steady_clock;

// Players logged in, and the connections of the own generator.
constexpr int kConnections = 64;
// Opened beside the single client in the slow modes; the number also goes into their row names, as
// in slow_loris_200/bare_endpoint.
constexpr int kSlowConnections = 200;

// Length of one timed run in seconds, 3 unless MT_BENCH_SECONDS is set. Callers also report it as
// the iteration's manual time, so it is read from the environment again at each use and must not
// change during a run.
double Seconds() {
    const char* s = std::getenv("MT_BENCH_SECONDS");
    return s ? std::atof(s) : 3.0;
}

// Both the bare server and the game server take their worker count from here. Without the variable
// it is the default of the game server's own settings, which keeps the two rows comparable.
int ServerThreads() {
    const char* s = std::getenv("MT_BENCH_SERVER_THREADS");
    return s ? std::atoi(s) : server::ServerSettings{}.Threads;
}

struct Player {
    int Id = 0;
    std::string Token;
};

// Result of one run: latencies in milliseconds, Rps in answers per second. It starts at zero, and
// Rps, P50 and P99 stay zero when no usable answer came back.
struct Load {
    double Rps = 0, P50 = 0, P99 = 0;
    int64_t Errors = 0;
};

// What one connection posts, signed once before the run (the timestamp stays fresh for the
// few seconds a run lasts), so the load generator spends its time on HTTP only.
struct Prepared {
    // An empty Token means that no token header is sent at all, in both generators.
    std::string Path, Body, XToken, Token;
};
using MakeRequest = std::function<std::pair<std::string, Json>(int k)>;

// Writes the text to post into body and returns the x-token for it. The token is computed over
// that text and the same ts, so the body has to be sent exactly as it comes out of here, and a
// changed record or time needs a new call.
std::string Sign(const Json& record, int64_t ts, std::string& body) {
    body = protocol::NetSign::BuildBody(record.dump(), ts, "com.monstertiles.bench");
    return protocol::NetSign::CreateToken(body, ts, protocol::NetSign::S_DefaultSigningKey);
}

// The run's mode, passed as globals: the registered wrapper in main sets them, together with
// g_slow, just before each benchmark. RunLoad reads g_useWrk to choose the generator, and RunWrk
// reads the connection count.
bool g_useWrk = false;
int g_wrkConnections = kConnections;
Load RunWrk(int port, const std::vector<Prepared>& prepared);

// Connections that have sent half a request and wait; closed with the object.
struct SlowConnections {
    // Holds just the sockets that connected and took the half request. A failed one is closed and
    // skipped, so there can be fewer than count.
    std::vector<int> Fds;
    SlowConnections(int port, int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(port));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                if (fd >= 0) close(fd);
                continue;
            }
            // The last header has no value and no line end, and the blank line that closes a
            // header block is missing, so the server has to go on waiting for the rest of the
            // request.
            const char half[] = "POST /bare HTTP/1.1\r\nHost: slow\r\nX-Slow: ";
            // The length leaves out the terminating zero of the array. MSG_NOSIGNAL turns a
            // connection closed by the peer into an error return; without it SIGPIPE would end the
            // whole benchmark.
            if (send(fd, half, sizeof half - 1, MSG_NOSIGNAL) < 0) {
                close(fd);
                continue;
            }
            Fds.push_back(fd);
        }
    }
    ~SlowConnections() {
        for (int fd : Fds) close(fd);
    }
};

// Prepares kConnections signed requests, then runs them through wrk or through one thread per
// client. Client k sends request k again and again, so clients must not exceed kConnections, and
// players must be empty or hold at least kConnections entries. With expectCode0 an answer must
// also begin with code 0 to count as a success.
Load RunLoad(int port, const std::vector<Player>& players, const MakeRequest& make, bool expectCode0,
             int clients = kConnections) {
    std::vector<Prepared> prepared;
    const int64_t ts = std::time(nullptr);
    for (int k = 0; k < kConnections; ++k) {
        auto [path, record] = make(k);
        Prepared p;
        p.Path = path;
        p.XToken = Sign(record, ts, p.Body);
        if (!players.empty()) p.Token = players[static_cast<size_t>(k)].Token;
        prepared.push_back(std::move(p));
    }
    if (g_useWrk) return RunWrk(port, prepared);
    std::atomic<bool> go{false}, stop{false};
    // One list per client, all created before the first thread starts. Each thread appends to its
    // own list only, so no lock is needed, and the lists are read after the join.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::atomic<int64_t> errors{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < clients; ++k) {
        threads.emplace_back([&, k] {
            const Prepared& p = prepared[static_cast<size_t>(k)];
            httplib::Client cli("127.0.0.1", port);
            cli.set_keep_alive(true);
            cli.set_tcp_nodelay(true);
            cli.set_read_timeout(10, 0);
            httplib::Headers headers = {{std::string(protocol::NetHeader::XToken), p.XToken}};
            if (!p.Token.empty()) headers.emplace(std::string(protocol::NetHeader::Token), p.Token);
            auto& lat = latencies[static_cast<size_t>(k)];
            // Room for 100,000 samples up front, so that growing the list does not disturb the
            // timing before that many answers.
            lat.reserve(100000);
            while (!go) std::this_thread::yield();
            while (!stop) {
                const auto t0 = Clock::now();
                auto res =
                    cli.Post(p.Path.c_str(), headers, p.Body, protocol::NetHeader::JsonContentType.data());
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                // rfind with position 0 tests the prefix only and does not search the rest of the
                // body. A transport failure, another status or another code counts as an error and
                // leaves no latency sample, so errors enter neither the percentiles nor Rps.
                if (!res || res->status != 200 || (expectCode0 && res->body.rfind("{\"code\":0,", 0) != 0)) {
                    ++errors;
                } else {
                    lat.push_back(ms);
                }
            }
        });
    }
    const auto start = Clock::now();
    // The threads spin until this flag is set, so the time to create them stays outside the
    // measured span.
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(Seconds()));
    stop = true;
    for (auto& t : threads) t.join();
    // Taken after the joins: a client looks at stop only between requests, so the last answers
    // arrive after the sleep has ended. They are counted as samples, and the elapsed time has to
    // cover them too.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    Load out;
    out.Errors = errors;
    if (all.empty()) return out;
    out.Rps = static_cast<double>(all.size()) / elapsed;
    // Percentiles are picked by index from the sorted samples, without interpolation. With 250
    // samples P50 is element 125 and P99 is element 247.
    out.P50 = all[all.size() / 2];
    out.P99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    return out;
}

// The same requests through Debian's wrk (two threads, 64 connections): a load generator that
// needs far less CPU than 64 client threads, so the server keeps more of the two cores.
bool HaveWrk() {
    // The shell prints the command's path when it finds wrk and nothing otherwise, so one readable
    // line is the answer.
    FILE* f = popen("command -v wrk", "r");
    if (!f) return false;
    char buf[256];
    const bool found = std::fgets(buf, sizeof buf, f) != nullptr;
    pclose(f);
    return found;
}

// Converts wrk's latency text to milliseconds. atof stops at the unit, which is then looked for in
// the text: 850.00us gives 0.85, 1.20ms gives 1.2 and 1.50s gives 1500.
double WrkMs(const std::string& text) {
    const double v = std::atof(text.c_str());
    if (text.find("us") != std::string::npos) return v / 1000.0;
    if (text.find("ms") != std::string::npos) return v;
    return v * 1000.0;  // seconds
}

// Writes the prepared requests into a Lua script, runs wrk with it and picks the figures out of
// its printed report. The result stays all zero when the command cannot be started.
Load RunWrk(int port, const std::vector<Prepared>& prepared) {
    const auto dir = std::filesystem::temp_directory_path() / ("mt_bench_wrk_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto script = dir / "requests.lua";
    {
        std::ofstream out(script);
        out << "local reqs = {}\n";
        for (const auto& p : prepared) {
            // Lua's long brackets take the text literally, so the quotes and backslashes of the
            // JSON need no escaping. The text itself must not contain the closing bracket
            // sequence.
            out << "table.insert(reqs, wrk.format('POST', [==[" << p.Path
                << "]==], {['Content-Type']='application/json', "
                << "['x-token']=[==[" << p.XToken << "]==]";
            if (!p.Token.empty()) out << ", ['token']=[==[" << p.Token << "]==]";
            out << "}, [==[" << p.Body << "]==]))\n";
        }
        // Each wrk thread has its own Lua state. setup collects the threads, and done adds up
        // their error counts through get, which reaches globals only, so errors must not become
        // local. The prefix compared is 10 characters long. Each thread walks the list in a ring:
        // with 64 requests, i = 1 picks entry 2 and i = 64 picks entry 1. MTERRORS is the marker
        // that the parser below looks for.
        out << "local threads = {}\n"
               "function setup(thread) table.insert(threads, thread) end\n"
               "local i = 0\nerrors = 0\n"
               "function request() i = i + 1; return reqs[(i % #reqs) + 1] end\n"
               "function response(status, headers, body)\n"
               "  if status ~= 200 or string.sub(body, 1, 10) ~= '{\"code\":0,' then errors = errors + 1 "
               "end\n"
               "end\n"
               "function done(summary, latency, requests)\n"
               "  local e = 0\n  for _, t in ipairs(threads) do e = e + t:get('errors') end\n"
               "  io.write(string.format('MTERRORS %d\\n', e))\n"
               "end\n";
    }
    // The --latency option makes wrk print the percentile lines parsed below. The duration is
    // passed in whole seconds, and stderr is merged into the pipe that is read.
    const std::string cmd = "wrk -t2 -c" + std::to_string(g_wrkConnections) + " -d" +
                            std::to_string(static_cast<int>(Seconds())) + "s --latency -s " +
                            script.string() + " http://127.0.0.1:" + std::to_string(port) + " 2>&1";
    Load out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return out;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        std::string l(line);
        std::istringstream in(l);
        // Only the first two words of a line matter: a label such as 50% or Requests/sec: and its
        // value. Lines with other labels are passed over. The rate is wrk's own total, from which
        // the MTERRORS count is not taken off.
        std::string first, second;
        in >> first >> second;
        if (first == "50%") out.P50 = WrkMs(second);
        if (first == "99%") out.P99 = WrkMs(second);
        if (first == "Requests/sec:") out.Rps = std::atof(second.c_str());
        if (first == "MTERRORS") out.Errors = std::atoll(second.c_str());
    }
    pclose(f);
    std::filesystem::remove_all(dir);
    return out;
}

// Counters are overwritten at each call; every row is registered with one iteration, so they show
// that single run.
void Report(benchmark::State& state, const Load& l) {
    state.counters["rps"] = l.Rps;
    state.counters["p50_ms"] = l.P50;
    state.counters["p99_ms"] = l.P99;
    state.counters["errors"] = static_cast<double>(l.Errors);
}

// ---- the servers under test ----------------------------------------------------------------

struct BareServer {
    server::HttpServer Http;
    std::thread Thread;
    int Port = 0;
    // Static, because the constructor needs the options to build Http, before the body of the
    // object exists.
    static server::HttpServer::Options Options() {
        server::HttpServer::Options o;
        o.Workers = ServerThreads();
        if (std::getenv("MT_BENCH_IO_THREADS")) o.IoThreads = std::atoi(std::getenv("MT_BENCH_IO_THREADS"));
        o.Limits.ConnectionsPerAddress = 0;  // the load comes from one address
        return o;
    }
    BareServer() : Http(Options()) {
        // On the worker pool, as every game route.
        Http.Route("POST", "/bare", [](const server::HttpRequest&) {
            return server::HttpAnswer{200, "{\"code\":0,\"message\":\"ok\"}",
                                      "application/json;charset=utf-8"};
        });
        std::string error;
        // Port 0 lets the system choose a free port, which is read back here before the server
        // thread starts.
        if (Http.Bind("127.0.0.1", 0, error)) Port = Http.Port();
        Thread = std::thread([this] { Http.Run(); });
    }
    ~BareServer() {
        // Stop comes before the join, since the thread is inside Run until the server is told to
        // end.
        Http.Stop(0);
        Thread.join();
    }
};

// The game server together with one logged-in player per connection. Ok turns true only after
// every login has succeeded; any early return leaves it false, and the caller must then not use
// the players.
struct GameServerUnderTest {
    std::unique_ptr<bench::InProcessGameServer> Host;
    std::vector<Player> Players;
    bool Ok = false;

    explicit GameServerUnderTest(const std::string& database) {
        // The lambda captures by reference, which holds because the host calls it inside its
        // constructor. It runs after the host's own defaults, so the database given here replaces
        // the SQLite file in the host's folder.
        Host = std::make_unique<bench::InProcessGameServer>(
            std::string(MT_BENCH_SOURCE_DIR) + "/content", "mt_server_bench", [&](server::ServerSettings& s) {
                s.Threads = ServerThreads();
                if (std::getenv("MT_BENCH_IO_THREADS"))
                    s.IoThreads = std::atoi(std::getenv("MT_BENCH_IO_THREADS"));
                // One database connection per worker up to 16: 4 threads get 4 connections, 32
                // threads get 16.
                s.DbConnections = std::min(s.Threads, 16);
                s.ConnectionsPerAddress = 0;  // all of the load generator's connections come from one address
                s.Database = database;
            });
        if (!Host->Ok) return;
        // One player per connection, logged in once.
        httplib::Client cli("127.0.0.1", Port());
        for (int k = 0; k < kConnections; ++k) {
            Json req = {{"account_id", "bench-" + std::to_string(k)},
                        {"device_id", "d"},
                        {"account_type", 0},
                        {"avatar", ""},
                        {"name", "Bench " + std::to_string(k)},
                        {"player_type", 0},
                        {"os", 0},
                        {"zone", ""}};
            std::string body;
            const int64_t ts = std::time(nullptr);
            // Sign fills body while the arguments are being evaluated. Post takes the body by
            // reference, so it sees the signed text whichever argument is evaluated first.
            auto res = cli.Post(protocol::ApiPath::Login.data(), {{"x-token", Sign(req, ts, body)}}, body,
                                "application/json");
            if (!res) return;
            auto j = engine::json::Parse(res->body);
            if (!j || (*j)["code"] != 0) return;
            // Appended in the order of k, so that player k belongs to prepared request k in
            // RunLoad.
            Players.push_back(
                {(*j)["data"]["player_id"].get<int>(), (*j)["data"]["login_token"].get<std::string>()});
        }
        Ok = true;
    }
    int Port() const { return Host->Server->Port(); }
};

// A fail report of the first level with 20 crushes: the typical level end without unlocking.
Json LevelEnd(int playerId) {
    // The remainders by 5 and by 4 run through 20 different pairs in 20 steps, so no two crushes
    // are alike: i = 0 gives color 1 with 2 tiles, i = 4 color 5 with 2, i = 5 color 1 with 3.
    Json ops = Json::array();
    for (int i = 0; i < 20; ++i) {
        ops.push_back(
            {{"color_data", Json::array({Json{{"color_id", 1 + i % 5}, {"color_num", 2 + i % 4}}})}});
    }
    return {{"player_id", playerId},  {"stage_id", 10001},         {"star_level", 0},
            {"bar_bomb_total", 0},    {"spherical_bomb_total", 0}, {"cross_bomb_total", 0},
            {"reset_props_total", 0}, {"hammer_props_total", 0},   {"color_props_total", 0},
            {"is_success", 0},        {"operate_data", ops}};
}

// Makes an empty schema for the run and returns a connection URL that points into it. An empty
// result means that the variable is unset or the connection failed, and the caller skips the row.
// The name holds the process id, so two processes do not share a schema, while a later row of the
// same process drops and recreates it.
std::string PgDatabase() {
    const char* url = std::getenv("MT_PG_URL");
    if (!url || !*url) return {};
    PGconn* c = PQconnectdb(url);
    if (PQstatus(c) != CONNECTION_OK) {
        PQfinish(c);
        return {};
    }
    const std::string schema = "mt_bench_" + std::to_string(getpid());
    PQclear(PQexec(c, ("DROP SCHEMA IF EXISTS " + schema + " CASCADE").c_str()));
    PQclear(PQexec(c, ("CREATE SCHEMA " + schema).c_str()));
    PQfinish(c);
    std::string u = url;
    // The search path travels in the URL, so every connection opened with it lands in the new
    // schema without further statements. The equals sign inside the option is written as %3D
    // because it is part of a query value. A URL without a query gets a question mark first, one
    // that already has parameters gets an ampersand.
    return u + (u.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
}

// Slow connections held open during a run; with some, the own generator is one client.
int g_slow = 0;

// The slow connections are opened before the load starts and closed by their destructor after it
// has ended, so they are there for the whole measurement. With g_slow at 0 none are opened.
Load Measure(int port, const std::vector<Player>& players, const MakeRequest& make) {
    SlowConnections slow(port, g_slow);
    return RunLoad(port, players, make, true, g_slow > 0 ? 1 : kConnections);
}

void Bare(benchmark::State& state) {
    BareServer bare;
    for (auto _ : state) {
        Report(state, Measure(bare.Port, {}, [](int) {
                   return std::make_pair(std::string("/bare"), Json{{"player_id", 1}});
               }));
        // The nominal length of the run, not a latency: the time column only shows how long the
        // load lasted, and the figures to read are the counters.
        state.SetIterationTime(Seconds());
    }
}

// Runs one kind of request against a fresh game server. Any backend other than sqlite is taken as
// PostgreSQL, and any request other than login and level_end as total_rank, so a misspelt name
// ends up in those branches.
void Endpoint(benchmark::State& state, const std::string& backend, const std::string& what) {
    std::string database;
    std::filesystem::path dir;
    if (backend == "sqlite") {
        dir = std::filesystem::temp_directory_path() / ("mt_bench_" + std::to_string(getpid()) + "_" + what);
        std::filesystem::create_directories(dir);
        database = (dir / "bench.sqlite").string();
    } else {
        database = PgDatabase();
        if (database.empty()) {
            state.SkipWithError("no PostgreSQL reachable (MT_PG_URL)");
            for (auto _ : state) {
            }
            return;
        }
    }
    {
        // The inner block ends the server's life before the folder is removed below, so the SQLite
        // file is no longer in use by then. The players and the request maker refer to this object
        // and must stay inside the block.
        GameServerUnderTest game(database);
        if (!game.Ok) {
            state.SkipWithError("game server did not start");
            for (auto _ : state) {
            }
            return;
        }
        const auto& players = game.Players;
        MakeRequest make;
        if (what == "login") {
            // The same account ids as in the setup, so this measures returning players and not the
            // creation of accounts.
            make = [](int k) {
                return std::make_pair(std::string(protocol::ApiPath::Login),
                                      Json{{"account_id", "bench-" + std::to_string(k)},
                                           {"device_id", "d"},
                                           {"account_type", 0},
                                           {"avatar", ""},
                                           {"name", "Bench"},
                                           {"player_type", 0},
                                           {"os", 0},
                                           {"zone", ""}});
            };
        } else if (what == "level_end") {
            // Holds a reference to the players, which live in game and outlast every call of make.
            make = [&players](int k) {
                return std::make_pair(std::string(protocol::ApiPath::StageComplete),
                                      LevelEnd(players[static_cast<size_t>(k)].Id));
            };
        } else {
            // Rankings are read with every player scored.
            httplib::Client cli("127.0.0.1", game.Port());
            for (const auto& p : players) {
                std::string body;
                const int64_t ts = std::time(nullptr);
                cli.Post(protocol::ApiPath::StageComplete.data(),
                         {{"x-token", Sign(LevelEnd(p.Id), ts, body)}, {"token", p.Token}}, body,
                         "application/json");
            }
            make = [&players](int k) {
                return std::make_pair(std::string(protocol::ApiPath::TotalRank),
                                      Json{{"player_id", players[static_cast<size_t>(k)].Id}});
            };
        }
        for (auto _ : state) {
            // A login carries no token header, so it is given an empty player list; the other
            // requests send the token of their own player.
            Report(state, Measure(game.Port(), what == "login" ? std::vector<Player>{} : players, make));
            state.SetIterationTime(Seconds());
        }
    }
    if (!dir.empty()) std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Mode {
        std::string Prefix;
        bool Wrk;
        // Read by wrk runs only. The own generator uses kConnections clients, or one client when
        // Slow is above 0.
        int Connections;
        int Slow;
    };
    auto reg = [](const Mode& mode, const std::string& name, std::function<void(benchmark::State&)> fn) {
        // The benchmark runs later, from RunSpecifiedBenchmarks, when the loop variables below are
        // gone, so mode and fn are captured by value. The globals are set inside the wrapper for
        // the same reason: set at registration, they would all hold the last mode.
        benchmark::RegisterBenchmark((mode.Prefix + name).c_str(),
                                     [mode, fn](benchmark::State& s) {
                                         g_useWrk = mode.Wrk;
                                         g_wrkConnections = mode.Connections;
                                         g_slow = mode.Slow;
                                         fn(s);
                                     })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    auto endpoint = [](const char* backend, const char* what) {
        // Copying the pointers is enough, as they point to string literals, which live as long as
        // the program.
        return [backend, what](benchmark::State& s) { Endpoint(s, backend, what); };
    };
    // The own generator at 64 connections, every endpoint on both backends.
    const Mode own{"", false, kConnections, 0};
    reg(own, "bare_endpoint", Bare);
    for (const char* backend : {"sqlite", "postgresql"}) {
        for (const char* what : {"login", "level_end", "total_rank"})
            reg(own, std::string(what) + "/" + backend, endpoint(backend, what));
        // The bare endpoint once more after each backend's three rows, so a change in the
        // machine's speed during the run shows as a difference between the bare rows.
        reg(own, std::string("bare_endpoint/again_after_") + backend, Bare);
    }
    // One client's latency beside connections that never finish their request.
    const Mode slow{"slow_loris_" + std::to_string(kSlowConnections) + "/", false, 1, kSlowConnections};
    reg(slow, "bare_endpoint", Bare);
    reg(slow, "level_end/sqlite", endpoint("sqlite", "level_end"));
    reg(slow, "total_rank/sqlite", endpoint("sqlite", "total_rank"));
    // wrk from 64 to 10 000 connections (its file descriptors need a raised `ulimit -n`).
    if (HaveWrk()) {
        // Five rows for each connection count: the bare endpoint, then two requests on each of the
        // two backends.
        for (int connections : {64, 256, 1024, 10000}) {
            const Mode wrk{"wrk_c" + std::to_string(connections) + "/", true, connections, 0};
            reg(wrk, "bare_endpoint", Bare);
            for (const char* backend : {"sqlite", "postgresql"}) {
                reg(wrk, std::string("level_end/") + backend, endpoint(backend, "level_end"));
                reg(wrk, std::string("total_rank/") + backend, endpoint(backend, "total_rank"));
            }
        }
    }
    // Everything above only registers; the servers are started and the load is run from here, one
    // row after another, which is what lets the rows share the mode globals.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
