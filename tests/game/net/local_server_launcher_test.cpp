// The local game server launcher against stand-in server programs: small scripts that say
// "listening" (or not) the way the real server does.
#include "game/net/local_server_launcher.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../../engine/core/temp_dir.h"
#include "engine/net/tcp_probe.h"

namespace game {
namespace {

using Outcome = LocalServerLauncher::Outcome;

// A file that cannot be opened gives an empty string, which ProcessGone relies on to notice that
// no pid was recorded.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A loopback socket that listens for as long as it lives: a server already running.
class Listener {
public:
    Listener() {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, so bind lets the system pick a free one and getsockname reads back
        // which it was.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(_fd, reinterpret_cast<sockaddr*>(&addr), len);
        ::listen(_fd, 4);
        ::getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
    }
    ~Listener() { Close(); }
    // Resetting _fd makes a second call harmless: the destructor cannot close a descriptor number
    // that has since gone to something else.
    void Close() {
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
    }
    int Port() const { return _port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port); }

private:
    int _fd = -1;
    int _port = 0;
};

// A port nothing listens on (taken from the system, then let go).
std::string FreeUrl() {
    // The returned string is built before l is destroyed, so the port is known and then closed
    // again.
    Listener l;
    return l.Url();
}

// Signal 0 delivers nothing and just asks whether the pid exists. A child that has exited but was
// not waited for still exists, so true also proves that it was reaped. Without a recorded pid the
// answer is false, so a program that never ran does not pass for one that ended.
bool ProcessGone(const std::string& pidFile) {
    const std::string text = ReadAll(pidFile);
    if (text.empty()) return false;
    return ::kill(std::stoi(text), 0) == -1 && errno == ESRCH;
}

class LauncherTest : public ::testing::Test {
protected:
    // A stand-in server: records its pid and arguments, then runs body.
    std::string Script(const std::string& body) {
        // The path is the same on each call, so a second script in one test replaces the first.
        const std::string path = _dir / "fake-server";
        // $$ is the shell's own pid. The temporary stream closes at the end of this statement,
        // which matters because Linux refuses to execute a file that is still open for writing.
        std::ofstream(path) << "#!/bin/sh\necho $$ > '" << PidFile() << "'\necho \"$@\" > '" << ArgsFile()
                            << "'\n"
                            << body << "\n";
        // A file made through ofstream has no execute permission, so it is added here.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }
    LocalServerLauncher::Options Opts(const std::string& binary) {
        LocalServerLauncher::Options o;
        o.ServerBinary = binary;
        o.DatabasePath = _dir / "data/server.sqlite";
        o.LogPath = _dir / "server.log";
        o.ReadyTimeoutMs = 2000;
        o.StopTimeoutMs = 2000;
        return o;
    }
    std::string PidFile() const { return _dir / "pid"; }
    std::string ArgsFile() const { return _dir / "args"; }

    testutil::TempDir _dir;
};

// exec replaces the shell, so the recorded pid is that of the sleeping process itself and a signal
// to it leaves no child behind.
constexpr const char* kServes = "echo 'listening on http://127.0.0.1 (sqlite storage)'\nexec sleep 60";

TEST_F(LauncherTest, StartsTheServerOnItsDatabaseAndStopsItAtTheEnd) {
    const std::string url = FreeUrl();
    LocalServerLauncher launcher;
    std::string error;
    ASSERT_EQ(Outcome::Started, launcher.EnsureRunning(url, Opts(Script(kServes)), error)) << error;
    EXPECT_TRUE(launcher.OwnsServer());
    const std::string port = url.substr(url.rfind(':') + 1);
    // The whole line is compared, so the order of the arguments counts too; the newline comes from
    // the script's echo.
    EXPECT_EQ("--address 127.0.0.1 --port " + port + " --database " + (_dir / "data/server.sqlite") +
                  " --admin-port -1\n",
              ReadAll(ArgsFile()));
    // The script writes its pid before the listening line, so the file is complete once that line
    // has been seen.
    EXPECT_FALSE(ProcessGone(PidFile()));
    // Asking again while it runs starts nothing more.
    EXPECT_EQ(Outcome::Started, launcher.EnsureRunning(url, Opts(Script("exit 3")), error));

    // The checks below follow without a pause, so Stop has to wait for the child's end before it
    // returns.
    launcher.Stop();
    EXPECT_FALSE(launcher.OwnsServer());
    EXPECT_TRUE(ProcessGone(PidFile()));  // terminated and reaped
}

TEST_F(LauncherTest, AServerAlreadyAnsweringIsUsedAndLeftAlone) {
    // Nothing accepts on this socket, but the kernel completes connections into its backlog, so a
    // connection attempt still succeeds.
    Listener running;
    LocalServerLauncher launcher;
    std::string error;
    EXPECT_EQ(Outcome::AlreadyRunning, launcher.EnsureRunning(running.Url(), Opts(Script(kServes)), error));
    EXPECT_FALSE(launcher.OwnsServer());
    EXPECT_FALSE(std::filesystem::exists(PidFile()));  // the program never ran
}

TEST_F(LauncherTest, NothingStartsForAServerElsewhereOrWhenTurnedOff) {
    LocalServerLauncher launcher;
    std::string error;
    EXPECT_EQ(Outcome::NotLocal,
              launcher.EnsureRunning("http://192.0.2.1:18650", Opts(Script(kServes)), error));
    EXPECT_FALSE(std::filesystem::exists(PidFile()));
    EXPECT_FALSE(LocalServerLauncher::Enabled());  // the tests' entry turns it off
}

// Four ways to fail, each with a fragment that the error must contain. In all of them the launcher
// must own nothing afterwards and leave no process behind.
TEST_F(LauncherTest, AServerThatCannotStartIsAClearErrorWithoutHanging) {
    struct Case {
        const char* name;
        const char* script;  // nullptr: the program does not exist
        const char* said;
    };
    const Case cases[] = {
        {"missing program", nullptr, "No such file"},
        {"exits before listening", "echo 'database is read-only' >&2\nexit 1", "exited with code 1"},
        {"never says it listens", "echo starting\nexec sleep 60", "no \"listening on \" line"},
        {"closes its output and stays", "exec >&-\nexec sleep 60", "before saying"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one pid file. A leftover would make ProcessGone look at the previous
        // case's child; removing a file that is not there is no error.
        std::filesystem::remove(PidFile());
        const std::string binary = c.script ? Script(c.script) : _dir / "no-such-server";
        LocalServerLauncher::Options o = Opts(binary);
        // The third script stays silent for 60 seconds, so that case ends by this limit; 300 ms
        // keeps it short.
        o.ReadyTimeoutMs = 300;
        LocalServerLauncher launcher;
        std::string error;
        EXPECT_EQ(Outcome::Failed, launcher.EnsureRunning(FreeUrl(), o, error));
        EXPECT_NE(std::string::npos, error.find(c.said)) << error;
        EXPECT_NE(std::string::npos, error.find(binary)) << error;
        EXPECT_FALSE(launcher.OwnsServer());
        // The missing program wrote no pid, and ProcessGone would answer false for it.
        if (c.script) {
            EXPECT_TRUE(ProcessGone(PidFile()));
        }
    }
    // The second case wrote this to its error output. All cases log to the same file, so the text
    // must also survive the two launches after it.
    EXPECT_NE(std::string::npos, ReadAll(_dir / "server.log").find("database is read-only"));
}

// The real server answers to the arguments it is given and says what the launcher waits for;
// a second launcher then finds it running.
TEST_F(LauncherTest, TheRealServerStartsIsSharedAndStops) {
    const std::string url = FreeUrl();
    LocalServerLauncher first;
    std::string error;
    ASSERT_EQ(Outcome::Started, first.EnsureRunning(url, Opts(MT_SERVER_BINARY), error)) << error;
    EXPECT_TRUE(std::filesystem::exists(_dir / "data/server.sqlite"));
    // This launcher shares no object with the first, so it has to find the server through its
    // address.
    LocalServerLauncher second;
    EXPECT_EQ(Outcome::AlreadyRunning, second.EnsureRunning(url, Opts(MT_SERVER_BINARY), error));
    // It started nothing, so its Stop must leave the first launcher's server accepting
    // connections, as the probe below checks.
    second.Stop();
    const auto endpoint = LocalServerLauncher::LoopbackEndpoint(url);
    EXPECT_TRUE(engine::TcpProbe::Accepts(endpoint->Host, endpoint->Port, 500));
    first.Stop();
    EXPECT_FALSE(engine::TcpProbe::Accepts(endpoint->Host, endpoint->Port, 500));
}

TEST(LoopbackEndpointTest, OnlyPlainHttpOnThisMachine) {
    struct Case {
        const char* url;
        const char* host;  // nullptr: not a local server
        int port;
    };
    const Case cases[] = {
        {"http://127.0.0.1:18650", "127.0.0.1", 18650},
        {"http://localhost:18650/", "127.0.0.1", 18650},
        {"http://[::1]:9000/api", "::1", 9000},
        {"http://127.0.0.1", "127.0.0.1", 80},
        {"https://127.0.0.1:18650", nullptr, 0},
        {"http://example.com:18650", nullptr, 0},
        {"http://127.0.0.1.example.com", nullptr, 0},
        {"http://127.0.0.1:", nullptr, 0},
        {"http://127.0.0.1:99999", nullptr, 0},
        {"http://127.0.0.1:18650x", nullptr, 0},
        {"http://", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto endpoint = LocalServerLauncher::LoopbackEndpoint(c.url);
        ASSERT_EQ(c.host != nullptr, endpoint.has_value());
        // Refused rows end here, so a null host is never compared with a std::string.
        if (!endpoint) continue;
        EXPECT_EQ(c.host, endpoint->Host);
        EXPECT_EQ(c.port, endpoint->Port);
    }
}

}  // namespace
}  // namespace game
