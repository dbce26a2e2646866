#pragma once
// Starts the real server process on a free loopback port and talks to it as the client does:
// signed bodies, the token header after login.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/json_record.h"

namespace httplib {
class Client;
}

namespace server::test {

using Json = engine::json::Json;

// A fresh temporary directory, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return _path; }

private:
    std::string _path;
};

class ServerProcess {
public:
    ~ServerProcess();
    // False (with the reason in Error) when the process does not report its port in time.
    bool Start(const std::string& database, const std::string& contentDir,
               const std::vector<std::string>& extra = {});
    void Stop();      // SIGTERM and wait
    void HardKill();  // SIGKILL and wait: no chance to flush anything
    // SIGTERM, then waits at most waitSeconds: the exit code, or -1 when the process had to be
    // killed because it did not stop (or did not exit normally).
    int StopWithin(double waitSeconds);
    // What the process has written to standard error so far.
    std::string Log() const;
    int Port() const { return _port; }
    int AdminPort() const { return _adminPort; }
    std::string Error;
    // The exit code once Stop or HardKill has waited for the process (-1 when a signal ended it).
    int ExitCode = -1;
    // Set before Start: the process drops to this user (a root test run meets no file modes).
    int RunAsUid = -1;

private:
    void SignalAndWait(int signal);
    // Once the process has ended: a sanitizer's report in its log fails the running test, which
    // otherwise sees only the answers and not the exit code a report leaves.
    void FailOnSanitizerReport() const;

    int _pid = -1;
    int _port = 0;
    int _adminPort = 0;
    std::string _logPath;
};

// Runs the server binary with a command (backup, restore) to its end: its exit code, and what
// it wrote in `output`. A file size limit above 0 makes every write past that many bytes fail
// as on a full disk; `whileRunning`, when given, is called with the process id as it starts.
int RunServerCommand(const std::vector<std::string>& args, std::string& output, long long fileSizeLimit = 0,
                     const std::function<void(int pid)>& whileRunning = nullptr);

struct Reply {
    int Status = 0;    // HTTP status, 0 when the request did not get through
    Json Body;         // parsed answer; null when it was not JSON
    std::string Text;  // the answer as it came (GET only)
    int Code() const { return Body.is_object() && Body.contains("code") ? Body["code"].get<int>() : -1; }
    // Absolute count of a prop in the answer's bag list (at the top or inside data); -1 when absent.
    int64_t Item(int propId) const;
};

class GameClient {
public:
    explicit GameClient(int port);
    ~GameClient();

    // Login of an account; on success keeps the token and the player id.
    Reply Login(const std::string& accountId, int accountType = 0, const std::string& name = "Tester");
    // Signs and posts a record's JSON; fields of `record` follow the envelope.
    Reply Post(const std::string& path, const Json& record);
    // Posts a ready body with explicit headers (for refusals).
    Reply PostRaw(const std::string& path, const std::string& body, const std::string& xtoken,
                  const std::string& token);
    // The body and its signature as the client makes them, at the given time.
    std::string Body(const Json& record, int64_t ts) const;
    static std::string Sign(const std::string& body, int64_t ts);
    Reply Get(const std::string& path);

    std::string Token;
    int PlayerId = 0;
    // Sent as the Idempotency-Key header when not empty.
    std::string IdempotencyKey;
    // Sent with every post (a balancer's forwarding headers, say).
    std::vector<std::pair<std::string, std::string>> ExtraHeaders;

private:
    std::unique_ptr<httplib::Client> _http;
};

// A one-colour crush of n cells, as the level report lists it.
Json Crush(int color, int n);
// A level report of the player with the given crushes.
Json LevelReport(int playerId, int stageId, bool win, int stars, const std::vector<Json>& crushes);

// Level reports of one player (each adds kScorePerReport to the total score) from several
// connections at once, until Stop() or until the server stops answering.
class LevelEndBurst {
public:
    static constexpr int kScorePerReport = 4;
    LevelEndBurst(int port, const GameClient& player, int connections);
    ~LevelEndBurst();
    // False when fewer than `count` reports were answered within the time.
    bool WaitForAnswered(int count, double seconds = 60);
    void Stop();

    std::atomic<int> Sent{0};
    std::atomic<int> Answered{0};  // code 0
    std::atomic<int> Refused{0};   // answered with another code

private:
    std::atomic<bool> _stop{false};
    std::vector<std::thread> _threads;
};

// The database of a test server: a temporary SQLite file, or a fresh schema of the PostgreSQL
// database named by MT_PG_URL. Empty when the backend is not available (see SkipReason).
class TestDatabase {
public:
    explicit TestDatabase(bool postgres);
    ~TestDatabase();
    const std::string& Database() const { return _database; }
    const std::string& SkipReason() const { return _skip; }

private:
    TempDir _dir;
    std::string _database;
    std::string _skip;
    std::string _pgUrl;
    std::string _schema;
};

std::string FixtureContentDir();

// The value of one line of a metrics text, found by its name and labels; -1 when absent.
double Metric(const std::string& text, const std::string& series);

}  // namespace server::test
