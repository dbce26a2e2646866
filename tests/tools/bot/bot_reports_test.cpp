// The server's check of a level report against the reports of real play: every level of the
// game played to its end by the bot through the client's own board, its report made as the
// client makes it, then read and checked by the server's rules with the same tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/star/flow/lv_end_req_maker.h"
#include "game/star/star_data.h"
#include "protocol/net_code.h"
#include "server/game_tables.h"
#include "server/level_report.h"
#include "tests/engine/core/process_dir.h"
#include "tools/bot/bot_worker_pool.h"

namespace {

// Colour levels to play with: the first (most levels are lost) and the highest (most are won,
// and the monster reaches its skill's threshold early).
constexpr int kWeakLevel = 1;
constexpr int kPlayerId = 7;
constexpr int kRunProps = 2;  // each of the three props
constexpr size_t kLookAheadEvery = 10;

TEST(BotReports, EveryLevelsReportOfRealPlayPassesTheServersCheck) {
    const std::string content = std::string(std::getenv("MT_SOURCE_DIR")) + "/content";
    server::GameTables tables;
    std::string error;
    ASSERT_TRUE(tables.Load(content, error)) << error;
    int strongLevel = kWeakLevel;
    while (tables.FindAtt(1, strongLevel + 1)) ++strongLevel;

    std::vector<tools::BotJob> jobs;
    std::vector<int> colourLevelOf;  // by job
    auto add = [&](int levelId, int colourLevel, const char* policy) {
        tools::BotJob job;
        job.Index = static_cast<int>(jobs.size());
        job.LevelId = levelId;
        job.Policy = policy;
        job.Seed = static_cast<std::uint32_t>(levelId + colourLevel);
        for (int c = 1; c <= server::kColorCount; ++c) {
            const server::AttLevelRule* att = tables.FindAtt(c, colourLevel);
            job.Attack.push_back(att ? att->Attack : 0);
        }
        job.Hammer = job.Switch = job.Discolor = kRunProps;
        jobs.push_back(job);
        colourLevelOf.push_back(colourLevel);
    };
    // Every level with both attacks; the slower look-ahead, which also plays props, on a part.
    for (size_t i = 0; i < tables.Levels().size(); ++i) {
        const int id = tables.Levels()[i].Id;
        add(id, kWeakLevel, "greedy");
        add(id, strongLevel, "greedy");
        if (i % kLookAheadEvery == 0) add(id, kWeakLevel, "lookahead");
    }
    size_t next = 0;
    int played = 0, won = 0, propsUsed = 0;
    tools::BotWorkerPool::RunInProcess(
        [&](const tools::BotJobResult*) -> std::optional<tools::BotJob> {
            if (next >= jobs.size()) return std::nullopt;
            return jobs[next++];
        },
        {}, (testutil::ProcessDir("mt_bot_reports") / "cache").string(),
        [&](const tools::BotJobResult& r) {
            const tools::BotJob& job = jobs[static_cast<size_t>(r.Index)];
            ASSERT_TRUE(r.Ok) << job.LevelId << ": " << r.Error;
            // The battle data still holds the run's statistics.
            auto req =
                game::LvEndReqMaker::Make(*game::StarData::GetInstance(), kPlayerId, job.LevelId, r.Won);
            // Test play does not count the props it uses; a real report counts each discolor.
            req.color_props_total = r.PropsUsed;
            server::PlayerState player;
            player.discolors = r.PropsUsed;
            for (int c = 1; c <= server::kColorCount; ++c)
                player.colors.push_back({c, colourLevelOf[static_cast<size_t>(r.Index)], 0});
            server::LevelReport report;
            const auto body = engine::json::Json::parse(engine::json::ToJson(req));
            server::RuleAnswer answer = server::LevelReport::Read(body, tables, report);
            if (answer.Code == protocol::NetCode::Ok)
                answer = report.CheckEarned(*tables.FindLevel(job.LevelId), player, 1, false, tables);
            EXPECT_EQ(answer.Code, protocol::NetCode::Ok)
                << "level " << job.LevelId << " (" << (r.Won ? "won" : "lost") << ", "
                << req.operate_data.size() << " crushes): " << answer.Why;
            ++played;
            won += r.Won ? 1 : 0;
            propsUsed += r.PropsUsed;
        });
    EXPECT_EQ(played, static_cast<int>(jobs.size()));
    // Both kinds of report were checked, and reports of levels played with props.
    EXPECT_GT(won, 0);
    EXPECT_LT(won, played);
    EXPECT_GT(propsUsed, 0);
}

}  // namespace
