#include "game/star/flow/lv_end_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/console.h"
#include "framework/base/lum_log.h"
#include "framework/res/file_util.h"
#include "game/star/board/star_desk.h"
#include "game/star/flow/lv_end_outbox.h"
#include "game/star/flow/lv_end_req_maker.h"
#include "game/star/star_data.h"
#include "localize/localize_mgr.h"
#include "tests/game/star/bubble_texts.h"
#include "tests/game/star/flow/flow_fixture.h"
#include "ui/common/ui_common.h"

namespace game::testing {
namespace {

constexpr const char* kWinBody =
    R"({"code":0,"message":"","data":{"last_stage_id":10001},"player_source_data":[{"prop_id":1,"prop_num":530}]})";

std::string Text(const char* id) { return localize::LocalizeMgr::GetInstance()->GetTextById(id); }

bool Bubbled(const std::string& text) {
    const std::vector<std::string> bubbles = BubbleTexts();
    return std::find(bubbles.begin(), bubbles.end(), text) != bubbles.end();
}

std::set<std::string> Keys(const nettest::LoopbackHttpServer& server) {
    std::set<std::string> keys;
    for (const auto& seen : server.Requests()) keys.insert(seen.Headers.at("idempotency-key"));
    return keys;
}

// The kept reports of a player, in the snapshot folder.
std::string KeptFile(int playerId) {
    return fw::FileUtil::CombinePaths({DataMgr::GetSaveDir(), std::to_string(playerId),
                                       std::string(LvEndOutboxStorage::S_TypeName) + ".data"});
}

class ReportTest : public FlowTest {
protected:
    // Ends the level in play as a win and waits until its report is settled, with the game's
    // error lines on the console meanwhile.
    bool WinAndSettle() {
        fw::LumLog::LogLevel = fw::LumLog::Type::Error;
        Logic().TestWin(2);
        const bool settled = RunUntilSettled();
        fw::LumLog::LogLevel = fw::LumLog::Type::None;
        return settled;
    }
};

// A transport failure five times: four pauses of 2.5 s between the five attempts, all under one
// idempotency key; then the player is told the result is kept and goes back to the lobby. The
// report stays on disk and goes out again, under its key, until the server takes it: then the
// won level is recorded and the server's counts applied, once, without a result window.
TEST_F(FlowTest, AReportThatDoesNotGetThroughIsKeptAndSentWhenTheServerAnswers) {
    Answer(500, "{}");
    EnterLevel();
    Logic().TestWin(3);
    std::vector<int> sends, failures;
    int frame = 0;
    int lastRetry = 0;
    bool sending = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            ++frame;
            const bool now = NetMgr::GetInstance()->SessionCount() > 0;
            if (now && !sending) sends.push_back(frame);
            sending = now;
            if (Logic().Report().RetryCnt() != lastRetry) {
                lastRetry = Logic().Report().RetryCnt();
                if (lastRetry > 0) failures.push_back(frame);
            }
            return !_lobby->Entries.empty();
        },
        6000));
    EXPECT_EQ(5, _server.Hits(kApi));
    ASSERT_EQ(5u, sends.size());
    ASSERT_EQ(4u, failures.size());
    for (size_t i = 0; i < failures.size(); ++i) EXPECT_NEAR(150, sends[i + 1] - failures[i], 1) << i;
    EXPECT_EQ(1u, Keys(_server).size());
    EXPECT_TRUE(Bubbled(Text(LvEndReport::S_KeptTextId)));
    EXPECT_FALSE(Passed(kLvId));
    EXPECT_TRUE(_results.empty());
    EXPECT_TRUE(_syncs.empty());
    EXPECT_FALSE(ui::UICommon::GetInstance()->IsWaiting());
    EXPECT_EQ(1, Logic().Report().KeptCount());
    EXPECT_TRUE(fw::FileUtil::IsFileExist(KeptFile(kPlayerId)));

    // Still down a while: tried again now and then, quietly.
    ASSERT_TRUE(RunUntil([&] { return _server.Hits(kApi) >= 7; }, 60 * 15));
    EXPECT_FALSE(Passed(kLvId));
    Answer(200, kWinBody);
    ASSERT_TRUE(RunUntil([&] { return Passed(kLvId); }, 60 * 10));
    EXPECT_EQ(1u, Keys(_server).size());
    ASSERT_EQ(1u, _syncs.size());
    EXPECT_TRUE(_results.empty());
    EXPECT_EQ(0, Logic().Report().KeptCount());
    EXPECT_FALSE(fw::FileUtil::IsFileExist(KeptFile(kPlayerId)));
    // Nothing is sent any more.
    // (The answered session leaves the list a frame after its answer.)
    RunFrames(1);
    EXPECT_FALSE(RunUntil([&] { return NetMgr::GetInstance()->SessionCount() > 0; }, 60 * 12));
}

// Answers that say nothing about the report (one that cannot be read, a token the server no
// longer takes, a clock the server finds stale) are repeated under the same key: the server may have applied
// the first and answers the repeat with its kept answer. The level is then recorded like any accepted one.
TEST_F(ReportTest, AnAnswerThatSaysNothingOfTheReportIsRepeatedUnderItsKey) {
    struct Case {
        const char* name;
        std::string body;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"garbage", "<html>proxy error</html>", "LvEnd: unreadable answer"},
        {"wrong shape", R"({"code":"zero"})", "LvEnd: unreadable answer"},
        {"refused token", R"({"code":403,"message":"unknown or expired token"})",
         "code:403   message:unknown or expired token"},
        {"stale timestamp", R"({"code":402,"message":"timestamp outside the window"})",
         "code:402   message:timestamp outside the window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _results.clear();
        Answer(200, kWinBody);
        _server.RouteOnce(kApi, 200, c.body);
        const size_t seen = _server.Requests().size();
        EnterLevel();
        engine::ConsoleCapture console;
        ASSERT_TRUE(WinAndSettle());
        EXPECT_TRUE(console.Contains(c.line));
        EXPECT_EQ(std::vector<bool>{true}, _results);
        const auto requests = _server.Requests();
        ASSERT_EQ(seen + 2, requests.size());
        EXPECT_EQ(requests[seen].Headers.at("idempotency-key"),
                  requests[seen + 1].Headers.at("idempotency-key"));
        EXPECT_TRUE(Passed(kLvId));
        EXPECT_EQ(0, Logic().Report().KeptCount());
    }
}

// A refusal is the server's judgement of the report: one attempt, the bubble in the player's
// language, the error line, the lobby, nothing recorded and nothing kept.
TEST_F(ReportTest, ARefusedReportGoesBackToTheLobbyAtOnceAndIsNotKept) {
    localize::LocalizeMgr::GetInstance()->ChangeLanguage("English");
    Answer(200, R"({"code":101,"message":"bad field"})");
    EnterLevel();
    engine::ConsoleCapture console;
    ASSERT_TRUE(WinAndSettle());
    EXPECT_TRUE(console.Contains("code:101   message:bad field"));
    EXPECT_TRUE(Bubbled("Server data error!"));
    EXPECT_EQ(1, _server.Hits(kApi));
    EXPECT_TRUE(_results.empty());
    EXPECT_FALSE(Passed(kLvId));
    EXPECT_EQ(0, Logic().Report().KeptCount());
    ASSERT_TRUE(RunUntil([&] { return !_lobby->Entries.empty(); }));
    EXPECT_EQ(GConst::StateKey::Lobby, States().CurrentState());
    localize::LocalizeMgr::GetInstance()->ChangeLanguage(localize::LocalizeMgr::kDefaultLanguage);
}

// Reports kept from an earlier run go out before the next one, oldest first, under their own
// keys; each win is recorded, and only the report the player waits on shows a result.
TEST_F(FlowTest, KeptReportsGoOutBeforeTheNextOne) {
    LvEndOutboxStorage kept;
    kept.Entries.push_back({"kept-key-1", LvEndReqMaker::Make(StarData{}, kPlayerId, 10002, true)});
    kept.Entries[0].Req.star_level = 2;
    DataMgr::GetInstance()->DumpDataToLocal(kept);
    Answer(200, kWinBody);
    EnterLevel();
    Logic().TestWin(1);
    ASSERT_TRUE(RunUntilSettled());
    const auto requests = _server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("kept-key-1", requests[0].Headers.at("idempotency-key"));
    EXPECT_EQ(10002, (*engine::json::Parse(requests[0].Body))["stage_id"].get<int>());
    EXPECT_EQ(Logic().Report().IdempotencyKey(), requests[1].Headers.at("idempotency-key"));
    EXPECT_EQ(kLvId, (*engine::json::Parse(requests[1].Body))["stage_id"].get<int>());
    EXPECT_EQ(std::vector<bool>{true}, _results);
    EXPECT_TRUE(Passed(10002));
    EXPECT_TRUE(Passed(kLvId));
    EXPECT_EQ(2u, _syncs.size());
    EXPECT_FALSE(fw::FileUtil::IsFileExist(KeptFile(kPlayerId)));
}

// An accepted report: a win is recorded, the server's counts go to the bag (event 18, an empty
// list too) and the result follows; a fail records nothing. A second "DeskLock" is not sent.
TEST_F(FlowTest, AnAcceptedReportIsAppliedOnce) {
    struct Case {
        const char* name;
        int lvId;
        bool win;
        std::string body;
        std::vector<PropItem> items;
    };
    // The win's answer holds both what was gained and what is now owned: prop 1 gained 30 and
    // stands at 530. The bag must receive 530. The fail uses another level id, so the win's record
    // cannot make it look passed.
    const std::vector<Case> cases = {
        {"win",
         10001,
         true,
         R"({"code":0,"message":"","data":{"last_stage_id":10001,"stage_reward":[{"prop_id":1,"prop_num":30}],)"
         R"("color_magic":[{"color":2,"start_level":3,"end_level":5,"exp_progress":40,"exp":120,)"
         R"("reward":[{"prop_id":13,"prop_num":1}]}]},"player_source_data":[{"prop_id":1,"prop_num":530},)"
         R"({"prop_id":13,"prop_num":4}]})",
         {{1, 530}, {13, 4}}},
        {"fail with an empty list", 10002, false, R"({"code":0,"message":"","player_source_data":[]})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _results.clear();
        _syncs.clear();
        Answer(200, c.body);
        const int hits = _server.Hits(kApi);
        EnterLevel(c.lvId);
        if (c.win) {
            Logic().TestWin(2);
        } else {
            Logic().TestFail(1);
        }
        // Sent while the first report is still out; the hit count below must nevertheless rise by
        // one only.
        Game()->DealInnerEvent(StarDesk::S_DeskLockKey);
        EXPECT_TRUE(ui::UICommon::GetInstance()->IsWaiting());
        ASSERT_TRUE(RunUntilSettled());
        EXPECT_EQ(hits + 1, _server.Hits(kApi));
        const auto sent = engine::json::Parse(_server.Requests().back().Body);
        ASSERT_TRUE(sent);
        EXPECT_EQ(c.win ? 1 : 0, (*sent)["is_success"].get<int>());
        EXPECT_EQ(kPlayerId, (*sent)["player_id"].get<int>());
        // Comparing the whole list checks the outcome and also that it was delivered exactly once.
        ASSERT_EQ(std::vector<bool>{c.win}, _results);
        EXPECT_EQ(c.win, Passed(c.lvId));
        ASSERT_EQ(1u, _syncs.size());
        ASSERT_EQ(c.items.size(), _syncs[0].size());
        for (size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(c.items[i].PropId, _syncs[0][i].PropId);
            EXPECT_EQ(c.items[i].Num, _syncs[0][i].Num);
        }
        EXPECT_FALSE(ui::UICommon::GetInstance()->IsWaiting());
        // Ten more frames give a late duplicate the chance to show up before the hits are counted
        // again.
        RunFrames(10);
        EXPECT_EQ(hits + 1, _server.Hits(kApi));
    }
    // The win window's data comes from the accepted answer of the win.
    Answer(200, cases[0].body);
    // The loop leaves one result behind, which would end the wait below before the new win is
    // answered.
    _results.clear();
    EnterLevel();
    Logic().TestWin(2);
    ASSERT_TRUE(RunUntil([&] { return _results.size() == 1; }));
    const StarWinUIInfo info = Logic().GetWinUIData();
    EXPECT_EQ(2, info.GotStarLvNum);
    ASSERT_EQ(1u, info.MagicLvUpInfos.size());
    EXPECT_EQ(2, info.MagicLvUpInfos[0].ColorId);
    EXPECT_EQ(120, info.MagicLvUpInfos[0].OriAddValue);
    EXPECT_EQ(3, info.MagicLvUpInfos[0].StartLevel);
    EXPECT_EQ(5, info.MagicLvUpInfos[0].FinalLevel);
    // The answer's exp_progress of 40 is a percentage, and the window's data holds it as the
    // fraction 0.4.
    EXPECT_FLOAT_EQ(0.4f, info.MagicLvUpInfos[0].FinalUpProgress);
    ASSERT_EQ(1u, info.MagicLvUpInfos[0].AllUpSteps.size());
    ASSERT_EQ(1u, info.AwardItems.size());
    // The award is the 30 from stage_reward, not the total of 530.
    EXPECT_EQ(30, info.AwardItems[0].Num);
}

// Leaving the level state while the report is out: no result window follows, but the report
// is not lost: its answer, or a later repeat's, still records the level.
TEST_F(FlowTest, LeavingTheLevelWhileTheReportIsOutStillRecordsIt) {
    const std::vector<std::pair<int, int>> cases = {{200, 10001}, {500, 10002}};
    for (const auto& [status, lvId] : cases) {
        SCOPED_TRACE(status);
        _syncs.clear();
        Answer(status, kWinBody);
        EnterLevel(lvId);
        Logic().TestWin(1);
        if (status == 500) {
            ASSERT_TRUE(RunUntil([&] { return Logic().Report().RetryCnt() == 1; }));
        }
        States().ChangeState(GConst::StateKey::Lobby);
        Answer(200, kWinBody);
        ASSERT_TRUE(RunUntil([&] { return Passed(lvId); }, 60 * 10));
        RunFrames(60 * 8);
        EXPECT_EQ(1u, _syncs.size());
        EXPECT_TRUE(_results.empty());
        EXPECT_FALSE(SwitchMgr::GetInstance()->IsSwitching());
        EXPECT_EQ(0, Logic().Report().KeptCount());
    }
}

// The report carries the run's statistics: bombs and props by kind, missing records as 0, and
// every crush's colours in order.
TEST(LvEndReqMakerTest, TheRunsStatisticsFillTheReport) {
    StarData data;
    data.StatGotStarLvCnt = 2;
    // Kinds 1101 and 1102 are summed into the bar bombs, 2 + 1 = 3, while 1001 alone gives the 4
    // spherical ones. No cross bomb is recorded, so that total must be 0.
    data.StatBombGenRecord.BombGenDic = std::map<int, int>{{1101, 2}, {1102, 1}, {1001, 4}};
    // The first two lists run in parallel, colours beside their counts: the second entry pairs
    // colour 3 with count 5.
    data.StatCrushOpRecordList.push_back({{1, 3}, {2, 5}, 7});
    data.StatCrushOpRecordList.push_back({{4}, {2}, 2});
    auto req = LvEndReqMaker::Make(data, 7, 10005, true);
    EXPECT_EQ(7, req.player_id);
    EXPECT_EQ(10005, req.stage_id);
    EXPECT_EQ(2, req.star_level);
    EXPECT_EQ(3, req.bar_bomb_total);
    EXPECT_EQ(4, req.spherical_bomb_total);
    EXPECT_EQ(0, req.cross_bomb_total);
    EXPECT_EQ(0, req.hammer_props_total);
    EXPECT_EQ(1, req.is_success);
    ASSERT_EQ(2u, req.operate_data.size());
    ASSERT_EQ(2u, req.operate_data[0].color_data.size());
    EXPECT_EQ(3, req.operate_data[0].color_data[1].color_id);
    EXPECT_EQ(5, req.operate_data[0].color_data[1].color_num);

    // Filled in only after the first request, which therefore showed 0 hammers. Keys 11, 12 and 13
    // feed the reset, colour and hammer totals, and their differing counts would reveal a mix-up.
    data.StatSkillOpRecord.UseCntDic = std::map<int, int>{{11, 1}, {12, 2}, {13, 3}};
    req = LvEndReqMaker::Make(data, 7, 10005, false);
    EXPECT_EQ(1, req.reset_props_total);
    EXPECT_EQ(2, req.color_props_total);
    EXPECT_EQ(3, req.hammer_props_total);
    EXPECT_EQ(0, req.is_success);
}

}  // namespace
}  // namespace game::testing
