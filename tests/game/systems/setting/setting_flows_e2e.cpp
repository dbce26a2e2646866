// The settings end to end: the whole client, headless on the virtual clock, against the real
// server process on loopback. From the lobby the player switches music and sound off and the
// texts to English; the next start keeps all three. From a level the settings lead back to
// the lobby.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "audio/audio_channel_type.h"
#include "audio/audio_mgr.h"
#include "e2e_fixture.h"
#include "engine/input/input_field.h"
#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "framework/sys/sys_mgr.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "game/star/board/ui_star_wnd.h"
#include "game/star/flow/star_logic.h"
#include "game/states/lobby/ui_lobby_wnd.h"
#include "game/states/lobby_state.h"
#include "game/states/switch/switch_mgr.h"
#include "game/systems/setting/setting_sys.h"
#include "game/systems/setting/ui_cd_key_pop_up.h"
#include "game/systems/setting/ui_setting_pop_up.h"
#include "localize/localize_mgr.h"
#include "protocol/prop_id.h"

namespace {

using e2e::E2eClient;
using e2e::E2eTest;
using e2e::StateOf;
using game::GConst;

// The audio manager takes its channels as plain numbers, so the enum values are converted once
// here.
constexpr auto kMusic = static_cast<std::uint32_t>(audio::AudioChannelType::MUSIC);
constexpr auto kUI = static_cast<std::uint32_t>(audio::AudioChannelType::UI);
constexpr auto kEF = static_cast<std::uint32_t>(audio::AudioChannelType::EF);

float Volume(std::uint32_t channel) { return audio::AudioMgr::GetInstance()->GetVolumeByChannel(channel); }

// Looked up on each call and not stored, so it stays right when a test starts a second client.
game::SettingSys* Setting() { return fw::SysMgr::GetInstance()->GetSys<game::SettingSys>(); }

std::string LabelOf(ui::UIWndClass* wnd, const std::string& path) {
    engine::GameObject* go = E2eClient::Find(wnd, path);
    engine::Text* text = go ? go->GetComponent<engine::Text>() : nullptr;
    return text ? text->GetText() : "<none>";
}

// Two clients run one after the other on the same profile and the same server, so whatever the
// second one finds switched was kept from the first.
TEST_F(E2eTest, SettingsFromTheLobbySwitchSoundAndLanguageAndTheNextStartKeepsThem) {
    ASSERT_TRUE(StartServer());
    {
        E2eClient client(_profile, ServerUrl(_server.Port()));
        ASSERT_TRUE(client.Start());
        EnterLobby(client, true);
        auto* lobby = StateOf<game::LobbyState>(GConst::StateKey::Lobby);
        ASSERT_NE(nullptr, lobby->LobbyWnd());
        // Fixes the starting language: without this, the English label further down would not
        // prove a change.
        ASSERT_EQ("每日签到", LabelOf(lobby->LobbyWnd(), "SignIn/Label"));

        ASSERT_TRUE(client.Tap(E2eClient::Find(lobby->LobbyWnd(), "Top/Setting")));
        ASSERT_TRUE(client.RunUntil([] { return Setting()->SettingPopUp() != nullptr; }));
        game::UISettingPopUp* wnd = Setting()->SettingPopUp();
        // The settings were opened from the lobby, so there is no button leading back to it.
        EXPECT_FALSE(wnd->IsBackLobbyShown());
        // Music has to be audible first, or the zero after the tap would prove nothing.
        EXPECT_GT(Volume(kMusic), 0.0f);
        EXPECT_TRUE(wnd->IsMusicOnShown());

        ASSERT_TRUE(client.Tap(E2eClient::Find(wnd, "Panel/Music")));
        ASSERT_TRUE(client.RunUntil([&] { return !wnd->IsMusicOnShown(); }, 10));
        EXPECT_EQ(0.0f, Volume(kMusic));
        // One switch governs two channels, the effects and the interface sounds, so both are read
        // below.
        ASSERT_TRUE(client.Tap(E2eClient::Find(wnd, "Panel/Audio")));
        ASSERT_TRUE(client.RunUntil([&] { return !wnd->IsSoundOnShown(); }, 10));
        EXPECT_EQ(0.0f, Volume(kEF));
        EXPECT_EQ(0.0f, Volume(kUI));

        // The lobby under the settings changes language with them.
        ASSERT_TRUE(client.Tap(E2eClient::Find(wnd, "Panel/Lang/LangEn")));
        ASSERT_TRUE(client.RunUntil(
            [] { return localize::LocalizeMgr::GetInstance()->CurLanguage() == "English"; }, 10));
        // Neither window is reopened: the labels that already stand must change their text in
        // place.
        EXPECT_EQ("Settings", LabelOf(wnd, "Panel/Title"));
        EXPECT_EQ("Daily Sign-in", LabelOf(lobby->LobbyWnd(), "SignIn/Label"));

        ASSERT_TRUE(client.Tap(E2eClient::Find(wnd, "Panel/Close")));
        ASSERT_TRUE(client.RunUntil([] { return Setting()->SettingPopUp() == nullptr; }, 10));
        // The first client stops and leaves its scope before the second starts; the server keeps
        // running across both.
        client.Stop();
    }
    {
        E2eClient client(_profile, ServerUrl(_server.Port()));
        ASSERT_TRUE(client.Start());
        EnterLobby(client, false);
        // Checked before the settings are opened, so the stored language and volumes must have
        // been applied by the start itself and not by the window.
        EXPECT_EQ("English", localize::LocalizeMgr::GetInstance()->CurLanguage());
        EXPECT_EQ(0.0f, Volume(kMusic));
        EXPECT_EQ(0.0f, Volume(kEF));
        auto* lobby = StateOf<game::LobbyState>(GConst::StateKey::Lobby);
        EXPECT_EQ("Daily Sign-in", LabelOf(lobby->LobbyWnd(), "SignIn/Label"));
        ASSERT_TRUE(client.Tap(E2eClient::Find(lobby->LobbyWnd(), "Top/Setting")));
        ASSERT_TRUE(client.RunUntil([] { return Setting()->SettingPopUp() != nullptr; }));
        // The window has to draw its switches from the restored volumes, not from a default of its
        // own.
        EXPECT_FALSE(Setting()->SettingPopUp()->IsMusicOnShown());
        EXPECT_FALSE(Setting()->SettingPopUp()->IsSoundOnShown());
        client.Stop();
    }
}

TEST_F(E2eTest, SettingsFromALevelLeadBackToTheLobby) {
    ASSERT_TRUE(StartServer());
    E2eClient client(_profile, ServerUrl(_server.Port()));
    ASSERT_TRUE(client.Start());
    EnterLobby(client, true);
    auto* lobby = StateOf<game::LobbyState>(GConst::StateKey::Lobby);
    ASSERT_TRUE(client.Tap(E2eClient::Find(lobby->LobbyWnd(), "Fight")));
    ASSERT_TRUE(client.RunUntil([&] {
        // All three conditions are needed before the next tap: the state can already be the
        // level's while the switch is still running, and the setting button belongs to the level's
        // window.
        return client.CurrentState() == GConst::StateKey::Star &&
               !game::SwitchMgr::GetInstance()->IsSwitching() &&
               game::StarLogic::GetInstance()->GameWnd() != nullptr;
    }));
    ASSERT_TRUE(client.Tap(E2eClient::Find(game::StarLogic::GetInstance()->GameWnd(), "Setting")));
    ASSERT_TRUE(client.RunUntil([] { return Setting()->SettingPopUp() != nullptr; }, 30));
    game::UISettingPopUp* wnd = Setting()->SettingPopUp();
    // The same window as in the lobby, but opened from a level it offers the way back.
    ASSERT_TRUE(wnd->IsBackLobbyShown());
    ASSERT_TRUE(client.Tap(E2eClient::Find(wnd, "Panel/BackLobby")));
    // Nothing is waited for here: the settings must be gone by the time the tap returns, before
    // the switch to the lobby has finished.
    EXPECT_EQ(nullptr, Setting()->SettingPopUp());
    // Waits for the end of the switch as well as for the state, since the lobby's window is
    // checked next.
    ASSERT_TRUE(client.RunUntil([&] {
        return client.CurrentState() == GConst::StateKey::Lobby &&
               !game::SwitchMgr::GetInstance()->IsSwitching();
    }));
    EXPECT_NE(nullptr, lobby->LobbyWnd());
    client.Stop();
}

// Starts the server directly and not through StartServer(), because it needs the extra argument
// naming the file of codes.
TEST_F(E2eTest, ARedeemCodeTypedInTheSettingsFillsTheBag) {
    const std::string keys = _profile + "/cd_keys.json";
    // The stream is a temporary that is closed at the end of this statement, so the file is
    // complete before the server starts and reads it.
    std::ofstream(keys) << R"({"GIFT2026":[{"prop_id":13,"prop_num":3}]})";
    ASSERT_TRUE(_server.Start(_database, e2e::ContentDir(), {"--cd-keys", keys})) << _server.Error;
    E2eClient client(_profile, ServerUrl(_server.Port()));
    ASSERT_TRUE(client.Start());
    EnterLobby(client, true);
    // The count is taken before redeeming, so the check holds whatever the player starts with: 2
    // hammers would have to become 5.
    const int hammers = game::DataMgr::GetInstance()->BagData->GetOwnCnt(protocol::PropId::Hammer);
    auto* lobby = StateOf<game::LobbyState>(GConst::StateKey::Lobby);
    ASSERT_TRUE(client.Tap(E2eClient::Find(lobby->LobbyWnd(), "Top/Setting")));
    ASSERT_TRUE(client.RunUntil([] { return Setting()->SettingPopUp() != nullptr; }));
    ASSERT_TRUE(client.Tap(E2eClient::Find(Setting()->SettingPopUp(), "Panel/GoCdKey")));
    ASSERT_TRUE(client.RunUntil([] { return Setting()->CdKeyPopUp() != nullptr; }));
    game::UICdKeyPopUp* wnd = Setting()->CdKeyPopUp();
    wnd->Input()->SetText("GIFT2026");
    ASSERT_TRUE(client.Tap(E2eClient::Find(wnd, "Panel/Confirm")));
    // The window closes for a granted code and stays open for a refused one, so this wait also
    // tells that the server accepted the code.
    ASSERT_TRUE(client.RunUntil([] { return Setting()->CdKeyPopUp() == nullptr; }));
    EXPECT_EQ(hammers + 3, game::DataMgr::GetInstance()->BagData->GetOwnCnt(protocol::PropId::Hammer));
    client.Stop();
}

}  // namespace
