// Several server processes on one PostgreSQL, as they run behind a balancer: the rankings of
// every server see every commit (however late it comes, whatever a server's clock says), and
// servers started together on an empty database all come up.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "protocol/api_path.h"
#include "server/migrations.h"
#include "server_harness.h"

namespace server::test {
namespace {

namespace Api = protocol::ApiPath;

// One connection of the test's own to the servers' database (and schema).
class Sql {
public:
    explicit Sql(const std::string& conninfo) : _conn(PQconnectdb(conninfo.c_str())) {}
    ~Sql() { PQfinish(_conn); }
    bool Ok() const { return PQstatus(_conn) == CONNECTION_OK; }
    // Runs statements; the first value of the last result, or "" (and a test failure) on an error.
    std::string Run(const std::string& sql) {
        PGresult* r = PQexec(_conn, sql.c_str());
        const auto st = PQresultStatus(r);
        std::string value;
        if (st == PGRES_TUPLES_OK && PQntuples(r) > 0) value = PQgetvalue(r, 0, 0);
        EXPECT_TRUE(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
            << sql << ": " << PQresultErrorMessage(r);
        PQclear(r);
        return value;
    }

private:
    PGconn* _conn;
};

// Asks `read` until it answers `want` or the time is up; the last answer.
int WaitFor(int want, const std::function<int()>& read, double seconds = 5) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int seen = read();
    while (seen != want && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seen = read();
    }
    return seen;
}

int DailyScore(GameClient& c) {
    const Reply r = c.Post(std::string(Api::DailyRank), {{"player_id", c.PlayerId}});
    return r.Code() == 0 ? r.Body["data"]["player_score"].get<int>() : -1;
}

// 7 cells of one colour: 49 points.
constexpr int kScore = 49;
Json Report(const GameClient& c) { return LevelReport(c.PlayerId, 10001, false, 0, {Crush(1, 7)}); }

class ClusterRankTest : public ::testing::Test {
protected:
    void SetUp() override {
        _db = std::make_unique<TestDatabase>(true);
        if (!_db->SkipReason().empty()) GTEST_SKIP() << _db->SkipReason();
        ASSERT_TRUE(_writer.Start(_db->Database(), FixtureContentDir())) << _writer.Error;
        ASSERT_TRUE(_reader.Start(_db->Database(), FixtureContentDir())) << _reader.Error;
        _watcher = std::make_unique<GameClient>(_reader.Port());
        ASSERT_EQ(_watcher->Login("watcher").Code(), 0);
        ASSERT_EQ(DailyScore(*_watcher), 0);  // the reader's index is loaded before the scores come
    }

    std::unique_ptr<TestDatabase> _db;
    ServerProcess _writer, _reader;
    std::unique_ptr<GameClient> _watcher;
};

TEST_F(ClusterRankTest, AScoreThatCommitsLongAfterItsRequestBeganReachesTheOtherServer) {
    GameClient player(_writer.Port());
    ASSERT_EQ(player.Login("late").Code(), 0);
    // The test holds the player's row, so the level end waits 10 s inside its transaction.
    Sql holder(_db->Database());
    ASSERT_TRUE(holder.Ok());
    holder.Run("BEGIN; SELECT 1 FROM players WHERE player_id = " + std::to_string(player.PlayerId) +
               " FOR UPDATE");
    std::thread levelEnd(
        [&] { EXPECT_EQ(player.Post(std::string(Api::StageComplete), Report(player)).Code(), 0); });
    // Meanwhile the other server reads its rankings, as its players do.
    const auto release = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < release) {
        EXPECT_EQ(DailyScore(*_watcher), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    holder.Run("COMMIT");
    levelEnd.join();
    EXPECT_EQ(WaitFor(kScore, [&] { return DailyScore(player); }), kScore) << "on the server that took it";

    // The watcher's server sees the player's line in its top list.
    EXPECT_EQ(WaitFor(kScore,
                      [&] {
                          const Reply r = _watcher->Post(std::string(Api::DailyRank),
                                                         {{"player_id", _watcher->PlayerId}});
                          const Json& top = r.Body["data"]["rank_arr"];
                          return top.is_array() && !top.empty() ? top[0]["score"].get<int>() : 0;
                      }),
              kScore);
}

TEST_F(ClusterRankTest, AScoreFromAServerWhoseClockIsOffReachesTheOthers) {
    for (int offset : {-30, 30}) {
        ServerProcess skewed;
        ASSERT_TRUE(
            skewed.Start(_db->Database(), FixtureContentDir(), {"--clock-offset", std::to_string(offset)}))
            << skewed.Error;
        GameClient player(skewed.Port());
        ASSERT_EQ(player.Login("skewed" + std::to_string(offset)).Code(), 0);
        ASSERT_EQ(player.Post(std::string(Api::StageComplete), Report(player)).Code(), 0);
        // Read through the reader as the player, with a login there.
        GameClient there(_reader.Port());
        ASSERT_EQ(there.Login("skewed" + std::to_string(offset)).Code(), 0);
        EXPECT_EQ(WaitFor(kScore, [&] { return DailyScore(there); }), kScore)
            << "clock off by " << offset << " s";
    }
    // The staleness of what the reader read back is in its metrics: two scores, each in the
    // total, weekly and daily ranking.
    GameClient admin(_reader.AdminPort());
    const std::string metrics = admin.Get("/metrics").Text;
    EXPECT_NE(metrics.find("monstertiles_rank_staleness_seconds_count 6"), std::string::npos) << metrics;
}

// A database written before the change feed, with a player and scores: it opens, is upgraded,
// and its scores are ranked.
TEST(ClusterMigrationTest, ADatabaseFromBeforeTheFeedOpensAndServesItsScores) {
    TestDatabase db(true);
    if (!db.SkipReason().empty()) GTEST_SKIP() << db.SkipReason();
    {
        Sql sql(db.Database());
        ASSERT_TRUE(sql.Ok());
        sql.Run("CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT NULL)");
        for (const auto& m : SchemaMigrations()) {
            if (m.Version > 3) break;
            sql.Run(m.Postgres);
            sql.Run("INSERT INTO schema_migrations VALUES (" + std::to_string(m.Version) + ", 0)");
        }
        const std::string id = sql.Run(
            "INSERT INTO players (account_id, account_type, name, avatar, created_at, last_login, state)"
            " VALUES ('before', 0, 'Before', '', 0, 0, '{}') RETURNING player_id");
        sql.Run("INSERT INTO scores (board, period, player_id, score, updated_at) VALUES (1, 0, " + id +
                ", 77, 1700000000)");
    }
    ServerProcess server;
    ASSERT_TRUE(server.Start(db.Database(), FixtureContentDir())) << server.Error;
    GameClient player(server.Port());
    ASSERT_EQ(player.Login("before").Code(), 0);
    EXPECT_EQ(player.Post(std::string(Api::TotalRank), {{"player_id", player.PlayerId}})
                  .Body["data"]["player_score"],
              77);
}

// Servers started at once on an empty database: one migrates, the others wait and all serve.
TEST(ClusterMigrationTest, FiveServersStartedTogetherOnAnEmptyDatabaseAllServe) {
    constexpr int kRounds = 20, kServers = 5;
    for (int round = 0; round < kRounds; ++round) {
        TestDatabase db(true);
        if (!db.SkipReason().empty()) GTEST_SKIP() << db.SkipReason();
        std::vector<std::unique_ptr<ServerProcess>> servers;
        for (int i = 0; i < kServers; ++i) servers.push_back(std::make_unique<ServerProcess>());
        std::vector<std::thread> starting;
        std::vector<int> started(kServers, 0);
        for (int i = 0; i < kServers; ++i)
            starting.emplace_back(
                [&, i] { started[i] = servers[i]->Start(db.Database(), FixtureContentDir()) ? 1 : 0; });
        for (auto& t : starting) t.join();
        for (int i = 0; i < kServers; ++i) {
            ASSERT_TRUE(started[i]) << "round " << round << ", server " << i << ": " << servers[i]->Error
                                    << "\n"
                                    << servers[i]->Log();
        }
        GameClient c(servers.back()->Port());
        ASSERT_EQ(c.Login("together").Code(), 0) << "round " << round;
    }
}

}  // namespace
}  // namespace server::test
