// Several server processes on one PostgreSQL, as they run behind a balancer:
// the rankings of every server see every commit (however late it comes,
// whatever a server's clock says), servers started together on an empty
// database all come up, and players through nginx lose nothing and double
// nothing while a server is killed and started again.
#include <arpa/inet.h>
#include <gtest/gtest.h>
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
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "protocol/api_path.h"
#include "protocol/net_code.h"
#include "server/migrations.h"
#include "server/utc_calendar.h"
#include "server_harness.h"

namespace server::test {
namespace {

namespace Api = protocol::ApiPath;

// One connection of the test's own to the servers' database (and schema).
class Sql {
public:
    explicit Sql(const std::string &conninfo) : _conn(PQconnectdb(conninfo.c_str())) {}
    ~Sql() { PQfinish(_conn); }
    bool Ok() const { return PQstatus(_conn) == CONNECTION_OK; }
    // Runs statements; the first value of the last result, or "" (and a test
    // failure) on an error.
    std::string Run(const std::string &sql) {
        PGresult *r = PQexec(_conn, sql.c_str());
        const auto st = PQresultStatus(r);
        std::string value;
        if (st == PGRES_TUPLES_OK && PQntuples(r) > 0) value = PQgetvalue(r, 0, 0);
        EXPECT_TRUE(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
            << sql << ": " << PQresultErrorMessage(r);
        PQclear(r);
        return value;
    }
    // Every row of a query, its columns joined by ':'.
    std::vector<std::string> Rows(const std::string &sql) {
        std::vector<std::string> rows;
        PGresult *r = PQexec(_conn, sql.c_str());
        EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << sql << ": " << PQresultErrorMessage(r);
        for (int i = 0; i < PQntuples(r); ++i) {
            std::string row;
            for (int c = 0; c < PQnfields(r); ++c) row += (c ? ":" : "") + std::string(PQgetvalue(r, i, c));
            rows.push_back(row);
        }
        PQclear(r);
        return rows;
    }

private:
    PGconn *_conn;
};

// Asks `read` until it answers `want` or the time is up; the last answer.
int WaitFor(int want, const std::function<int()> &read, double seconds = 5) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int seen = read();
    while (seen != want && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seen = read();
    }
    return seen;
}

int DailyScore(GameClient &c) {
    const Reply r = c.Post(std::string(Api::DailyRank), {{"player_id", c.PlayerId}});
    return r.Code() == 0 ? r.Body["data"]["player_score"].get<int>() : -1;
}

// 7 cells of one colour: 49 points.
constexpr int kScore = 49;
Json Report(const GameClient &c) { return LevelReport(c.PlayerId, 10001, false, 0, {Crush(1, 7)}); }

class ClusterRankTest : public ::testing::Test {
protected:
    void SetUp() override {
        _db = std::make_unique<TestDatabase>(true);
        if (!_db->SkipReason().empty()) GTEST_SKIP() << _db->SkipReason();
        ASSERT_TRUE(_writer.Start(_db->Database(), FixtureContentDir())) << _writer.Error;
        ASSERT_TRUE(_reader.Start(_db->Database(), FixtureContentDir())) << _reader.Error;
        _watcher = std::make_unique<GameClient>(_reader.Port());
        ASSERT_EQ(_watcher->Login("watcher").Code(), 0);
        ASSERT_EQ(DailyScore(*_watcher),
                  0);  // the reader's index is loaded before the scores come
    }

    std::unique_ptr<TestDatabase> _db;
    ServerProcess _writer, _reader;
    std::unique_ptr<GameClient> _watcher;
};

TEST_F(ClusterRankTest, AScoreThatCommitsLongAfterItsRequestBeganReachesTheOtherServer) {
    GameClient player(_writer.Port());
    ASSERT_EQ(player.Login("late").Code(), 0);
    // The test holds the player's row, so the level end waits 10 s inside its
    // transaction.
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
                          const Json &top = r.Body["data"]["rank_arr"];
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
    // The staleness of what the reader read back is in its metrics: two scores,
    // each in the total, weekly and daily ranking.
    GameClient admin(_reader.AdminPort());
    const std::string metrics = admin.Get("/metrics").Text;
    EXPECT_NE(metrics.find("monstertiles_rank_staleness_seconds_count 6"), std::string::npos) << metrics;
}

// A day that began earlier on a server whose clock is ahead: its scores reach a server that
// crosses midnight later, though they were written while that one still read the day before.
TEST(ClusterDayTest, TheScoresOfADayThatBeganEarlierElsewhereAreReadWhenItBeginsHere) {
    TestDatabase db(true);
    if (!db.SkipReason().empty()) GTEST_SKIP() << db.SkipReason();
    const int64_t toMidnight = 86400 - static_cast<int64_t>(std::time(nullptr)) % 86400;
    // The requests' timestamps are the test's clock: the servers accept them a day apart.
    auto clockAt = [](int64_t offset) {
        return std::vector<std::string>{"--clock-offset", std::to_string(offset), "--freshness", "172800"};
    };
    ServerProcess late, early;
    ASSERT_TRUE(late.Start(db.Database(), FixtureContentDir(), clockAt(toMidnight - 4))) << late.Error;
    ASSERT_TRUE(early.Start(db.Database(), FixtureContentDir(), clockAt(toMidnight + 60))) << early.Error;
    GameClient player(early.Port());
    ASSERT_EQ(player.Login("early").Code(), 0);
    GameClient there(late.Port());
    there.Token = player.Token;
    there.PlayerId = player.PlayerId;
    ASSERT_EQ(DailyScore(there), 0);  // the late server reads its day, which has no scores
    ASSERT_EQ(player.Post(std::string(Api::StageComplete), Report(player)).Code(), 0);
    // It goes on reading its old day until its midnight, then the new day holds the score.
    EXPECT_EQ(WaitFor(
                  kScore, [&] { return DailyScore(there); }, 12),
              kScore);
}

// A database written before the change feed, with a player and scores: it
// opens, is upgraded, and its scores are ranked.
TEST(ClusterMigrationTest, ADatabaseFromBeforeTheFeedOpensAndServesItsScores) {
    TestDatabase db(true);
    if (!db.SkipReason().empty()) GTEST_SKIP() << db.SkipReason();
    {
        Sql sql(db.Database());
        ASSERT_TRUE(sql.Ok());
        sql.Run(
            "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, "
            "applied_at BIGINT NOT NULL)");
        for (const auto &m : SchemaMigrations()) {
            if (m.Version > 3) break;
            sql.Run(m.Postgres);
            sql.Run("INSERT INTO schema_migrations VALUES (" + std::to_string(m.Version) + ", 0)");
        }
        const std::string id = sql.Run(
            "INSERT INTO players (account_id, account_type, name, avatar, "
            "created_at, last_login, state)"
            " VALUES ('before', 0, 'Before', '', 0, 0, '{}') RETURNING player_id");
        sql.Run(
            "INSERT INTO scores (board, period, player_id, score, updated_at) "
            "VALUES (1, 0, " +
            id + ", 77, 1700000000)");
    }
    ServerProcess server;
    ASSERT_TRUE(server.Start(db.Database(), FixtureContentDir())) << server.Error;
    GameClient player(server.Port());
    ASSERT_EQ(player.Login("before").Code(), 0);
    EXPECT_EQ(player.Post(std::string(Api::TotalRank), {{"player_id", player.PlayerId}})
                  .Body["data"]["player_score"],
              77);
}

// Servers started at once on an empty database: one migrates, the others wait
// and all serve.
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
        for (auto &t : starting) t.join();
        for (int i = 0; i < kServers; ++i) {
            ASSERT_TRUE(started[i]) << "round " << round << ", server " << i << ": " << servers[i]->Error
                                    << "\n"
                                    << servers[i]->Log();
        }
        GameClient c(servers.back()->Port());
        ASSERT_EQ(c.Login("together").Code(), 0) << "round " << round;
    }
}

// nginx in front of servers started here, configured by scripts/cluster.sh from
// the site file of docs/deploy.md; stopped with the object.
class Nginx {
public:
    static bool Installed() {
        return std::system("command -v nginx >/dev/null 2>&1 || test -x /usr/sbin/nginx") == 0;
    }
    bool Start(const std::vector<int> &serverPorts) {
        _port = FreePort();
        std::string command =
            "bash " + std::string(MT_CLUSTER_SCRIPT) + " nginx " + _dir.Path() + " " + std::to_string(_port);
        for (int p : serverPorts) command += " " + std::to_string(p);
        _started = std::system(command.c_str()) == 0;
        return _started;
    }
    ~Nginx() {
        if (_started)
            std::system(("bash " + std::string(MT_CLUSTER_SCRIPT) + " nginx-stop " + _dir.Path()).c_str());
    }
    int Port() const { return _port; }

private:
    static int FreePort() {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a));
        getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
        close(fd);
        return ntohs(a.sin_port);
    }
    TempDir _dir;
    int _port = 0;
    bool _started = false;
};

// A signed request sent again, byte for byte, until it is answered: what a
// client does after a transport failure, so the server must take every copy for
// the same change.
Reply Deliver(GameClient &c, const std::string &path, Json record) {
    static std::atomic<int64_t> serial{0};
    record["request_no"] = ++serial;
    const int64_t ts = static_cast<int64_t>(std::time(nullptr));
    const std::string body = c.Body(record, ts), xtoken = GameClient::Sign(body, ts);
    Reply r;
    for (int attempt = 0; attempt < 100; ++attempt) {
        r = c.PostRaw(path, body, xtoken, c.Token);
        if (r.Status == 200 && r.Code() != protocol::NetCode::ServerError) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return r;
}

std::vector<std::string> RankLines(GameClient &c, std::string_view path) {
    std::vector<std::string> lines;
    const Reply r = c.Post(std::string(path), {{"player_id", c.PlayerId}});
    if (r.Code() != 0) return {"code " + std::to_string(r.Code())};
    for (const auto &line : r.Body["data"]["rank_arr"])
        lines.push_back(line["name"].get<std::string>() + ":" + std::to_string(line["score"].get<int64_t>()));
    return lines;
}

TEST(ClusterE2eTest, PlayersThroughNginxLoseAndDoubleNothingWhileAServerIsKilled) {
    TestDatabase db(true);
    if (!db.SkipReason().empty()) GTEST_SKIP() << db.SkipReason();
    if (!Nginx::Installed()) GTEST_SKIP() << "nginx is not installed (WITH_NGINX=1 scripts/deps.sh)";
    const std::vector<std::string> behindNginx = {"--trusted-proxies", "127.0.0.1"};
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::vector<int> ports;
    for (int i = 0; i < 3; ++i) {
        servers.push_back(std::make_unique<ServerProcess>());
        ASSERT_TRUE(servers.back()->Start(db.Database(), FixtureContentDir(), behindNginx))
            << servers.back()->Error;
        ports.push_back(servers.back()->Port());
    }
    Nginx nginx;
    ASSERT_TRUE(nginx.Start(ports));

    // Each player comes from an address of its own, as nginx reports it.
    constexpr int kPlayers = 40, kLevelEnds = 60;
    std::vector<std::unique_ptr<GameClient>> players;
    for (int i = 0; i < kPlayers; ++i) {
        players.push_back(std::make_unique<GameClient>(nginx.Port()));
        players.back()->ExtraHeaders = {{"X-Forwarded-For", "203.0.113." + std::to_string(i + 1)}};
    }
    std::atomic<int> acknowledged{0}, lost{0};
    std::vector<int> acked(kPlayers, 0);
    const auto began = std::chrono::steady_clock::now();
    std::vector<std::thread> load;
    for (int i = 0; i < kPlayers; ++i) {
        load.emplace_back([&, i] {
            GameClient &c = *players[i];
            Reply login;
            for (int attempt = 0; attempt < 100 && login.Code() != 0; ++attempt) {
                login = c.Login("cluster-" + std::to_string(i), 0, "P" + std::to_string(i));
                if (login.Code() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (login.Code() != 0) return ++lost, void();
            for (int n = 0; n < kLevelEnds; ++n) {
                if (Deliver(c, std::string(Api::StageComplete), Report(c)).Code() == 0) {
                    ++acked[i];
                    ++acknowledged;
                } else {
                    ++lost;
                }
                // The lobby reads the rankings in between, from whichever server nginx
                // picks.
                for (int attempt = 0; attempt < 100 && DailyScore(c) < 0; ++attempt)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    // One server is killed mid-load and started again on its port.
    const auto killDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (acknowledged < kPlayers * kLevelEnds / 5 && std::chrono::steady_clock::now() < killDeadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int atKill = acknowledged;
    servers[1]->HardKill();
    std::vector<std::string> again = behindNginx;
    again.insert(again.end(), {"--port", std::to_string(ports[1])});
    // The players' threads are joined before any verdict.
    const bool restarted = servers[1]->Start(db.Database(), FixtureContentDir(), again);
    const int atRestart = acknowledged;
    for (auto &t : load) t.join();
    ASSERT_TRUE(restarted) << servers[1]->Error;
    EXPECT_LT(atRestart, kPlayers * kLevelEnds) << "the load ended before the server came back";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_EQ(lost.load(), 0);
    ASSERT_EQ(acknowledged.load(), kPlayers * kLevelEnds);

    // Claims raced on two servers: one sign-in copy each (two changes, one
    // allowed) and two copies of one level end (one change).
    constexpr int kRaced = 8;
    for (int i = 0; i < kRaced; ++i) {
        GameClient a(ports[0]), b(ports[2]);
        for (GameClient *c : {&a, &b}) {
            c->Token = players[i]->Token;
            c->PlayerId = players[i]->PlayerId;
        }
        std::vector<int> codes(2);
        const Json sign = {{"player_id", a.PlayerId}, {"is_special", 0}};
        std::thread first([&] { codes[0] = Deliver(a, std::string(Api::SignReward), sign).Code(); });
        codes[1] = Deliver(b, std::string(Api::SignReward), sign).Code();
        first.join();
        std::sort(codes.begin(), codes.end());
        EXPECT_EQ(codes, (std::vector<int>{0, protocol::NetCode::AlreadyClaimed})) << "player " << i;

        Json report = Report(a);
        report["request_no"] = -1 - i;
        const int64_t ts = static_cast<int64_t>(std::time(nullptr));
        const std::string body = a.Body(report, ts), xtoken = GameClient::Sign(body, ts);
        std::thread copy(
            [&] { codes[0] = a.PostRaw(std::string(Api::StageComplete), body, xtoken, a.Token).Code(); });
        codes[1] = b.PostRaw(std::string(Api::StageComplete), body, xtoken, b.Token).Code();
        copy.join();
        EXPECT_EQ(codes, (std::vector<int>{0, 0})) << "player " << i;
        ++acked[i];
        EXPECT_EQ(a.Login("cluster-" + std::to_string(i), 0, "P" + std::to_string(i)).Item(1), 550)
            << "player " << i;
    }

    // Every acknowledged change is stored once.
    Sql sql(db.Database());
    ASSERT_TRUE(sql.Ok());
    for (int i = 0; i < kPlayers; ++i) {
        EXPECT_EQ(sql.Run("SELECT score FROM scores WHERE board = 1 AND player_id = " +
                          std::to_string(players[i]->PlayerId)),
                  std::to_string(kScore * acked[i]))
            << "player " << i;
    }
    // Every server's rankings equal the rankings computed in SQL.
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const std::pair<std::string_view, std::string> boards[] = {
        {Api::TotalRank, "s.board = 1"},
        {Api::WeeklyRank, "s.board = 2 AND s.period = " + std::to_string(UtcCalendar::IsoWeekKey(now))},
        {Api::DailyRank, "s.board = 3 AND s.period = " + std::to_string(UtcCalendar::DayNumber(now))}};
    for (const auto &[path, where] : boards) {
        const std::vector<std::string> want = sql.Rows(
            "SELECT p.name, s.score FROM scores s JOIN players p ON "
            "p.player_id = s.player_id WHERE " +
            where + " ORDER BY s.score DESC, s.player_id LIMIT 50");
        ASSERT_EQ(want.size(), static_cast<size_t>(kPlayers)) << path;
        for (size_t k = 0; k < servers.size(); ++k) {
            GameClient reader(servers[k]->Port());
            ASSERT_EQ(reader.Login("reader").Code(), 0);
            std::vector<std::string> seen = RankLines(reader, path);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (seen != want && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                seen = RankLines(reader, path);
            }
            EXPECT_EQ(seen, want) << path << " on server " << k;
        }
    }
    // The figures of the run, for the notes (not a test of speed).
    std::printf(
        "cluster: %d level ends, as many ranking reads and %d logins through "
        "nginx in %.2f s (%.0f "
        "requests/s); server 1 killed after %d level ends and back after %d\n",
        kPlayers * kLevelEnds, kPlayers, seconds, (kPlayers * (2 * kLevelEnds + 1)) / seconds, atKill,
        atRestart);
    for (size_t k = 0; k < servers.size(); ++k) {
        GameClient admin(servers[k]->AdminPort());
        const std::string metrics = admin.Get("/metrics").Text;
        for (const char *series :
             {"monstertiles_rank_staleness_seconds_sum", "monstertiles_rank_staleness_seconds_count",
              "monstertiles_rank_staleness_seconds_bucket{le=\"0.5\"}",
              "monstertiles_rank_staleness_seconds_bucket{le=\"1\"}"}) {
            const size_t at = metrics.find(series);
            if (at != std::string::npos)
                std::printf("server %zu: %s\n", k, metrics.substr(at, metrics.find('\n', at) - at).c_str());
        }
    }
}

}  // namespace
}  // namespace server::test
