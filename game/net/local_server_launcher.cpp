/*
 * Makes sure a game server answers at a loopback address, starting one as a child process if need
 * be. EnsureRunning reads the address out of the URL, probes it, finds the program, starts it and
 * waits for its ready line. The child process object is the record of ownership: while it runs,
 * the server is ours, and Stop or the destructor ends it. A server found by probing leaves that
 * object idle, so Stop passes it by.
 */
#include "game/net/local_server_launcher.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/core/command_line.h"
#include "engine/core/console.h"
#include "engine/core/paths.h"
#include "engine/net/tcp_probe.h"

namespace game {

namespace {

namespace fs = std::filesystem;

constexpr const char* kHttpScheme = "http://";
constexpr int kHttpPort = 80;
constexpr int kMaxPort = 65535;
constexpr const char* kAdminOff = "-1";

// An unset variable and an empty one look the same to the callers.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool IsExecutable(const fs::path& path) {
    std::error_code ec;
    // The file type is checked as well because X_OK also succeeds for a directory that may be
    // searched.
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<LocalServerLauncher::Endpoint> LocalServerLauncher::LoopbackEndpoint(const std::string& url) {
    // Only plain HTTP: the server we would start speaks HTTPS only with certificates we do not have.
    if (url.rfind(kHttpScheme, 0) != 0) return std::nullopt;
    std::string rest = url.substr(std::char_traits<char>::length(kHttpScheme));
    // With no path, query or fragment the search returns npos, and substr then keeps the whole
    // text.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    std::string host;
    std::string port;
    bool hasPort = false;
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos) return std::nullopt;
        host = rest.substr(1, close - 1);
        if (close + 1 < rest.size()) {
            // Only a port may follow the closing bracket, so "[::1]x" is refused.
            if (rest[close + 1] != ':') return std::nullopt;
            hasPort = true;
            port = rest.substr(close + 2);
        }
    } else {
        // The first colon ends the host. An IPv6 address without brackets, such as "::1",
        // therefore leaves an empty host and is refused below.
        const size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        hasPort = colon != std::string::npos;
        if (hasPort) port = rest.substr(colon + 1);
    }
    Endpoint endpoint;
    if (host == "127.0.0.1" || host == "localhost") {
        // The name is replaced by the numeric address, so the probe and the server's --address
        // argument use the same one.
        endpoint.Host = "127.0.0.1";
    } else if (host == "::1") {
        endpoint.Host = "::1";
    } else {
        return std::nullopt;
    }
    endpoint.Port = kHttpPort;
    // hasPort separates "localhost", which keeps port 80, from "localhost:", whose empty port is
    // refused.
    if (hasPort) {
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        // At most five digits get this far, so stoi can neither throw nor overflow; 99999 converts
        // and is then refused by the range check.
        endpoint.Port = std::stoi(port);
        if (endpoint.Port < 1 || endpoint.Port > kMaxPort) return std::nullopt;
    }
    return endpoint;
}

std::string LocalServerLauncher::FindServerBinary() {
    // A path given by flag or environment is returned as it stands; IsExecutable is applied only
    // to the two guessed places below.
    if (auto flag = engine::CommandLine::Value("--server-binary")) return *flag;
    if (std::string env = Env("MT_SERVER_BINARY"); !env.empty()) return env;
    std::error_code ec;
    // On Linux this link names the running program itself, so the search does not depend on the
    // working directory or on how the client was called.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string();
    // The build tree puts the server in server/ beside game/; an install puts both together.
    for (const fs::path& candidate :
         {exe.parent_path().parent_path() / "server" / kServerProgram, exe.parent_path() / kServerProgram}) {
        // For a client at /b/game/client the first candidate is /b/server/monstertiles-server and
        // the second /b/game/monstertiles-server.
        if (IsExecutable(candidate)) return candidate.string();
    }
    return std::string();
}

// Either switch is enough to turn starting off. EnsureRunning does not ask this itself, so a
// caller has to.
bool LocalServerLauncher::Enabled() {
    return !engine::CommandLine::Has("--no-local-server") && Env("MT_LOCAL_SERVER") != "0";
}

LocalServerLauncher::Outcome LocalServerLauncher::EnsureRunning(const std::string& serverUrl,
                                                                const Options& options, std::string& error) {
    const std::optional<Endpoint> endpoint = LoopbackEndpoint(serverUrl);
    if (!endpoint) return Outcome::NotLocal;
    // A server we own skips the probe, so calling again while it runs returns Started and starts
    // no second one.
    if (OwnsServer() || engine::TcpProbe::Accepts(endpoint->Host, endpoint->Port, options.ProbeTimeoutMs))
        return OwnsServer() ? Outcome::Started : Outcome::AlreadyRunning;

    const std::string binary = options.ServerBinary.empty() ? FindServerBinary() : options.ServerBinary;
    if (binary.empty()) {
        error = std::string("no ") + kServerProgram +
                " beside the client; build it (./scripts/build.sh) or give --server-binary PATH";
        return Outcome::Failed;
    }
    const std::string database = options.DatabasePath.empty()
                                     ? engine::Paths::Join(engine::Paths::DataDir(), kDatabaseFile)
                                     : options.DatabasePath;
    const std::string log =
        options.LogPath.empty() ? engine::Paths::Join(engine::Paths::CacheDir(), kLogFile) : options.LogPath;
    // A player's own server needs no health endpoints, and a second fixed port could be taken.
    const std::vector<std::string> argv{
        binary,       "--address", endpoint->Host, "--port", std::to_string(endpoint->Port),
        "--database", database,    "--admin-port", kAdminOff};
    std::error_code ec;
    fs::create_directories(fs::path(database).parent_path(), ec);  // the server reports what still fails
    std::string why;
    if (!_server.Start(argv, log, why)) {
        error = "cannot start the game server: " + why;
        return Outcome::Failed;
    }
    // Kept for Stop, which takes no arguments and also runs from the destructor.
    _stopTimeoutMs = options.StopTimeoutMs;
    std::string line;
    if (_server.WaitForLine(kListeningLine, options.ReadyTimeoutMs, line, why)) {
        engine::Console::Log("Started the local game server: " + line);
        return Outcome::Started;
    }
    // Ours is stopped before the second probe, so whatever answers then belongs to someone else.
    _server.Stop(options.StopTimeoutMs);
    // Another client may have started one at the same moment; ours then lost the port.
    if (engine::TcpProbe::Accepts(endpoint->Host, endpoint->Port, options.ProbeTimeoutMs))
        return Outcome::AlreadyRunning;
    error = "the game server " + binary + " did not start: " + why + " (its log: " + log + ")";
    return Outcome::Failed;
}

void LocalServerLauncher::Stop() {
    // Makes Stop harmless when nothing was started or when it runs a second time, as it does when
    // the destructor follows an explicit call.
    if (!_server.Running()) return;
    const int status = _server.Stop(_stopTimeoutMs);
    engine::Console::Log("Stopped the local game server: it " + engine::ChildProcess::StatusText(status));
}

}  // namespace game
