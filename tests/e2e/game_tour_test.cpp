// The pictures of the README, drawn by the client as a newcomer sees the game, written only on
// request (MT_SCREENSHOT_DIR): the launch screen, the consent, the login, the lobby.

#include <cstdlib>
#include <string>

#include "e2e_fixture.h"
#include "game/states/launch/ui_agree_pop_up.h"
#include "game/states/launch_state.h"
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
    client.Stop();
}

}  // namespace
