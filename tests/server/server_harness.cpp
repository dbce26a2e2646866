#include "server_harness.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "protocol/api_path.h"
#include "protocol/net_header.h"
#include "protocol/net_sign.h"

#ifndef MT_SERVER_BINARY
// execv does not search PATH, so this bare name is found only in the current directory; builds
// that run elsewhere must define a path.
#define MT_SERVER_BINARY "monstertiles-server"
#endif

namespace server::test {

namespace NetHeader = protocol::NetHeader;

namespace {
// Tests start servers and make folders from several threads at once: each draws its own numbers.
std::string RandomSuffix() {
    thread_local std::mt19937_64 rng{std::random_device{}()};
    return std::to_string(getpid()) + "_" + std::to_string(rng() % 1000000000ULL);
}
}  // namespace

TempDir::TempDir() {
    auto p = std::filesystem::temp_directory_path() / ("mt_server_" + RandomSuffix());
    std::filesystem::create_directories(p);
    _path = p.string();
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

double Metric(const std::string& text, const std::string& series) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(series + " ", 0) == 0) return std::stod(line.substr(series.size() + 1));
    }
    return -1;
}

std::string FixtureContentDir() {
    const char* src = std::getenv("MT_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/server/fixture";
}

ServerProcess::~ServerProcess() { Stop(); }

// Returns true once the child has printed its game port. On failure Error says why, and a child
// that was started has already been stopped.
bool ServerProcess::Start(const std::string& database, const std::string& contentDir,
                          const std::vector<std::string>& extra) {
    int out[2];
    if (pipe(out) != 0) {
        Error = "pipe failed";
        return false;
    }
    _logPath = std::filesystem::path(database).parent_path().string();
    // A string with '=' or "://" is a connection string, not a file path, so its parent is no
    // directory and the log goes to the temp directory. A path such as /tmp/x/server.sqlite puts
    // the log in /tmp/x.
    if (_logPath.empty() || database.find('=') != std::string::npos ||
        database.find("://") != std::string::npos) {
        _logPath = std::filesystem::temp_directory_path().string();
    }
    _logPath += "/server_" + RandomSuffix() + ".log";
    // Port 0 leaves the choice to the system, so the real numbers have to be parsed from the
    // output below. Extra arguments follow these defaults.
    std::vector<std::string> args = {MT_SERVER_BINARY,
                                     "--port",
                                     "0",
                                     "--database",
                                     database,
                                     "--content-dir",
                                     contentDir,
                                     "--rate-limit",
                                     "0",
                                     "--threads",
                                     "16",
                                     "--db-connections",
                                     "3",
                                     "--admin-port",
                                     "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    _pid = fork();
    if (_pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        // Opened before the user changes below, so the log is created with the rights of the
        // test's own user.
        FILE* log = std::fopen(_logPath.c_str(), "w");
        if (log) dup2(fileno(log), STDERR_FILENO);
        // The group has to change first: once setuid has given up root, setgid would no longer be
        // permitted.
        if (RunAsUid >= 0 &&
            (setgid(static_cast<gid_t>(RunAsUid)) != 0 || setuid(static_cast<uid_t>(RunAsUid)) != 0))
            _exit(126);
        // The pointers refer to the strings in args, which must stay unchanged until execv; the
        // list must end with a null.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which exit would run and flush a second time.
        _exit(127);
    }
    // While the parent held a write end, read would never report end of file, and a child that
    // died early would cost the full 20 seconds.
    close(out[1]);
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Two lines: where the game listens, then where the admin endpoints are.
    auto complete = [&line] {
        const auto first = line.find('\n');
        if (first == std::string::npos) return false;
        // A first line with any other beginning counts as complete, so an error message ends the
        // wait at once.
        return line.rfind("listening on ", 0) != 0 || line.find('\n', first + 1) != std::string::npos;
    };
    while (!complete() && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // The short timeout lets the loop check the deadline even when the child prints nothing.
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[256];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    auto colon = line.rfind(':', line.find(" ("));
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
        Error = "server did not start: " + line;
        Stop();
        return false;
    }
    _port = std::atoi(line.c_str() + colon + 1);
    const auto admin = line.find("admin on http://");
    const auto adminColon = admin == std::string::npos ? std::string::npos : line.find(':', admin + 16);
    _adminPort = adminColon == std::string::npos ? 0 : std::atoi(line.c_str() + adminColon + 1);
    return _port > 0;
}

void ServerProcess::Stop() { SignalAndWait(SIGTERM); }

void ServerProcess::HardKill() { SignalAndWait(SIGKILL); }

int RunServerCommand(const std::vector<std::string>& args, std::string& output, long long fileSizeLimit,
                     const std::function<void(int pid)>& whileRunning) {
    const auto log = std::filesystem::temp_directory_path() / ("mt_server_cmd_" + RandomSuffix() + ".log");
    const int pid = fork();
    if (pid == 0) {
        FILE* f = std::fopen(log.c_str(), "w");
        if (f) {
            dup2(fileno(f), STDOUT_FILENO);
            dup2(fileno(f), STDERR_FILENO);
        }
        if (fileSizeLimit > 0) {
            // Ignored, the signal of the limit leaves the write to fail with an error.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<std::string> all = {MT_SERVER_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (whileRunning && pid > 0) whileRunning(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(log);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ServerProcess::StopWithin(double waitSeconds) {
    if (_pid <= 0) return -1;
    kill(_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    int status = 0;
    while (waitpid(_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            SignalAndWait(SIGKILL);
            return -1;
        }
        usleep(10000);
    }
    _pid = -1;
    FailOnSanitizerReport();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ServerProcess::Log() const {
    std::ifstream in(_logPath);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ServerProcess::SignalAndWait(int signal) {
    if (_pid <= 0) return;
    int status = 0;
    // A process that has ended by itself keeps its exit code.
    if (waitpid(_pid, &status, WNOHANG) != _pid) {
        kill(_pid, signal);
        waitpid(_pid, &status, 0);
    }
    ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    _pid = -1;
    FailOnSanitizerReport();
}

void ServerProcess::FailOnSanitizerReport() const {
    const std::string log = Log();
    for (const char* report : {"WARNING: ThreadSanitizer:", "ERROR: AddressSanitizer:"}) {
        if (log.find(report) != std::string::npos) {
            ADD_FAILURE() << "the server's log has a sanitizer's report:\n" << log;
            return;
        }
    }
}

// Each thread owns its client and connection but reports for the same player. Token and id are
// copied at construction, so a later login on the given client does not reach the threads.
LevelEndBurst::LevelEndBurst(int port, const GameClient& player, int connections) {
    for (int t = 0; t < connections; ++t) {
        _threads.emplace_back([this, port, token = player.Token, id = player.PlayerId] {
            GameClient c(port);
            c.Token = token;
            c.PlayerId = id;
            while (!_stop) {
                // Counted before the request goes out, so requests that never got a reply show as
                // Sent exceeding Answered plus Refused, by at most one per connection after Stop.
                ++Sent;
                const Reply r = c.Post(std::string(protocol::ApiPath::StageComplete),
                                       LevelReport(id, 10001, false, 0, {Crush(3, 2)}));
                // Status 0 means no HTTP response arrived, as when the server was killed; this
                // thread then ends for good.
                if (r.Status == 0) break;
                ++(r.Code() == 0 ? Answered : Refused);
            }
        });
    }
}

LevelEndBurst::~LevelEndBurst() { Stop(); }

bool LevelEndBurst::WaitForAnswered(int count, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (Answered < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Compared again after the loop, so a count reached just at the deadline still succeeds.
    return Answered >= count;
}

// Requests under way are finished first, so this can last as long as a client's timeouts. Joined
// threads are no longer joinable, which makes a second call harmless.
void LevelEndBurst::Stop() {
    _stop = true;
    for (auto& t : _threads) {
        if (t.joinable()) t.join();
    }
}

// Accepts the list at the top level or under "data". The result -1 means no list or no such entry,
// as distinct from a listed amount of 0.
int64_t Reply::Item(int propId) const {
    const Json* list = nullptr;
    if (Body.is_object() && Body.contains("player_source_data")) {
        list = &Body["player_source_data"];
    } else if (Body.is_object() && Body.contains("data") && Body["data"].is_object() &&
               Body["data"].contains("player_source_data")) {
        list = &Body["data"]["player_source_data"];
    }
    if (!list || !list->is_array()) return -1;
    for (const auto& e : *list) {
        if (e["prop_id"].get<int>() == propId) return e["prop_num"].get<int64_t>();
    }
    return -1;
}

GameClient::GameClient(int port) : _http(std::make_unique<httplib::Client>("127.0.0.1", port)) {
    _http->set_keep_alive(true);
    _http->set_tcp_nodelay(true);
    _http->set_read_timeout(15, 0);
    _http->set_connection_timeout(5, 0);
}

GameClient::~GameClient() = default;

std::string GameClient::Body(const Json& record, int64_t ts) const {
    return protocol::NetSign::BuildBody(record.dump(), ts, "com.monstertiles.test");
}

std::string GameClient::Sign(const std::string& body, int64_t ts) {
    return protocol::NetSign::CreateToken(body, ts, protocol::NetSign::S_DefaultSigningKey);
}

Reply GameClient::PostRaw(const std::string& path, const std::string& body, const std::string& xtoken,
                          const std::string& token) {
    httplib::Headers headers = {{std::string(NetHeader::XToken), xtoken}};
    if (!token.empty()) headers.emplace(std::string(NetHeader::Token), token);
    if (!IdempotencyKey.empty()) headers.emplace(std::string(NetHeader::IdempotencyKey), IdempotencyKey);
    for (const auto& [name, value] : ExtraHeaders) headers.emplace(name, value);
    Reply r;
    auto res = _http->Post(path.c_str(), headers, body, NetHeader::JsonContentType.data());
    if (!res) return r;
    r.Status = res->status;
    auto parsed = engine::json::Parse(res->body);
    if (parsed) r.Body = *parsed;
    return r;
}

Reply GameClient::Post(const std::string& path, const Json& record) {
    // One timestamp goes into both the body and its signature, so the two agree.
    const int64_t ts = static_cast<int64_t>(std::time(nullptr));
    // Two equal state changes within one second would sign the same body, which the server takes
    // for a replay; a member the server does not read keeps every body of the tests its own.
    static std::atomic<int64_t> serial{0};
    Json numbered = record;
    numbered["request_no"] = ++serial;
    const std::string body = Body(numbered, ts);
    return PostRaw(path, body, Sign(body, ts), Token);
}

Reply GameClient::Login(const std::string& accountId, int accountType, const std::string& name) {
    Json req = {{"account_id", accountId},
                {"device_id", "device-" + accountId},
                {"account_type", accountType},
                {"avatar", "avatar/3.png"},
                {"name", name},
                {"player_type", 0},
                {"os", 0},
                {"zone", ""}};
    // Makes the login go out without an old token; after a refused login the client stays without
    // one, while PlayerId keeps its former value.
    Token.clear();
    Reply r = Post(std::string(protocol::ApiPath::Login), req);
    if (r.Code() == 0) {
        Token = r.Body["data"]["login_token"].get<std::string>();
        PlayerId = r.Body["data"]["player_id"].get<int>();
    }
    return r;
}

// Sends no signature or token. Text holds the raw body, so replies that are not JSON can be read
// too.
Reply GameClient::Get(const std::string& path) {
    Reply r;
    auto res = _http->Get(path.c_str());
    if (!res) return r;
    r.Status = res->status;
    r.Text = res->body;
    auto parsed = engine::json::Parse(res->body);
    if (parsed) r.Body = *parsed;
    return r;
}

// Builds one operation with a single color entry: Crush(3, 2) gives color_id 3 with color_num 2.
Json Crush(int color, int n) {
    return Json{{"color_data", Json::array({Json{{"color_id", color}, {"color_num", n}}})}};
}

Json LevelReport(int playerId, int stageId, bool win, int stars, const std::vector<Json>& crushes) {
    // Starting from an array makes a report without crushes send [] instead of null.
    Json ops = Json::array();
    for (const auto& c : crushes) ops.push_back(c);
    return Json{{"player_id", playerId},     {"stage_id", stageId},       {"star_level", stars},
                {"bar_bomb_total", 0},       {"spherical_bomb_total", 0}, {"cross_bomb_total", 0},
                {"reset_props_total", 0},    {"hammer_props_total", 0},   {"color_props_total", 0},
                {"is_success", win ? 1 : 0}, {"operate_data", ops}};
}

// Either _database is usable or _skip holds the reason it is not. _schema is set only after a
// successful connection, and the destructor relies on that.
TestDatabase::TestDatabase(bool postgres) {
    if (!postgres) {
        _database = _dir.Path() + "/server.sqlite";
        return;
    }
    const char* url = std::getenv("MT_PG_URL");
    if (!url || !*url) {
        _skip = "no PostgreSQL reachable: MT_PG_URL is not set (scripts/ci-postgres.sh sets it)";
        return;
    }
    PGconn* c = PQconnectdb(url);
    if (PQstatus(c) != CONNECTION_OK) {
        _skip = std::string("no PostgreSQL reachable: ") + PQerrorMessage(c);
        PQfinish(c);
        return;
    }
    _pgUrl = url;
    _schema = "mt_test_" + RandomSuffix();
    PQclear(PQexec(c, ("CREATE SCHEMA " + _schema).c_str()));
    PQfinish(c);
    // Every test server gets a schema of its own, so suites never see each other's players.
    const bool uri = _pgUrl.find("://") != std::string::npos;
    // A URI takes the schema as a query parameter with '=' written as %3D, joined by '?' or, if a
    // query exists, by '&'. The key=value form takes it as a quoted option.
    if (uri) {
        _database = _pgUrl + (_pgUrl.find('?') == std::string::npos ? "?" : "&") +
                    "options=-csearch_path%3D" + _schema;
    } else {
        _database = _pgUrl + " options='-csearch_path=" + _schema + "'";
    }
}

TestDatabase::~TestDatabase() {
    if (_schema.empty()) return;
    PGconn* c = PQconnectdb(_pgUrl.c_str());
    if (PQstatus(c) == CONNECTION_OK) {
        // Silences the notice PostgreSQL sends about objects dropped through CASCADE.
        PQclear(PQexec(c, "SET client_min_messages TO warning"));
        PQclear(PQexec(c, ("DROP SCHEMA " + _schema + " CASCADE").c_str()));
    }
    // libpq needs this even after a failed connection, to free the connection object.
    PQfinish(c);
}

}  // namespace server::test
