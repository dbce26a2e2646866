// What an operator relies on, through the real process: the admin endpoints and the access
// log, backups taken while the server writes, and restores.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "engine/core/json_record.h"
#include "protocol/api_path.h"
#include "protocol/net_code.h"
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
            EXPECT_TRUE(entry->contains("id") && entry->contains("ms")) << line;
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
    burst.Stop();
    server.Stop();

    EXPECT_EQ(RunServerCommand({"restore", copy, "--database", database}, output), 0) << output;
    ServerProcess restored;
    ASSERT_TRUE(restored.Start(database, FixtureContentDir())) << restored.Error;
    GameClient after(restored.Port());
    const Reply r = after.Login("backed-up");
    ASSERT_EQ(r.Code(), 0);
    // Everything acknowledged before the backup is in the copy, nothing sent after it.
    EXPECT_GE(r.Item(6), LevelEndBurst::kScorePerReport * acknowledged);
    EXPECT_LE(r.Item(6), LevelEndBurst::kScorePerReport * sentByThen);
}

TEST(ServerOpsTest, RestoreRefusesWhatIsNotADatabase) {
    TempDir dir;
    const std::string junk = dir.Path() + "/junk.sqlite";
    { std::ofstream(junk) << "not a database at all, but long enough to look like a file"; }
    std::string output;
    EXPECT_EQ(RunServerCommand({"restore", junk, "--database", dir.Path() + "/s.sqlite"}, output), 1);
    EXPECT_NE(output.find("restore failed"), std::string::npos) << output;
}

}  // namespace
}  // namespace server::test
