#pragma once
// A level visit in the real level state, against a test HTTP server on loopback that answers
// the level-end report as a test sets it. The player is a local profile with the table's
// level list; results go to a hook instead of the result windows.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/event/event_mgr.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/data/user_lv_data.h"
#include "game/event_args.h"
#include "game/net/net_mgr.h"
#include "game/net/net_settings.h"
#include "game/star/board/star_game.h"
#include "game/star/flow/star_logic.h"
#include "game/states/star_state.h"
#include "game/states/switch/switch_mgr.h"
#include "loopback_http_server.h"
#include "protocol/api_path.h"
#include "tests/game/net/client_frames.h"
#include "tests/game/star/flow/state_fixture.h"

namespace game::testing {

class FlowTest : public StateTest {
protected:
    static constexpr int kLvId = 10001;
    static constexpr int kPlayerId = 4242;
    const std::string kApi = std::string(protocol::ApiPath::StageComplete);

    void SetUp() override {
        NetSettings net = NetSettings::Defaults();
        net.game_server_url = "http://127.0.0.1:" + std::to_string(_server.Port());
        if (!_serverUrl.empty()) net.game_server_url = _serverUrl;
        if (!_timeUrl.empty()) net.time_server_url = _timeUrl;
        NetSettings::SetCurrent(net);
        _makeManagers = [this] {
            NetMgr::GetInstance();
            DataMgr* data = DataMgr::GetInstance();
            data->Me->PlayerId = kPlayerId;
            data->UserLvData->Load();
            data->BagData->Load();
            fw::EventMgr::GetInstance()->AddEventHandler(EventId::SyncBagDataBySvr,
                                                         fw::EventHandler::Of<&FlowTest::OnSync>(this));
            StarLogic::GetInstance()->EndPopUpHook = [this](bool isWin) { _results.push_back(isWin); };
        };
        _dropManagers = [] {
            StarLogic::DestroyInstance();
            SwitchMgr::DestroyInstance();
            NetMgr::DestroyInstance();
        };
        Boot([this](fw::StateMgr& states) {
            auto star = std::make_unique<StarState>();
            _star = star.get();
            states.RegisteState(std::move(star));
        });
    }
    void TearDown() override {
        StateTest::TearDown();
        NetSettings::Reset();
    }

    void OnSync(const fw::EventArg* arg) {
        const auto* sync = dynamic_cast<const SyncBagDataBySvrEvent*>(arg);
        ASSERT_NE(nullptr, sync);
        _syncs.push_back(sync->ItemList);
    }

    // Enters the level state (from the lobby, once any curtain has gone) and plays until the
    // level is on the board.
    void EnterLevel(int lvId = kLvId) {
        ASSERT_TRUE(RunUntil([] { return !SwitchMgr::GetInstance()->IsSwitching(); }));
        if (States().CurrentState() == GConst::StateKey::Star) States().ChangeState(GConst::StateKey::Lobby);
        StarStateArg arg;
        arg.Mode = StarGameMode::Normal;
        arg.LevelId = lvId;
        States().ChangeState(GConst::StateKey::Star, arg);
        ASSERT_TRUE(RunUntil([&] { return Logic().EnteredLvCount() > 0 && Game() && Game()->PlayingLv(); }));
        // Only the way back taken from here on counts.
        _lobby->Entries.clear();
    }
    // Frames until cond holds, at most a minute of game time besides the frames that wait on
    // an answer of the server.
    bool RunUntil(const std::function<bool()>& cond, int maxFrames = 3600) {
        return nettest::ClientRunUntil(*_app, cond, maxFrames);
    }
    void Answer(int status, const std::string& body) {
        _server.Route(kApi, status, body, "application/json");
    }
    // The report is settled: a result arrived or the way back to the lobby was taken.
    bool RunUntilSettled() {
        return RunUntil([&] { return !_results.empty() || !_lobby->Entries.empty(); });
    }
    bool Passed(int lvId) {
        for (const auto& info : DataMgr::GetInstance()->UserLvData->GetLvData())
            if (info.LvCfgId == lvId) return info.IsPass;
        return false;
    }

    StarLogic& Logic() { return *StarLogic::GetInstance(); }
    StarGame* Game() { return Logic().Game(); }

    // Set before SetUp to talk to another server than the test HTTP server.
    std::string _serverUrl;
    std::string _timeUrl;
    nettest::LoopbackHttpServer _server;
    StarState* _star = nullptr;
    std::vector<bool> _results;
    std::vector<std::vector<PropItem>> _syncs;
};

}  // namespace game::testing
