// The pictures of the README, drawn by the client as a newcomer sees the game, written only on
// request (MT_SCREENSHOT_DIR): the launch screen, the consent, the login, the lobby, a level in
// play and the win window.

#include <cstdlib>
#include <string>

#include "e2e_fixture.h"
#include "game/states/launch/ui_agree_pop_up.h"
#include "game/states/launch_state.h"
#include "game/states/lobby/ui_lobby_wnd.h"
#include "game/states/lobby_state.h"
#include "game/states/login_state.h"

namespace {

using e2e::E2eTest;
using e2e::StateOf;
using game::GConst;

TEST_F(E2eTest, TourWrittenWithTheScreenshots) {
    const char* dir = std::getenv("MT_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "MT_SCREENSHOT_DIR not set";
    const std::string out(dir);
    ASSERT_TRUE(StartServer());
    e2e::E2eClient client(_profile, ServerUrl(_server.Port()));
    client.EnableDrawing();
    ASSERT_TRUE(client.Start());
    ASSERT_TRUE(client.RunFrames(70));
    EXPECT_TRUE(client.Save(out + "/launch.png"));

    auto* launch = StateOf<game::LaunchState>(GConst::StateKey::Launch);
    ASSERT_TRUE(client.RunUntil([&] { return launch->IsAskingConsent(); }));
    // The window's pop-in has played.
    ASSERT_TRUE(client.RunFrames(40));
    EXPECT_TRUE(client.Save(out + "/consent.png"));
    ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(launch->AgreePopUp().get(), "Panel/Agree")));

    // The bar on its way, before the answer of the login arrives.
    auto* login = StateOf<game::LoginState>(GConst::StateKey::Login);
    ASSERT_TRUE(client.RunUntil([&] { return client.CurrentState() == GConst::StateKey::Login; }));
    ASSERT_TRUE(client.RunFrames(25));
    EXPECT_TRUE(client.Save(out + "/login.png"));
    (void)login;

    ASSERT_TRUE(client.RunUntil([&] {
        return client.CurrentState() == GConst::StateKey::Lobby &&
               !game::SwitchMgr::GetInstance()->IsSwitching();
    }));
    ASSERT_TRUE(client.RunFrames(30));
    EXPECT_TRUE(client.Save(out + "/lobby.png"));

    auto* lobby = StateOf<game::LobbyState>(GConst::StateKey::Lobby);
    ASSERT_TRUE(client.Tap(e2e::E2eClient::Find(lobby->LobbyWnd(), "Fight")));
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
    ASSERT_NE(nullptr, e2e::PlayToTheEnd(client, won));
    ASSERT_TRUE(won);
    // The stars and the colour bars have filled.
    ASSERT_TRUE(client.RunFrames(150));
    EXPECT_TRUE(client.Save(out + "/play_win.png"));
    client.Stop();
}

}  // namespace
