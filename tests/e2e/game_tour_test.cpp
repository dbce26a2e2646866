// The pictures of the README and of the tour, drawn by the client as a newcomer sees the game,
// written only on request (MT_SCREENSHOT_DIR): the launch screen, the consent, the login, the
// lobby, a level in play and the win window; then every window of the lobby in Chinese, and
// again, with a level won and one failed, after the settings have turned the game to English.

#include <cstdlib>
#include <string>

#include "e2e_fixture.h"
#include "framework/sys/sys_mgr.h"
#include "game/states/launch/ui_agree_pop_up.h"
#include "game/states/launch_state.h"
#include "game/states/lobby/ui_lobby_wnd.h"
#include "game/states/lobby_state.h"
#include "game/states/login_state.h"
#include "game/systems/award/ui_award_pop_up.h"
#include "game/systems/bag/bag_sys.h"
#include "game/systems/guide/guide_sys.h"
#include "game/systems/guide/ui_guide_pop_up.h"
#include "game/systems/rank/rank_sys.h"
#include "game/systems/rank/ui_rank_pop_up.h"
#include "game/systems/setting/setting_sys.h"
#include "game/systems/setting/ui_setting_pop_up.h"
#include "game/systems/sign_in/sign_in_sys.h"
#include "game/systems/sign_in/ui_sign_in_pop_up.h"
#include "game/systems/star_box/star_box_sys.h"
#include "game/systems/star_box/ui_star_box_pop_up.h"
#include "game/systems/task/task_sys.h"
#include "game/systems/task/ui_task_pop_up.h"
#include "game/systems/user_att/ui_user_att_pop_up.h"
#include "game/systems/user_att/user_att_sys.h"

namespace {

using e2e::E2eClient;
using e2e::E2eTest;
using e2e::StateOf;
using game::GConst;

template <class T>
T* TourSys() {
    return fw::SysMgr::GetInstance()->GetSys<T>();
}

class TourTest : public E2eTest {
protected:
    // The frame after the window's pop-in and its list's slide, written as tour_<name>_<lang>.
    void Shot(E2eClient& client, const std::string& name, int frames = 60) {
        ASSERT_TRUE(client.RunFrames(frames));
        EXPECT_TRUE(client.Save(_out + "/tour_" + name + "_" + _lang + ".png"));
    }
    void Tap(E2eClient& client, ui::UIWndClass* wnd, const std::string& path) {
        engine::GameObject* go = E2eClient::Find(wnd, path);
        ASSERT_NE(nullptr, go) << path;
        ASSERT_TRUE(client.Tap(go)) << path;
    }
    // Opens a lobby window by its button and waits for its answer from the server.
    template <class System>
    auto* OpenFromLobby(E2eClient& client, const char* button) {
        auto* lobby = StateOf<game::LobbyState>(GConst::StateKey::Lobby);
        Tap(client, lobby->LobbyWnd(), button);
        EXPECT_TRUE(client.RunUntil(
            [] { return TourSys<System>()->PopUp() != nullptr && !E2eClient::AnswerAwaited(); }));
        return TourSys<System>()->PopUp();
    }
    // A lobby window as it opens and after a tap on one of its buttons, then closed.
    template <class System>
    void TwoViews(E2eClient& client, const char* button, const std::string& name, const char* then,
                  const std::string& thenName) {
        auto* wnd = OpenFromLobby<System>(client, button);
        ASSERT_NE(nullptr, wnd);
        Shot(client, name);
        Tap(client, wnd, then);
        Shot(client, thenName);
        Tap(client, wnd, "Panel/CloseBtn");
    }
    void ToLobby(E2eClient& client) {
        ASSERT_TRUE(client.RunUntil([&] {
            return client.CurrentState() == GConst::StateKey::Lobby &&
                   !game::SwitchMgr::GetInstance()->IsSwitching();
        }));
    }

    // Every window the lobby opens, in the current language.
    void LobbyWindows(E2eClient& client) {
        auto* lobby = StateOf<game::LobbyState>(GConst::StateKey::Lobby);
        Shot(client, "lobby");

        auto* signIn = OpenFromLobby<game::SignInSys>(client, "SignIn");
        ASSERT_NE(nullptr, signIn);
        Shot(client, "sign_in", 100);  // the seven days have slid in and settled
        if (!E2eClient::Find(signIn, "Panel/CloseBtn")->ActiveInHierarchy()) {
            Tap(client, signIn, "Panel/TempSign");
            ASSERT_TRUE(client.RunUntil([] { return TourSys<game::BagSys>()->AwardPopUp() != nullptr; }));
            Shot(client, "award");
            while (game::UIAwardPopUp* award = TourSys<game::BagSys>()->AwardPopUp())
                Tap(client, award, "Panel/ClaimBtn");
        }
        Tap(client, signIn, "Panel/CloseBtn");

        TwoViews<game::TaskSys>(client, "Archv", "task", "Panel/TitleAchieve", "achievements");
        TwoViews<game::StarBoxSys>(client, "StarAward", "star_box", "Panel/Filter/Btn", "star_box_filter");

        auto* rank = OpenFromLobby<game::RankSys>(client, "Rank");
        ASSERT_NE(nullptr, rank);
        Shot(client, "rank");
        Tap(client, rank, "Panel/CloseBtn");

        Tap(client, lobby->LobbyWnd(), "AttMult");
        auto* att = TourSys<game::UserAttSys>()->PopUp();
        ASSERT_NE(nullptr, att);
        Shot(client, "user_att", 120);
        Tap(client, att, "Panel/Close");

        Tap(client, lobby->LobbyWnd(), "Top/Setting");
        auto* setting = TourSys<game::SettingSys>()->SettingPopUp();
        ASSERT_NE(nullptr, setting);
        Shot(client, "setting");
        Tap(client, setting, "Panel/Guide");
        auto* guide = TourSys<game::GuideSys>()->PopUp();
        ASSERT_NE(nullptr, guide);
        Shot(client, "guide");
        Tap(client, guide, "Panel/CloseBtn");
        ASSERT_TRUE(client.RunFrames(30));
    }

    std::string _out;
    std::string _lang = "cn";
};

TEST_F(TourTest, TourWrittenWithTheScreenshots) {
    const char* dir = std::getenv("MT_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "MT_SCREENSHOT_DIR not set";
    _out = dir;
    const std::string& out = _out;
    ASSERT_TRUE(StartServer());
    E2eClient client(_profile, ServerUrl(_server.Port()));
    client.EnableDrawing();
    ASSERT_TRUE(client.Start());
    ASSERT_TRUE(client.RunFrames(70));
    EXPECT_TRUE(client.Save(out + "/launch.png"));

    auto* launch = StateOf<game::LaunchState>(GConst::StateKey::Launch);
    ASSERT_TRUE(client.RunUntil([&] { return launch->IsAskingConsent(); }));
    // The window's pop-in has played.
    ASSERT_TRUE(client.RunFrames(40));
    EXPECT_TRUE(client.Save(out + "/consent.png"));
    ASSERT_TRUE(client.Tap(E2eClient::Find(launch->AgreePopUp().get(), "Panel/Agree")));

    // The bar on its way, before the answer of the login arrives.
    ASSERT_TRUE(client.RunUntil([&] { return client.CurrentState() == GConst::StateKey::Login; }));
    ASSERT_TRUE(client.RunFrames(25));
    EXPECT_TRUE(client.Save(out + "/login.png"));

    ToLobby(client);
    ASSERT_TRUE(client.RunFrames(30));
    EXPECT_TRUE(client.Save(out + "/lobby.png"));

    auto* lobby = StateOf<game::LobbyState>(GConst::StateKey::Lobby);
    Tap(client, lobby->LobbyWnd(), "Fight");
    ASSERT_TRUE(client.RunUntil([&] { return e2e::InLevel(client); }));
    // A few greedy taps into the level, caught while the board settles.
    game::StarLogic* logic = game::StarLogic::GetInstance();
    int taps = 0;
    ASSERT_TRUE(client.RunUntil([&] {
        game::StarGame* level = logic->Game();
        if (level != nullptr && level->Desk() != nullptr && level->Desk()->CanTap && taps < 4) {
            if (const auto place = game::StarTapScript::BestPlace(*level)) {
                game::StarTapScript::TapPlace(*level, place->first, place->second);
                ++taps;
            }
        }
        return taps == 4;
    }));
    ASSERT_TRUE(client.RunFrames(12));
    EXPECT_TRUE(client.Save(out + "/play_level.png"));

    bool won = false;
    ui::UIWnd* result = e2e::PlayToTheEnd(client, won);
    ASSERT_NE(nullptr, result);
    ASSERT_TRUE(won);
    // The stars and the colour bars have filled.
    ASSERT_TRUE(client.RunFrames(150));
    EXPECT_TRUE(client.Save(out + "/play_win.png"));
    ASSERT_TRUE(client.Tap(result->GetGameObject()->FindChild("Panel/GoLobby")));
    ToLobby(client);

    LobbyWindows(client);

    // The settings turn the game to English; every window again, and a level.
    _lang = "en";
    Tap(client, lobby->LobbyWnd(), "Top/Setting");
    Tap(client, TourSys<game::SettingSys>()->SettingPopUp(), "Panel/Lang/LangEn");
    Tap(client, TourSys<game::SettingSys>()->SettingPopUp(), "Panel/Close");
    ASSERT_TRUE(client.RunFrames(30));
    LobbyWindows(client);

    Tap(client, lobby->LobbyWnd(), "Fight");
    ASSERT_TRUE(client.RunUntil([&] { return e2e::InLevel(client); }));
    Shot(client, "play_level");
    result = e2e::PlayToTheEnd(client, won);
    ASSERT_NE(nullptr, result);
    ASSERT_TRUE(client.RunFrames(150));
    ASSERT_TRUE(won);
    Shot(client, "play_win");

    // The next level, given up at once: the fail window with its bonuses.
    ASSERT_TRUE(client.Tap(result->GetGameObject()->FindChild("Panel/GoNext")));
    ASSERT_TRUE(client.RunUntil([&] { return e2e::InLevel(client) && logic->Game()->Desk()->CanTap; }));
    logic->TestFail(0);
    ASSERT_TRUE(client.RunUntil([] { return e2e::OpenWnd(game::UIStarFailPopUp::kPath) != nullptr; }));
    Shot(client, "play_fail");
    client.Stop();
}

}  // namespace
