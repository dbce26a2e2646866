// Sustained level ends against the real process on SQLite: the write-ahead log stays bounded on
// disk while it runs, the metrics show the checkpoints that restarted it, and every answered
// report is still there after a hard kill.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "protocol/api_path.h"
#include "server_harness.h"

namespace server::test {
namespace {

// What the log may take on disk however long the writes go on.
constexpr int64_t kWalBoundBytes = int64_t{64} * 1024 * 1024;
// Restarts of the log to be seen before the load stops: more log has gone through than the
// bound, several times over.
constexpr double kRestartsToSee = 4;
constexpr int kPlayers = 8;
constexpr int kMaxReports = 20000;
constexpr auto kMaxRun = std::chrono::seconds(120);

TEST(WalSoakTest, SustainedLevelEndsKeepTheLogBoundedAndLoseNothingAnswered) {
    TempDir dir;
    const std::string database = dir.Path() + "/soak.sqlite";
    ServerProcess server;
    ASSERT_TRUE(server.Start(database, FixtureContentDir())) << server.Error;
    GameClient admin(server.AdminPort());

    std::vector<std::unique_ptr<GameClient>> players;
    for (int p = 0; p < kPlayers; ++p) {
        players.push_back(std::make_unique<GameClient>(server.Port()));
        ASSERT_EQ(players.back()->Login("soak-" + std::to_string(p)).Code(), 0);
    }
    // Each player's total score as its last answer stated it: acknowledged, so it must survive.
    std::vector<std::atomic<int64_t>> acknowledged(kPlayers);
    std::atomic<int> answered{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    for (int p = 0; p < kPlayers; ++p) {
        load.emplace_back([&, p] {
            GameClient& c = *players[static_cast<size_t>(p)];
            for (int n = 0; !stop && answered < kMaxReports; ++n) {
                c.IdempotencyKey = "soak-" + std::to_string(p) + "-" + std::to_string(n);
                const Reply r =
                    c.Post(std::string(protocol::ApiPath::StageComplete),
                           LevelReport(c.PlayerId, 10001, false, 0, {Crush(1 + n % 5, 2 + n % 3)}));
                if (r.Status == 0) return;
                if (r.Code() != 0) continue;
                acknowledged[static_cast<size_t>(p)] = r.Item(6);
                ++answered;
            }
        });
    }

    // The log's size on disk, sampled while the writes go on, and the restarts the server counts.
    const std::string wal = database + "-wal";
    int64_t largestWal = 0;
    double restarts = 0;
    const auto deadline = std::chrono::steady_clock::now() + kMaxRun;
    int samples = 0;
    while (restarts < kRestartsToSee && largestWal <= kWalBoundBytes && answered < kMaxReports &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::error_code ec;
        const auto size = std::filesystem::file_size(wal, ec);
        if (!ec) largestWal = std::max(largestWal, static_cast<int64_t>(size));
        if (++samples % 20 == 0)
            restarts = Metric(admin.Get("/metrics").Text, "monstertiles_sqlite_wal_checkpoints_total");
    }
    const std::string metrics = admin.Get("/metrics").Text;
    // Killed while reports are still in flight.
    server.HardKill();
    stop = true;
    for (auto& t : load) t.join();

    EXPECT_GE(Metric(metrics, "monstertiles_sqlite_wal_checkpoints_total"), kRestartsToSee)
        << answered.load() << " reports answered\n"
        << metrics;
    EXPECT_GT(Metric(metrics, "monstertiles_sqlite_wal_last_checkpoint_timestamp_seconds"), 0);
    EXPECT_LE(Metric(metrics, "monstertiles_sqlite_wal_bytes"), kWalBoundBytes);
    EXPECT_LE(largestWal, kWalBoundBytes);

    ServerProcess restarted;
    ASSERT_TRUE(restarted.Start(database, FixtureContentDir())) << restarted.Error;
    for (int p = 0; p < kPlayers; ++p) {
        GameClient after(restarted.Port());
        const Reply r = after.Login("soak-" + std::to_string(p));
        ASSERT_EQ(r.Code(), 0);
        EXPECT_GE(r.Item(6), acknowledged[static_cast<size_t>(p)].load()) << "player " << p;
    }
}

}  // namespace
}  // namespace server::test
