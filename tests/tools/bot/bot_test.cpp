#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

#include "engine/app/app.h"
#include "engine/app/app_backend.h"
#include "engine/core/random.h"
#include "game/star/board/star_game.h"
#include "game/star/star_data.h"
#include "protocol/prop_id.h"
#include "tests/engine/core/process_dir.h"
#include "tools/bot/bot_board.h"
#include "tools/bot/bot_entry.h"
#include "tools/bot/bot_options.h"
#include "tools/bot/bot_progression.h"
#include "tools/bot/bot_report.h"
#include "tools/bot/bot_worker_pool.h"

namespace {

// Each test passes a name of its own, so one test's cache cannot feed another's.
std::string CacheDir(const char* name) { return (testutil::ProcessDir("mt_bot_test") / name).string(); }

// The returned function owns its copy of the jobs and its position, so it stays usable after the
// argument is gone. It ignores the previous result and gives nullopt once the list is used up,
// also on later calls.
tools::BotWorkerPool::NextJob ListOf(std::vector<tools::BotJob> jobs) {
    return [jobs, at = size_t{0}](const tools::BotJobResult*) mutable -> std::optional<tools::BotJob> {
        if (at >= jobs.size()) return std::nullopt;
        return jobs[at++];
    };
}

// One attack value goes to all five colours and one count to each of the three props: attack 1
// with props 2 gives {1,1,1,1,1} and two of each prop.
tools::BotJob Job(int index, int level, const std::string& policy, int attack, std::uint32_t seed,
                  int props) {
    tools::BotJob job;
    job.Index = index;
    job.LevelId = level;
    job.Policy = policy;
    job.Seed = seed;
    job.Attack.assign(5, attack);
    job.Hammer = job.Switch = job.Discolor = props;
    return job;
}

// Real levels through the real board: a seed replays exactly, no attack never wins, the first
// level falls to a plain greedy player, the look-ahead plays its props through the buttons, and
// the spender plays as the greedy player until the board runs poor, where it spends.
TEST(BotPlayer, PlaysLevelsThroughTheClient) {
    std::vector<tools::BotJobResult> results;
    tools::BotWorkerSettings settings;
    tools::BotWorkerPool::RunInProcess(
        ListOf({Job(0, 10001, "greedy", 10, 5, 0), Job(1, 10001, "greedy", 10, 5, 0),
                Job(2, 10001, "greedy", 10, 6, 0), Job(3, 10002, "greedy", 0, 5, 0),
                Job(4, 10001, "lookahead", 1, 5, 2), Job(5, 10001, "spender", 10, 5, 0),
                Job(6, 10001, "spender", 1, 5, 2)}),
        settings, CacheDir("play"), [&](const tools::BotJobResult& r) { results.push_back(r); });
    ASSERT_EQ(results.size(), 7u);
    for (const auto& r : results) EXPECT_TRUE(r.Ok) << r.Index << ": " << r.Error;
    EXPECT_TRUE(results[0].Won);
    EXPECT_GT(results[0].Taps, 5);
    EXPECT_GT(results[0].Damage, 0);
    EXPECT_EQ(results[0].Taps, results[1].Taps);
    EXPECT_EQ(results[0].Score, results[1].Score);
    EXPECT_EQ(results[0].ColourExp, results[1].ColourExp);
    EXPECT_NE(results[0].ColourExp, results[2].ColourExp);
    EXPECT_GT(results[0].FirstKillTap, 0);
    EXPECT_LE(results[0].FirstKillTap, results[0].Taps);
    EXPECT_FALSE(results[3].Won);
    EXPECT_EQ(results[3].Damage, 0);
    EXPECT_EQ(results[3].FirstKillTap, 0);
    // Attack 1 leaves a monster of thousands alive long enough for the board to run poor.
    EXPECT_FALSE(results[4].Won);
    EXPECT_GT(results[4].PropsUsed, 0);
    EXPECT_EQ(results[5].Taps, results[0].Taps);
    EXPECT_EQ(results[5].Score, results[0].Score);
    EXPECT_EQ(results[5].PropsUsed, 0);
    EXPECT_GT(results[6].PropsUsed, 0);
}

// A revive's bonus is made into the level as the fail window's revive makes it: with the skills
// off the same seed plays the same moves, the attack bonus on the attack played with (more
// damage), the hit-point bonus on the monster (the same damage kills it no later).
TEST(BotPlayer, RevivesPlayWithTheirBonus) {
    std::vector<tools::BotJob> jobs;
    for (int bonus : {0, 3, 1}) {
        jobs.push_back(Job(static_cast<int>(jobs.size()), 10004, "greedy", 10, 5, 0));
        jobs.back().Skills = false;
        jobs.back().Bonus = bonus;
    }
    std::vector<tools::BotJobResult> results;
    tools::BotWorkerPool::RunInProcess(ListOf(jobs), tools::BotWorkerSettings{}, CacheDir("revive"),
                                       [&](const tools::BotJobResult& r) { results.push_back(r); });
    ASSERT_EQ(results.size(), 3u);
    for (const auto& r : results) ASSERT_TRUE(r.Ok) << r.Index << ": " << r.Error;
    const auto& plain = results[0];
    ASSERT_TRUE(plain.Won);
    EXPECT_EQ(results[1].Taps, plain.Taps);
    EXPECT_GT(results[1].Damage, plain.Damage);
    EXPECT_EQ(results[2].Damage, plain.Damage);
    EXPECT_LE(results[2].FirstKillTap, plain.FirstKillTap);
}

// A job that cannot be played still yields a result, with Ok false and an error naming the bad
// value. The second job is reported too, so one failure does not end the list.
TEST(BotPlayer, UnknownLevelsAndPoliciesAreReportedNotPlayed) {
    std::vector<tools::BotJobResult> results;
    tools::BotWorkerPool::RunInProcess(
        ListOf({Job(0, 99999, "greedy", 10, 1, 0), Job(1, 10001, "nobody", 10, 1, 0)}), {}, CacheDir("bad"),
        [&](const tools::BotJobResult& r) { results.push_back(r); });
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].Ok);
    EXPECT_NE(results[0].Error.find("99999"), std::string::npos);
    EXPECT_FALSE(results[1].Ok);
    EXPECT_NE(results[1].Error.find("nobody"), std::string::npos);
}

// The first level entered in a headless client, with every colour's attack at 7, as the
// board's tests start from.
class BotBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        _app = std::make_unique<engine::App>(
            tools::BotEntry::Options(
                CacheDir(::testing::UnitTest::GetInstance()->current_test_info()->name()), 0.1f),
            std::make_unique<engine::HeadlessBackend>());
        _entry = tools::BotEntry::Begin(*_app);
        ASSERT_NE(_entry, nullptr);
        ASSERT_NE(_entry->Game(), nullptr);
        ASSERT_TRUE(_entry->Game()->EnterLv(10001));
        game::StarData::GetInstance()->FillTestData({7, 7, 7, 7, 7}, 1);
    }
    void TearDown() override {
        if (_entry && _entry->Game() && _entry->Game()->PlayingLv()) _entry->Game()->QuitLv();
        if (_app) _app->End();
    }
    const game::LvInfo& Live() const { return *_entry->Game()->PlayingLv(); }

    std::unique_ptr<engine::App> _app;
    tools::BotEntry* _entry = nullptr;
};

// Trying moves on the copy deals the battle rule's damage there and leaves the level in play,
// its statistics and the random draws exactly as they were.
TEST_F(BotBoardTest, TrialsLeaveTheLevelInPlayAlone) {
    game::StarData* data = game::StarData::GetInstance();
    const game::LvInfo& live = Live();
    const std::string before = engine::json::ToJson(live);
    const auto random = engine::Random::GetState();

    tools::BotBoard board(live);
    const auto moves = board.Moves();
    ASSERT_FALSE(moves.empty());
    for (size_t i = 1; i < moves.size(); ++i) EXPECT_GE(moves[i - 1].Size, moves[i].Size);
    const auto& biggest = moves.front();
    ASSERT_FALSE(biggest.Bomb);  // a fresh board holds no bombs
    const auto out = board.Tap(biggest.Row, biggest.Col);
    EXPECT_EQ(out.Damage, 7ll * biggest.Size * biggest.Size);
    EXPECT_EQ(board.MonsterHp(), live.MonsterInfo.CurHp - out.Damage);
    board.Hammer(0, 0);
    board.Switch();
    EXPECT_EQ(board.Tap(-1, 0).Damage, 0);

    EXPECT_EQ(engine::json::ToJson(live), before);
    EXPECT_EQ(engine::Random::GetState(), random);
    EXPECT_EQ(data->StatCrushOpedCnt, 0);
    EXPECT_EQ(data->StatGotScore, 0);
    EXPECT_TRUE(data->StatCrushOpRecordList.empty());
}

// A move knows the stars it takes: on a board with a star cell joined to its colour, every
// move's star levels are what the game gives when it is tapped.
TEST_F(BotBoardTest, MovesKnowTheStarsTheyTake) {
    tools::BotBoard board(Live());
    constexpr int kStarOfColour1 = 501, kPlainOfColour1 = 101;
    board.Discolor(0, 0, kStarOfColour1);
    board.Discolor(0, 1, kPlainOfColour1);
    int starMoves = 0;
    for (const tools::BotBoard::Move& move : board.Moves()) {
        tools::BotBoard tried(board);
        EXPECT_EQ(tried.Tap(move.Row, move.Col).Stars, move.Stars) << move.Row << "," << move.Col;
        starMoves += move.Stars > 0 ? 1 : 0;
    }
    EXPECT_GE(starMoves, 1);
    EXPECT_GE(board.StarsInReach(), 1);
}

// A player sees the board, not the game's coming draws: a copy on its own draws refills the
// same whatever the game would draw next, where a plain copy follows the game's draws.
TEST_F(BotBoardTest, AnOwnDrawsCopyGuessesTheRefillsInsteadOfReadingTheGamesDraws) {
    const game::LvInfo& live = Live();
    const auto afterBiggest = [&](std::uint32_t gameSeed, bool ownDraws) {
        engine::Random::InitState(gameSeed);
        tools::BotBoard board(live);
        std::mt19937 rng(5);
        if (ownDraws) board.UseOwnDraws(rng);
        const auto move = board.Moves().front();
        board.Tap(move.Row, move.Col);
        std::string cells;
        for (int r = 0; r < board.Lv().RowCount(); ++r)
            for (int c = 0; c < board.Lv().ColCount(); ++c) {
                const game::GridInfo* cell = board.Lv().GetGrid(r, c);
                cells += std::to_string(cell ? cell->CurBindCfgInfo.CfgId : 0) + ",";
            }
        return cells;
    };
    EXPECT_EQ(afterBiggest(1, true), afterBiggest(2, true));
    EXPECT_NE(afterBiggest(1, false), afterBiggest(2, false));
}

// Per level the won runs give the kill's move, the overkill and the stars; per chapter the
// losses a player meets playing each level until it is won once.
TEST(BotReport, FiguresPerLevelAndChapter) {
    const auto run = [](bool won, int stars, long long damage, int kill) {
        tools::BotJobResult r;
        r.Ok = true;
        r.Won = won;
        r.Stars = stars;
        r.Damage = damage;
        r.FirstKillTap = kill;
        r.Taps = 20;
        return r;
    };
    tools::BotLevelFigures easy;
    easy.LevelNumber = 1;
    easy.Policy = "greedy";
    easy.MonsterHp = 1000;
    for (const auto& r : {run(true, 3, 1500, 8), run(true, 2, 2000, 10)}) tools::BotReport::Add(easy, r);
    tools::BotLevelFigures hard;
    hard.LevelNumber = 10;
    hard.Policy = "greedy";
    hard.MonsterHp = 1000;
    for (const auto& r :
         {run(true, 3, 1000, 20), run(false, 1, 500, 0), run(false, 0, 400, 0), run(false, 5, 900, 0)})
        tools::BotReport::Add(hard, r);
    tools::BotLevelFigures never;
    never.LevelNumber = 11;
    never.Policy = "greedy";
    never.MonsterHp = 1000;
    tools::BotReport::Add(never, run(false, 0, 10, 0));
    for (auto* row : {&easy, &hard, &never}) tools::BotReport::Finish(*row);

    EXPECT_DOUBLE_EQ(easy.WinRate, 1.0);
    EXPECT_DOUBLE_EQ(easy.FirstKillTap, 9.0);
    EXPECT_DOUBLE_EQ(easy.Overkill, 0.75);  // 50 % and 100 % more than the monster had
    EXPECT_DOUBLE_EQ(easy.ThreeStarShare(), 0.5);
    EXPECT_DOUBLE_EQ(hard.WinRate, 0.25);
    EXPECT_DOUBLE_EQ(hard.FirstKillTap, 20.0);            // lost runs do not count
    EXPECT_DOUBLE_EQ(hard.Stars, (3 + 1 + 0 + 3) / 4.0);  // a level counts three stars at most

    const auto chapters = tools::BotReport::Chapters({easy, hard, never}, 10);
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[0].Chapter, 1);
    EXPECT_DOUBLE_EQ(chapters[0].ExpectedLosses, 0.0 + 3.0);  // 1/p - 1 plays lost before the win
    EXPECT_DOUBLE_EQ(chapters[0].ThreeStarShare, 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(chapters[1].ExpectedLosses, tools::BotReport::S_LossesOfALostLevel);
}

TEST(BotOptions, CommandLinesAndLevelLists) {
    std::string error;
    auto o = tools::BotOptions::Parse({"--policy",
                                       "greedy,lookahead",
                                       "--runs",
                                       "3",
                                       "--attack",
                                       "14",
                                       "--no-props",
                                       "--no-skills",
                                       "--held-out",
                                       "--bonus",
                                       "attack",
                                       "--levels",
                                       "10002-10003,10001",
                                       "--bases",
                                       "4",
                                       "--prop-kind",
                                       "hammer",
                                       "--boss-prop",
                                       "switch",
                                       "--replays-per-day",
                                       "2"},
                                      error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->Policies, (std::vector<std::string>{"greedy", "lookahead"}));
    EXPECT_EQ(o->Runs, 3);
    EXPECT_FALSE(o->Progressive);
    EXPECT_EQ(o->Attack, 14);
    EXPECT_EQ(o->PropsEach, 0);
    EXPECT_FALSE(o->Skills);
    EXPECT_EQ(o->Seed, tools::BotOptions::S_HeldOutSeed);
    EXPECT_EQ(o->Bonus, 3);  // the attack bonus's buffer type
    EXPECT_EQ(o->Bases, 4);
    EXPECT_EQ(o->PropKind, protocol::PropId::Hammer);
    EXPECT_EQ(o->BossProp, protocol::PropId::Switch);
    EXPECT_EQ(o->ReplaysPerDay, 2);
    const std::vector<int> table{10001, 10002, 10003, 10004};
    EXPECT_EQ(tools::BotOptions::SelectLevels(o->Levels, table, error),
              (std::vector<int>{10001, 10002, 10003}));
    EXPECT_EQ(tools::BotOptions::SelectLevels("", table, error), table);

    struct Bad {
        std::vector<std::string> Args;
        const char* Says;
    };
    for (const Bad& bad : std::vector<Bad>{{{"--policy", "clever"}, "clever"},
                                           {{"--runs", "0"}, "--runs"},
                                           {{"--attack", "strong"}, "--attack"},
                                           {{"--dt", "1"}, "--dt"},
                                           {{"--bonus", "luck"}, "hp, grid, attack"},
                                           {{"--prop-kind", "rock"}, "hammer, switch, discolor"},
                                           {{"--boss-prop", "coins"}, "hammer, switch, discolor"},
                                           {{"--bases", "0"}, "--bases"},
                                           {{"--runs"}, "needs a value"},
                                           {{"--fast", "1"}, "unknown option"}}) {
        error.clear();
        EXPECT_FALSE(tools::BotOptions::Parse(bad.Args, error));
        EXPECT_NE(error.find(bad.Says), std::string::npos) << error;
    }
    for (const char* levels : {"10003-10005", "99999", "abc", "10003-10001"}) {
        error.clear();
        EXPECT_FALSE(tools::BotOptions::SelectLevels(levels, table, error)) << levels;
        EXPECT_FALSE(error.empty());
    }
    tools::BotOptions::SelectLevels("10001,99999", table, error);
    EXPECT_EQ(error, "no level 99999 in the level table");
}

// A small economy: colour 1 climbs with the coins of a first win and the material its
// experience brings; a lost level brings the experience only, a repeat win its repeat award.
TEST(BotProgression, AttackGrowsWithAwardsExperienceAndCosts) {
    tools::BotProgressionTables t;
    auto att = [](int colour, int level, int value, std::vector<std::string> cost) {
        protocol::AttCfgEntry row;
        row.ColorId = colour;
        row.Level = std::to_string(level);
        row.AttValue = value;
        row.UpNeed = std::move(cost);
        return row;
    };
    t.Att = {att(1, 1, 10, {"1#100", "10001#1"}), att(1, 2, 12, {"1#100", "10001#2"}), att(1, 3, 14, {}),
             att(2, 1, 10, {})};
    protocol::MagicCfgEntry magic;
    magic.ColorId = 1;
    magic.Level = "1";
    magic.ExpAcc = 50;
    magic.UpOut = {"10001#2"};
    t.Magic = {magic};
    protocol::AwardCfgEntry award;
    award.Id = 101;
    award.PropList = {"1#150"};
    protocol::AwardCfgEntry repeat;
    repeat.Id = 201;
    repeat.PropList = {"1#30"};
    t.Awards = {award, repeat};
    protocol::PropCfgEntry coins;
    coins.Id = 1;
    coins.InitNum = 20;
    t.Props = {coins};
    protocol::LevelCfgEntry level;
    level.FirstAward = {"101"};
    level.RepeatAward = {"201"};

    tools::BotProgression player(t);
    EXPECT_EQ(player.Attack(), (std::array<int, 5>{10, 10, 0, 0, 0}));
    player.AfterPlay(level, false, {60, 0, 0, 0, 0});  // material, no coins
    EXPECT_EQ(player.ColourLevel(1), 1);
    EXPECT_EQ(player.Owned(10001), 2);
    player.AfterPlay(level, true, {0, 0, 0, 0, 0});
    EXPECT_EQ(player.ColourLevel(1), 2);
    EXPECT_EQ(player.Owned(1), 70);
    EXPECT_EQ(player.Owned(10001), 1);
    EXPECT_EQ(player.Attack()[0], 12);
    player.AfterPlay(level, true, {0, 0, 0, 0, 0});  // 100 coins, one material short of level 3
    EXPECT_EQ(player.ColourLevel(1), 2);
    EXPECT_EQ(player.Owned(1), 100);
}

}  // namespace

namespace {

// The claims of a player at two plays a day: the sign-in opens each day, a daily task pays
// once a day, an achievement's levels pay in order as the lifetime count passes them, a star
// box opens when the best stars of the levels reach it (a replay's stars count once).
TEST(BotRewards, ClaimsFollowTheDaysCountsAndStars) {
    tools::BotRewardTables t;
    protocol::SignInCfgEntry day1, day2;
    day1.Day = 1;
    day1.RewardId = 1101;
    day2.Day = 2;
    day2.RewardId = 1102;
    t.SignIn = {day1, day2};
    protocol::TaskCfgEntry wins;  // metric 2: levels won
    wins.TaskId = 201;
    wins.RewardId = 1202;
    wins.TaskTargetCount = 1;
    t.Tasks = {wins};
    auto chain = [](int level, int target, int reward) {
        protocol::AchievementCfgEntry row;
        row.AchievementId = 3;  // cells crushed
        row.TaskLevel = level;
        row.TaskTargetCount = target;
        row.RewardId = reward;
        return row;
    };
    t.Achievements = {chain(2, 100, 1312), chain(1, 50, 1311)};
    protocol::TreasureCfgEntry box;
    box.Star_Total_Prop = 4;
    box.Star_Total_Award = {"13#2"};
    t.Boxes = {box};

    tools::BotRewards rewards(t, 2);
    using Awards = std::vector<int>;
    EXPECT_EQ(rewards.BeforePlay().Awards, Awards{1101});
    tools::BotClaims c = rewards.AfterPlay({10001, true, 3, 60, 0, 0, 100});
    EXPECT_EQ(c.Awards, (Awards{1202, 1311}));
    EXPECT_TRUE(c.Items.empty());
    EXPECT_TRUE(rewards.BeforePlay().Awards.empty());  // the same day
    c = rewards.AfterPlay({10001, true, 3, 60, 0, 0, 100});
    EXPECT_EQ(c.Awards, Awards{1312});  // the task is claimed for today
    EXPECT_TRUE(c.Items.empty());       // 3 best stars, not 6
    EXPECT_EQ(rewards.BeforePlay().Awards, Awards{1102});
    c = rewards.AfterPlay({10002, false, 3, 10, 0, 0, 100});
    EXPECT_TRUE(c.Awards.empty());  // a lost level wins no task and no stars
    c = rewards.AfterPlay({10002, true, 1, 10, 0, 0, 100});
    EXPECT_EQ(c.Awards, Awards{1202});
    EXPECT_EQ(c.Items, std::vector<std::string>{"13#2"});
    EXPECT_EQ(rewards.BeforePlay().Awards, Awards{1101});  // the calendar starts again
    EXPECT_EQ(rewards.Days(), 3);
}

}  // namespace
