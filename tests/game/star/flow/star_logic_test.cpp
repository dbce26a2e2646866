#include "game/star/flow/star_logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/console.h"
#include "engine/scene/game_object.h"
#include "framework/base/lum_log.h"
#include "game/cfg/cfg_mgr.h"
#include "game/cfg/level_cfg.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_env.h"
#include "game/star/board/star_hud.h"
#include "game/star/board/star_monster.h"
#include "game/star/result/ui_star_fail_pop_up.h"
#include "game/star/result/ui_star_win_pop_up.h"
#include "game/star/star_data.h"
#include "game/test_go.h"
#include "tests/game/star/flow/flow_fixture.h"
#include "ui/wnd/ugui_root.h"
#include "ui/wnd/ui_wnd.h"
#include "ui/wnd/ui_wnd_class.h"

namespace game::testing {
namespace {

// The parts of the scene that stand, as letters: Environment, Desk, Hud, Monster, eFfects,
// Update registered, Level entered.
std::string Parts(StarLogic& logic) {
    StarGame* g = logic.Game();
    if (g == nullptr) return "";
    std::string s;
    if (g->Env() && g->Env()->Root()) s += 'E';
    if (g->Desk()) s += 'D';
    if (g->Hud()) s += 'H';
    if (g->Monster()) s += 'M';
    if (g->Ef()) s += 'F';
    if (g->IsLoaded()) s += 'U';
    if (logic.EnteredLvCount() > 0) s += 'L';
    return s;
}

// One part a frame, in this order, and the level only once the update runs.
TEST_F(FlowTest, TheSceneIsBuiltOnePartAFrameBeforeTheFirstLevel) {
    StarStateArg arg;
    arg.LevelId = kLvId;
    States().ChangeState(GConst::StateKey::Star, arg);
    std::vector<std::string> seen{Parts(Logic())};
    std::string last = seen.back();
    for (int i = 0; i < 12; ++i) {
        _app->Frame();
        const std::string now = Parts(Logic());
        seen.push_back(now == last ? "=" : now);
        last = now;
    }
    std::vector<std::string> changes;
    for (const std::string& s : seen)
        if (s != "=") changes.push_back(s);
    EXPECT_EQ((std::vector<std::string>{"", "E", "ED", "EDHM", "EDHMF", "EDHMFU", "EDHMFUL"}), changes);
    // Consecutive frames: no part waits a frame more or comes with the next one.
    const auto first = std::find(seen.begin(), seen.end(), "E");
    ASSERT_NE(seen.end(), first);
    for (auto it = first; it != first + 5; ++it) EXPECT_NE("=", *it) << it - seen.begin();
    ASSERT_TRUE(RunUntil([&] { return Game()->Desk()->CanTap; }));
    EXPECT_EQ(kLvId, Game()->PlayingLv()->CfgId);
    EXPECT_NE(nullptr, Logic().GameWnd());
}

// Leaving while the scene is being built stops the build: no level is entered and nothing of
// the visit is left.
TEST_F(FlowTest, LeavingDuringTheLoadEntersNoLevel) {
    for (int framesBeforeLeaving : {0, 2, 4}) {
        SCOPED_TRACE(framesBeforeLeaving);
        StarStateArg arg;
        arg.LevelId = kLvId;
        States().ChangeState(GConst::StateKey::Star, arg);
        RunFrames(framesBeforeLeaving);
        States().ChangeState(GConst::StateKey::Lobby);
        RunFrames(20);
        EXPECT_EQ(0, Logic().EnteredLvCount());
        EXPECT_EQ(nullptr, Logic().Game());
        EXPECT_EQ(nullptr, Logic().GameWnd());
        EXPECT_FALSE(StarData::IsValidate());
    }
}

// The next level and a replay run on the same scene and level window; only the board, the
// monster and the HUD leave the level and enter the new one.
TEST_F(FlowTest, NextLevelAndReplayReuseTheScene) {
    EnterLevel();
    StarGame* game = Game();
    engine::GameObject* env = game->Env()->Root();
    UIStarWnd* wnd = Logic().GameWnd();
    StarDesk* desk = game->Desk();

    Logic().DoRePlay(StarLvBufferType::AddLvGrid);
    ASSERT_TRUE(RunUntil([&] { return Logic().EnteredLvCount() == 2 && Game()->PlayingLv(); }));
    EXPECT_EQ(kLvId, Game()->PlayingLv()->CfgId);
    EXPECT_EQ(StarLvBufferType::AddLvGrid, Logic().LvBuffer());
    EXPECT_EQ(1, StarData::GetInstance()->StatReplayedCnt);

    Logic().DoNextLv();
    ASSERT_TRUE(RunUntil([&] { return Logic().EnteredLvCount() == 3 && Game()->PlayingLv(); }));
    // Nothing is passed yet: the first level of the table.
    EXPECT_EQ(DataMgr::GetInstance()->UserLvData->GetWaitPlayLvCfg()->Id, Game()->PlayingLv()->CfgId);
    EXPECT_EQ(StarLvBufferType::None, Logic().LvBuffer());
    EXPECT_EQ(0, StarData::GetInstance()->StatReplayedCnt);

    EXPECT_EQ(game, Game());
    EXPECT_EQ(env, Game()->Env()->Root());
    EXPECT_EQ(wnd, Logic().GameWnd());
    EXPECT_EQ(desk, Game()->Desk());
    ASSERT_TRUE(RunUntil([&] { return Game()->Desk()->CanTap; }));
    EXPECT_FALSE(Game()->Monster()->IsDied);
}

// With every level passed there is no next level to start: the player is told so and goes
// back to the lobby through the curtain.
TEST_F(FlowTest, NextLevelAfterTheLastGoesBackToTheLobby) {
    EnterLevel();
    for (const LevelCfgEntry& row : CfgMgr::GetInstance()->GetCfg<LevelCfg>()->_entryList)
        DataMgr::GetInstance()->UserLvData->RecordUserPassedLv(row.Id, 3);
    const int entered = Logic().EnteredLvCount();
    Logic().DoNextLv();
    EXPECT_TRUE(SwitchMgr::GetInstance()->IsSwitching());
    ASSERT_TRUE(RunUntil([&] { return !_lobby->Entries.empty(); }));
    EXPECT_EQ(entered, Logic().EnteredLvCount());
    EXPECT_EQ(nullptr, Logic().Game());
}

// A level the tables cannot make (a stale or unknown id) leaves no empty board behind: the
// error line, and the way back to the lobby.
TEST_F(FlowTest, ALevelThatCannotBeMadeGoesBackToTheLobby) {
    StarStateArg arg;
    arg.Mode = StarGameMode::Normal;
    arg.LevelId = 99999;
    engine::ConsoleCapture console;
    fw::LumLog::LogLevel = fw::LumLog::Type::Error;
    States().ChangeState(GConst::StateKey::Star, arg);
    ASSERT_TRUE(RunUntil([&] { return !_lobby->Entries.empty(); }));
    fw::LumLog::LogLevel = fw::LumLog::Type::None;
    EXPECT_TRUE(console.Contains("level 99999 cannot be made"));
    EXPECT_EQ(GConst::StateKey::Lobby, States().CurrentState());
    EXPECT_EQ(0, Logic().EnteredLvCount());
    EXPECT_EQ(nullptr, Logic().Game());
}

// The settings' way back to the lobby (event 11) leads through the curtain from a level, and
// does nothing from the lobby.
TEST_F(FlowTest, TheSettingsWayBackLeadsToTheLobbyOnlyFromALevel) {
    EnterLevel();
    fw::EventMgr::GetInstance()->SendEvent(EventId::SettingBackLobby, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !_lobby->Entries.empty(); }));
    ASSERT_TRUE(RunUntil([] { return !SwitchMgr::GetInstance()->IsSwitching(); }));
    fw::EventMgr::GetInstance()->SendEvent(EventId::SettingBackLobby, nullptr);
    EXPECT_FALSE(SwitchMgr::GetInstance()->IsSwitching());
    EXPECT_EQ(1u, _lobby->Entries.size());
}

// The debug panel's level commands: a cell's colour changed in place, then a win of two star
// levels that ends the level the normal way, with its report.
TEST_F(FlowTest, TheDebugCommandsChangeACellAndEndTheLevel) {
    Answer(200, R"({"code":0,"message":""})");
    EnterLevel();
    EXPECT_EQ(1, TestGo::RunCommand("change_4", "0,1"));
    EXPECT_EQ(4, Game()->PlayingLv()->GetGrid(0, 1)->CurColor());
    TestGo::RunCommand("change_2", "99,1");  // outside the level: nothing
    EXPECT_EQ(1, TestGo::RunCommand("win", "2"));
    EXPECT_TRUE(Logic().IsOver());
    ASSERT_TRUE(RunUntilSettled());
    const auto sent = engine::json::Parse(_server.Requests().back().Body);
    ASSERT_TRUE(sent);
    EXPECT_EQ(1, (*sent)["is_success"].get<int>());
    EXPECT_EQ(2, (*sent)["star_level"].get<int>());
    EXPECT_EQ(std::vector<bool>{true}, _results);
}

// Without a stand-in the result windows follow the accepted report: the win window's next
// level and the fail window's revive start a level on the same scene.
TEST_F(FlowTest, TheResultWindowsLeadToTheNextLevelAndToTheReplay) {
    Logic().EndPopUpHook = nullptr;
    Answer(200, R"({"code":0,"message":"","player_source_data":[{"prop_id":1,"prop_num":500}]})");
    auto wndOf = [](const char* path) { return ui::UGUIRoot::GetInstance()->GetUnClosedWnd(path); };
    EnterLevel();
    Logic().TestWin(3);
    ASSERT_TRUE(RunUntil([&] { return wndOf(UIStarWinPopUp::kPath) != nullptr; }));
    wndOf(UIStarWinPopUp::kPath)->Controller->SendAction("GoNext");
    ASSERT_TRUE(RunUntil([&] { return Logic().EnteredLvCount() == 2 && Game()->PlayingLv(); }));
    EXPECT_EQ(nullptr, wndOf(UIStarWinPopUp::kPath));
    EXPECT_NE(kLvId, Game()->PlayingLv()->CfgId);  // the first level is passed now

    const int lvId = Game()->PlayingLv()->CfgId;
    Logic().TestFail(0);
    ASSERT_TRUE(RunUntil([&] { return wndOf(UIStarFailPopUp::kPath) != nullptr; }));
    DataMgr::GetInstance()->BagData->SyncBySvrChange({{1, 500}});
    wndOf(UIStarFailPopUp::kPath)->Controller->SendAction("Revive", StarLvBufferType::ReduceMonsterHp);
    ASSERT_TRUE(RunUntil([&] { return Logic().EnteredLvCount() == 3 && Game()->PlayingLv(); }));
    EXPECT_EQ(lvId, Game()->PlayingLv()->CfgId);
    EXPECT_EQ(StarLvBufferType::ReduceMonsterHp, Logic().LvBuffer());
    EXPECT_EQ(1, StarData::GetInstance()->StatReplayedCnt);
}

}  // namespace
}  // namespace game::testing
