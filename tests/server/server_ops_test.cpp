// What an operator relies on, through the real process: the admin endpoints and the access
// log, backups taken while the server writes, and restores.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/core/json_record.h"
#include "protocol/api_path.h"
#include "protocol/net_code.h"
#include "raw_connection.h"
#include "server_harness.h"

namespace server::test {
namespace {

namespace Api = protocol::ApiPath;

TEST(ServerOpsTest, AdminEndpointsAnswerAndMetricsMoveWithRequests) {
    TempDir dir;
    ServerProcess server;
    ASSERT_TRUE(server.Start(dir.Path() + "/s.sqlite", FixtureContentDir())) << server.Error;
    ASSERT_GT(server.AdminPort(), 0);
    GameClient admin(server.AdminPort());
    EXPECT_EQ(admin.Get("/healthz").Status, 200);
    EXPECT_EQ(admin.Get("/readyz").Status, 200);
    // The game's own port has no admin endpoints.
    GameClient game(server.Port());
    EXPECT_EQ(game.Get("/metrics").Status, 404);

    const std::string login =
        "monstertiles_requests_total{path=\"" + std::string(Api::Login) + "\",status=\"200\"}";
    const double before = Metric(admin.Get("/metrics").Text, login);
    ASSERT_EQ(game.Login("metered").Code(), 0);
    ASSERT_EQ(game.Login("metered-again").Code(), 0);
    game.Token = "not-a-token";
    EXPECT_NE(game.Post(std::string(Api::BoxList), Json{{"player_id", game.PlayerId}}).Code(), 0);
    const std::string metrics = admin.Get("/metrics").Text;
    EXPECT_EQ(Metric(metrics, login), std::max(before, 0.0) + 2) << metrics;
    EXPECT_EQ(Metric(metrics, "monstertiles_refusals_total{code=\"" +
                                  std::to_string(protocol::NetCode::BadToken) + "\"}"),
              1)
        << metrics;
    EXPECT_GE(Metric(metrics, "monstertiles_transaction_seconds_count"), 3);
    EXPECT_GE(Metric(metrics, "monstertiles_open_connections"), 1);
    // The two logins were written through the SQLite writer; none is waiting now.
    EXPECT_GE(Metric(metrics, "monstertiles_sqlite_writer_group_size_count"), 2) << metrics;
    EXPECT_EQ(Metric(metrics, "monstertiles_sqlite_writer_queue_depth"), 0) << metrics;

    // One access line per request: path, status, duration and id, never the token.
    const std::string log = server.Log();
    EXPECT_NE(log.find("request id="), std::string::npos) << log;
    EXPECT_NE(log.find("path=" + std::string(Api::BoxList) + " status=200"), std::string::npos) << log;
    EXPECT_EQ(log.find("not-a-token"), std::string::npos);
}

// Silent connections from the prober's own address leave the health checks answering.
TEST(ServerOpsTest, AFewSilentConnectionsDoNotHoldTheHealthChecks) {
    TempDir dir;
    ServerProcess server;
    ASSERT_TRUE(server.Start(dir.Path() + "/s.sqlite", FixtureContentDir())) << server.Error;
    std::vector<std::unique_ptr<RawConnection>> silent;
    for (int i = 0; i < 16; ++i) {
        silent.push_back(std::make_unique<RawConnection>(server.AdminPort()));
        ASSERT_TRUE(silent.back()->Connected()) << i;
    }
    GameClient admin(server.AdminPort());
    EXPECT_EQ(admin.Get("/healthz").Status, 200);
    EXPECT_EQ(admin.Get("/readyz").Status, 200);
}

TEST(ServerOpsTest, JsonLogsAreOneObjectPerLine) {
    TempDir dir;
    ServerProcess server;
    ASSERT_TRUE(server.Start(dir.Path() + "/s.sqlite", FixtureContentDir(), {"--log-format", "json"}))
        << server.Error;
    GameClient c(server.Port());
    ASSERT_EQ(c.Login("json-logged").Code(), 0);
    server.Stop();
    std::istringstream in(server.Log());
    std::string line;
    int requests = 0;
    while (std::getline(in, line)) {
        auto entry = engine::json::Parse(line);
        ASSERT_TRUE(entry && entry->is_object()) << line;
        EXPECT_TRUE(entry->contains("time") && entry->contains("level")) << line;
        if ((*entry)["msg"] == "request") {
            ++requests;
            EXPECT_EQ((*entry)["path"], std::string(Api::Login));
            EXPECT_EQ((*entry)["status"], 200);
            EXPECT_EQ((*entry)["method"], "POST");
            EXPECT_TRUE(entry->contains("ms") && entry->contains("from")) << line;
            // The server's prefix and the request's number.
            EXPECT_TRUE(
                std::regex_match((*entry)["id"].get<std::string>(), std::regex("[0-9a-f]{8}-[1-9][0-9]*")))
                << line;
        }
    }
    EXPECT_EQ(requests, 1);
}

TEST(ServerOpsTest, BackupDuringABurstRestoresEveryAcknowledgedChange) {
    TempDir dir;
    const std::string database = dir.Path() + "/s.sqlite", copy = dir.Path() + "/copy.sqlite";
    ServerProcess server;
    ASSERT_TRUE(server.Start(database, FixtureContentDir())) << server.Error;
    GameClient login(server.Port());
    ASSERT_EQ(login.Login("backed-up").Code(), 0);

    LevelEndBurst burst(server.Port(), login, 4);
    ASSERT_TRUE(burst.WaitForAnswered(100)) << "the burst never got going";
    const int acknowledged = burst.Answered;
    std::string output;
    EXPECT_EQ(RunServerCommand({"backup", copy, "--database", database}, output), 0) << output;
    EXPECT_NE(output.find(" MB in "), std::string::npos) << output;
    const int sentByThen = burst.Sent;
    // A path that cannot be written is a clear error, and the server keeps serving.
    EXPECT_EQ(
        RunServerCommand({"backup", dir.Path() + "/missing/dir/x.sqlite", "--database", database}, output),
        1);
    EXPECT_NE(output.find("backup failed"), std::string::npos) << output;
    EXPECT_EQ(login.Post(std::string(Api::BoxList), Json{{"player_id", login.PlayerId}}).Code(), 0);
    // A restore never replaces the database of a running server.
    EXPECT_EQ(RunServerCommand({"restore", copy, "--database", database}, output), 1);
    EXPECT_NE(output.find("stop it first"), std::string::npos) << output;
    ASSERT_TRUE(burst.WaitForAnswered(sentByThen + 20)) << "the burst stopped";
    burst.Stop();
    // Killed, the server leaves its log of changes made after the backup beside the database:
    // the restored copy must not take them in.
    server.HardKill();

    EXPECT_EQ(RunServerCommand({"restore", copy, "--database", database}, output), 0) << output;
    for (const char* left : {".replaced", ".restoring", "-wal"})
        EXPECT_FALSE(std::filesystem::exists(database + left)) << left;
    ServerProcess restored;
    ASSERT_TRUE(restored.Start(database, FixtureContentDir())) << restored.Error;
    GameClient after(restored.Port());
    const Reply r = after.Login("backed-up");
    ASSERT_EQ(r.Code(), 0);
    // Everything acknowledged before the backup is in the copy, nothing sent after it.
    EXPECT_GE(r.Item(6), LevelEndBurst::kScorePerReport * acknowledged);
    EXPECT_LE(r.Item(6), LevelEndBurst::kScorePerReport * sentByThen);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

int CountPlayers(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    int count = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM players", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        count = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return count;
}

// A stopped server's database with a few players, and a backup of it.
struct StoppedDatabase {
    static constexpr int kPlayers = 40;
    TempDir dir;
    std::string database = dir.Path() + "/s.sqlite";
    std::string backup = dir.Path() + "/backup.sqlite";

    void Make() {
        ServerProcess server;
        ASSERT_TRUE(server.Start(database, FixtureContentDir())) << server.Error;
        for (int i = 0; i < kPlayers; ++i) {
            GameClient player(server.Port());
            ASSERT_EQ(player.Login("player-" + std::to_string(i)).Code(), 0);
        }
        server.Stop();
        std::string output;
        ASSERT_EQ(RunServerCommand({"backup", backup, "--database", database}, output), 0) << output;
    }
    bool LeftNothing() const {
        return !std::filesystem::exists(database + ".replaced") &&
               !std::filesystem::exists(database + ".restoring");
    }
};

TEST(ServerOpsTest, RestoreRefusesWhatIsNotAGameDatabaseAndLeavesTheLiveOneAlone) {
    StoppedDatabase live;
    ASSERT_NO_FATAL_FAILURE(live.Make());
    const std::string before = ReadAll(live.database);
    const std::string file = live.dir.Path() + "/candidate.sqlite";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* says;
    };
    const Case cases[] = {
        {"an empty file", [&] { std::ofstream{file}; }, "is empty"},
        {"text", [&] { std::ofstream(file) << "not a database at all, but long enough to look like a file"; },
         "is not an SQLite database"},
        {"another program's database", [&] { RunSql(file, "CREATE TABLE notes (body TEXT)"); },
         "has no table players"},
        {"the game's tables without a schema version",
         [&] {
             std::filesystem::copy_file(live.backup, file);
             RunSql(file, "DELETE FROM schema_migrations");
         },
         "records no schema version"},
        {"a newer server's database",
         [&] {
             std::filesystem::copy_file(live.backup, file);
             RunSql(file, "INSERT INTO schema_migrations (version, applied_at) VALUES (999, 0)");
         },
         "schema version 999"},
        {"a damaged copy",
         [&] {
             std::string bytes = ReadAll(live.backup);
             // Garbage over the pages after the first: the header still reads as SQLite.
             constexpr size_t kPage = 4096;
             for (size_t i = kPage; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
             std::ofstream(file, std::ios::binary) << bytes;
         },
         "fails its integrity check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        c.make();
        std::string output;
        EXPECT_EQ(RunServerCommand({"restore", file, "--database", live.database}, output), 1);
        EXPECT_NE(output.find("restore failed"), std::string::npos) << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
        EXPECT_TRUE(ReadAll(live.database) == before) << "the live database was touched";
        EXPECT_TRUE(live.LeftNothing());
    }
    // Nor is a database made where there was none.
    std::string output;
    const std::string nowhere = live.dir.Path() + "/none.sqlite";
    EXPECT_EQ(RunServerCommand({"restore", file, "--database", nowhere}, output), 1);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    // A database that a restore moved aside and could not remove may be the only copy left.
    { std::ofstream(live.database + ".replaced") << "an earlier database"; }
    EXPECT_EQ(RunServerCommand({"restore", live.backup, "--database", live.database}, output), 1);
    EXPECT_NE(output.find("move it away first"), std::string::npos) << output;
    EXPECT_EQ(ReadAll(live.database + ".replaced"), "an earlier database");
}

TEST(ServerOpsTest, CopiesOnAFullDiskFailWithoutLeavingPartsOrTouchingTheDatabase) {
    StoppedDatabase live;
    ASSERT_NO_FATAL_FAILURE(live.Make());
    const std::string before = ReadAll(live.database);
    // Room for the small files SQLite makes beside a database, not for a whole copy.
    const long long room = static_cast<long long>(before.size()) / 2;
    ASSERT_GT(room, 32 * 1024) << "the database is too small to tell a copy from its side files";

    const std::string copy = live.dir.Path() + "/copy.sqlite";
    std::string output;
    EXPECT_EQ(RunServerCommand({"backup", copy, "--database", live.database}, output, room), 1);
    EXPECT_NE(output.find("backup failed"), std::string::npos) << output;
    for (const char* left : {"", ".part", ".part-journal"})
        EXPECT_FALSE(std::filesystem::exists(copy + left)) << copy + left;

    EXPECT_EQ(RunServerCommand({"restore", live.backup, "--database", live.database}, output, room), 1);
    EXPECT_NE(output.find("restore failed: restore from"), std::string::npos) << output;
    EXPECT_TRUE(ReadAll(live.database) == before) << "the live database was touched";
    EXPECT_TRUE(live.LeftNothing());
    EXPECT_FALSE(std::filesystem::exists(live.database + ".restoring-journal"));
}

TEST(ServerOpsTest, ABackupStoppedByASignalLeavesNoPart) {
    TempDir dir;
    const std::string database = dir.Path() + "/big.sqlite", copy = dir.Path() + "/copy.sqlite";
    // Large enough that the copy is still being written when the signal comes.
    RunSql(database,
           "CREATE TABLE filler (b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
           " WHERE i < 40000) INSERT INTO filler SELECT randomblob(2000) FROM n");
    bool signalled = false;
    std::string output;
    const int code = RunServerCommand({"backup", copy, "--database", database}, output, 0, [&](int pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(copy + ".part") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        signalled = kill(pid, SIGTERM) == 0;
    });
    ASSERT_TRUE(signalled);
    if (code == 0) GTEST_SKIP() << "the copy was done before the signal came: " << output;
    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(output.find("stopped by a signal"), std::string::npos) << output;
    for (const char* left : {"", ".part", ".part-journal"})
        EXPECT_FALSE(std::filesystem::exists(copy + left)) << copy + left;
}

TEST(ServerOpsTest, TheInstanceLockHoldsThroughEveryNameOfTheDatabase) {
    StoppedDatabase live;
    ASSERT_NO_FATAL_FAILURE(live.Make());
    TempDir other;
    const std::string symlink = other.Path() + "/through-symlink.sqlite";
    const std::string hardLink = other.Path() + "/through-hard-link.sqlite";
    std::filesystem::create_symlink(live.database, symlink);
    std::filesystem::create_hard_link(live.database, hardLink);

    ServerProcess server;
    ASSERT_TRUE(server.Start(live.database, FixtureContentDir())) << server.Error;
    for (const std::string& name : {symlink, hardLink}) {
        SCOPED_TRACE(name);
        ServerProcess second;
        EXPECT_FALSE(second.Start(name, FixtureContentDir()));
        EXPECT_NE(second.Log().find("stop it first"), std::string::npos) << second.Log();
        std::string output;
        EXPECT_EQ(RunServerCommand({"restore", live.backup, "--database", name}, output), 1);
        EXPECT_NE(output.find("stop it first"), std::string::npos) << output;
    }
    server.Stop();

    // Stopped: a restore through a second name would replace that name only, so it is refused.
    std::string output;
    EXPECT_EQ(RunServerCommand({"restore", live.backup, "--database", hardLink}, output), 1);
    EXPECT_NE(output.find("hard links"), std::string::npos) << output;
    std::filesystem::remove(hardLink);
    // Through the symlink it replaces the file the link names; the link stays a link.
    EXPECT_EQ(RunServerCommand({"restore", live.backup, "--database", symlink}, output), 0) << output;
    EXPECT_TRUE(std::filesystem::is_symlink(symlink));
    EXPECT_EQ(CountPlayers(live.database), StoppedDatabase::kPlayers);
    EXPECT_TRUE(live.LeftNothing());
}

}  // namespace
}  // namespace server::test
