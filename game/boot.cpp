#include "game/boot.h"

#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/core/build_info.h"
#include "engine/core/clock.h"
#include "engine/core/console.h"
#include "engine/core/random.h"
#include "engine/scene/object.h"
#include "framework/base/g_log.h"
#include "framework/base/lum_log.h"
#include "framework/boot/engine_boot.h"
#include "framework/state/state_mgr.h"
#include "framework/sys/sys_mgr.h"
#include "game/g_const.h"
#include "game/states/launch_state.h"
#include "game/states/lobby_state.h"
#include "game/states/login_state.h"
#include "game/states/star_state.h"
#include "game/states/switch/switch_mgr.h"
#include "game/test_go.h"
#if MT_HAS_GAME_STAR_FLOW
#include "game/star/flow/star_logic.h"
#endif
#if MT_HAS_ASSET
#include "asset/asset_mgr.h"
#endif
#if MT_HAS_ENGINE_TWEEN
#include "engine/tween/tweens.h"
#endif
#if MT_HAS_UI_ADAPT
#include "ui/adapt/adapt_components.h"
#endif
#if MT_HAS_UI
#include "ui/common/ui_common.h"
#include "ui/ui_components.h"
#include "ui/widget/ui_button.h"
#include "ui/wnd/ugui_root.h"
#endif
#if MT_HAS_GAME_CFG
#include "game/cfg/cfg_mgr.h"
#endif
#if MT_HAS_GAME_DATA
#include "game/data/data_mgr.h"
#include "game/data/user_info.h"
#endif
#if MT_HAS_HTTP
#include "http/http_mgr.h"
#include "http/net_asset_mgr.h"
#endif
#if MT_HAS_GAME_NET
#include "engine/net/http_client.h"
#include "game/net/net_mgr.h"
#include "game/net/net_settings.h"
#include "game/net/time_sync_mgr.h"
#endif
#if MT_HAS_LOCALIZE
#include "localize/localize_mgr.h"
#endif
#if MT_HAS_AUDIO
#include "audio/audio_mgr.h"
#endif
#if MT_HAS_GAME_SYSTEMS_BAG
#include "game/systems/bag/bag_sys.h"
#endif
#if MT_HAS_GAME_SYSTEMS_SIGN_IN
#include "game/systems/sign_in/sign_in_sys.h"
#endif
#if MT_HAS_GAME_SYSTEMS_USER_ATT
#include "game/systems/user_att/user_att_sys.h"
#endif
#if MT_HAS_GAME_SYSTEMS_STAR_BOX
#include "game/systems/star_box/star_box_sys.h"
#endif
#if MT_HAS_GAME_SYSTEMS_RANK
#include "game/systems/rank/rank_sys.h"
#endif
#if MT_HAS_GAME_SYSTEMS_SHOP
#include "game/systems/shop/shop_sys.h"
#endif
#if MT_HAS_GAME_SYSTEMS_TASK
#include "game/systems/task/task_sys.h"
#endif
#if MT_HAS_GAME_SYSTEMS_SDK
#include "game/systems/sdk/sdk_service.h"
#endif
#if MT_HAS_GAME_SYSTEMS_SETTING
#include "game/systems/setting/setting_sys.h"
#endif
#if MT_HAS_GAME_SYSTEMS_GUIDE
#include "game/systems/guide/guide_sys.h"
#endif

namespace game {

namespace {

#if MT_HAS_AUDIO
// Buttons sound their clicks through the audio manager while it lives.
void CreateAudio() {
    // The result is not needed: the call is made to bring the manager into being before buttons
    // are pointed at it.
    audio::AudioMgr::GetInstance();
#if MT_HAS_UI
    ui::UIButton::PlayAudioHandler = &audio::AudioMgr::PlayClickAudio;
#endif
}

void DestroyAudio() {
#if MT_HAS_UI
    // Unhooked before the manager goes, so that a late click cannot reach it through the handler.
    ui::UIButton::PlayAudioHandler = nullptr;
#endif
    audio::AudioMgr::DestroyInstance();
}
#endif

// The managers above the framework join its order here, each at its slot.
void InstallUpperSteps() {
#if MT_HAS_LOCALIZE
    // Nothing is created here: SetStep only stores the two functions, the first to bring the
    // manager up and the second to take it down.
    fw::EngineBoot::SetStep(fw::BootSlot::LocalizeMgr, {[] { localize::LocalizeMgr::GetInstance(); },
                                                        [] { localize::LocalizeMgr::DestroyInstance(); }});
#endif
#if MT_HAS_ASSET
    fw::EngineBoot::SetStep(fw::BootSlot::AssetMgr, {[] { asset::AssetMgr::GetInstance(); },
                                                     [] {
                                                         // Asked first because GetInstance would create the
                                                         // manager just to destroy it. Destroy then works on
                                                         // the live instance, before DestroyInstance removes
                                                         // it.
                                                         if (!asset::AssetMgr::IsValidate()) return;
                                                         asset::AssetMgr::GetInstance()->Destroy();
                                                         asset::AssetMgr::DestroyInstance();
                                                     }});
#endif
#if MT_HAS_UI
    fw::EngineBoot::SetStep(fw::BootSlot::UGUIRoot,
                            {[] { ui::UGUIRoot::GetInstance(); }, [] { ui::UGUIRoot::DestroyInstance(); }});
    fw::EngineBoot::SetStep(fw::BootSlot::UICommon,
                            {[] { ui::UICommon::GetInstance(); }, [] { ui::UICommon::DestroyInstance(); }});
    fw::EngineBoot::SetUiUpdate([] {
        // The check keeps the frame update from creating the root before its slot has run or after
        // it has been taken down.
        if (ui::UGUIRoot::IsValidate()) ui::UGUIRoot::GetInstance()->CustomUpdate();
    });
#endif
#if MT_HAS_HTTP
    // The image cache goes down with the downloads, while the scheduler still stands.
    fw::EngineBoot::SetStep(fw::BootSlot::HttpMgr, {[] { http::HttpMgr::GetInstance(); },
                                                    [] {
                                                        http::NetAssetMgr::DestroyInstance();
                                                        http::HttpMgr::DestroyInstance();
                                                    }});
#endif
#if MT_HAS_GAME_NET
    fw::EngineBoot::SetStep(fw::BootSlot::TimeSyncMgr,
                            {[] { TimeSyncMgr::GetInstance(); }, [] { TimeSyncMgr::DestroyInstance(); }});
#endif
#if MT_HAS_AUDIO
    fw::EngineBoot::SetStep(fw::BootSlot::AudioMgr, {&CreateAudio, &DestroyAudio});
#endif
}

// The network settings of the build (defaults, settings file, command line) reach the
// parts that keep their own copy.
void ApplyNetSettings() {
#if MT_HAS_GAME_NET
    // Must run after the settings are final and before the first request or avatar address is
    // made, as the values are assigned once here and later changes to the settings do not follow.
    const NetSettings& settings = NetSettings::Current();
    engine::HttpClient::SetDefaultCaFile(settings.ca_file);
#if MT_HAS_GAME_DATA
    UserInfo::S_AvatarBaseUrl = settings.avatar_base_url;
#endif
#endif
}

}  // namespace

void Boot::StartFramework(engine::Component& entry) {
    engine::Object::DontDestroyOnLoad(entry.GetGameObject());
    engine::Console::Log("<color=yellow>==== Monster Tiles: starting ====</color>");
    // Single touch: the pointer layer reports only the first touch point (once it exists).
    engine::Console::Log("--<color=yellow>Init VarnEngine Common</color> --");
    InstallUpperSteps();
    ApplyNetSettings();
#if MT_HAS_UI_ADAPT
    // The screen-fitting kinds are known before the asset service loads the first window.
    ui::RegisterAdaptComponents();
#endif
#if MT_HAS_UI
    ui::RegisterUIComponents();
#endif
    fw::EngineBoot::InitCommon(true);
    // A fixed seed (--seed) replaces the clock's, so a run can be replayed exactly.
    if (engine::App* app = engine::App::Current(); app != nullptr && app->Options().Seed) {
        engine::Random::InitState(*app->Options().Seed);
    }
#if MT_HAS_ENGINE_TWEEN
    engine::TweenSettings tweens;
    tweens.Recycle = true;
    tweens.SafeMode = true;
    tweens.LogErrorsOnly = true;
    engine::Tweens::Init(tweens);
#endif
    fw::GLog::Initialize();
    fw::LumLog::LogD(engine::BuildInfo::VersionLine("monstertiles"));
    fw::EngineBoot::InitFramework(true);
}

void Boot::ServiceFrame() { fw::EngineBoot::Update(engine::Time::DeltaTime()); }

void Boot::Start() {
    StartFramework(*this);
    // Done before InitLogic, which creates NetMgr, so that the server has had its chance to start
    // by the time the game's network side exists.
    StartLocalServer(_serverLauncher);
    InitLogic(true);
    Run();
}

void Boot::Update() { ServiceFrame(); }

void Boot::OnApplicationPause(bool pause) {
    // Audio off while paused, on when resumed, only when the audio manager already exists
    // (never created from here).
#if MT_HAS_AUDIO
    if (audio::AudioMgr::IsValidate()) {
        if (pause) {
            audio::AudioMgr::GetInstance()->CloseAll();
        } else {
            audio::AudioMgr::GetInstance()->OpenAll();
        }
    }
#else
    (void)pause;
#endif
}

void Boot::OnApplicationQuit() {
    // The flag is set before the teardown begins, so a second quit notice, even one arriving
    // during it, does nothing.
    if (_quit) return;
    _quit = true;
    TestGo::HidePanel();
    InitLogic(false);
    fw::EngineBoot::Over();
    // Last, once the managers that could still talk to the server are gone.
    _serverLauncher.Stop();
}

void Boot::StartLocalServer(LocalServerLauncher& launcher) {
#if MT_HAS_GAME_NET
    if (!LocalServerLauncher::Enabled()) return;
    std::string error;
    // Only the Failed outcome is reported. The other outcomes need no action here, as the launcher
    // itself remembers what Stop has to end.
    if (launcher.EnsureRunning(NetSettings::Current().game_server_url, LocalServerLauncher::Options{},
                               error) == LocalServerLauncher::Outcome::Failed)
        engine::Console::Warning(error);
#else
    (void)launcher;
#endif
}

void Boot::CreateTablesAndData() {
#if MT_HAS_GAME_CFG
    // Tables come up before the player data, and DestroyDataAndTables goes the other way, so the
    // data can count on the tables for its whole life.
    CfgMgr::GetInstance();
#endif
#if MT_HAS_GAME_DATA
    DataMgr::GetInstance();
#endif
}

void Boot::DestroyDataAndTables() {
#if MT_HAS_GAME_DATA
    DataMgr::DestroyInstance();
#endif
#if MT_HAS_GAME_CFG
    CfgMgr::DestroyInstance();
#endif
}

// One switch for both directions: true builds the managers and systems, false takes them down.
// Something added to one branch needs its counterpart in the other, placed so that it goes before
// whatever it relies on.
void Boot::InitLogic(bool isInit) {
    if (isInit) {
        CreateTablesAndData();
#if MT_HAS_GAME_NET
        NetMgr::GetInstance();
#endif
#if MT_HAS_GAME_SYSTEMS_SDK
        SdkService::GetInstance();
#endif
        // SysMgr adds itself to the state machine's callbacks when it initializes. Creating it
        // here, ahead of Run, means the systems already hear of the change into the launch state.
        fw::SysMgr::GetInstance();
        // Game systems, each able to rely on those before it: SignInSys, BagSys, SettingSys,
        // TaskSys, UserAttSys, StarBoxSys, RankSys, ShopSys, GuideSys
        // (fw::SysMgr::GetInstance()->Create<SignInSys>() ...).
#if MT_HAS_GAME_SYSTEMS_SIGN_IN
        fw::SysMgr::GetInstance()->Create<SignInSys>();
#endif
#if MT_HAS_GAME_SYSTEMS_BAG
        // Create initializes the system at once, before adding it to the list. While BagSys
        // initializes, GetSys finds SignInSys if that is built in, but gives nullptr for BagSys
        // itself and for the systems below.
        fw::SysMgr::GetInstance()->Create<BagSys>();
#endif
#if MT_HAS_GAME_SYSTEMS_SETTING
        fw::SysMgr::GetInstance()->Create<SettingSys>();
#endif
#if MT_HAS_GAME_SYSTEMS_TASK
        fw::SysMgr::GetInstance()->Create<TaskSys>();
#endif
#if MT_HAS_GAME_SYSTEMS_USER_ATT
        fw::SysMgr::GetInstance()->Create<UserAttSys>();
#endif
#if MT_HAS_GAME_SYSTEMS_STAR_BOX
        fw::SysMgr::GetInstance()->Create<StarBoxSys>();
#endif
#if MT_HAS_GAME_SYSTEMS_RANK
        fw::SysMgr::GetInstance()->Create<RankSys>();
#endif
#if MT_HAS_GAME_SYSTEMS_SHOP
        fw::SysMgr::GetInstance()->Create<ShopSys>();
#endif
#if MT_HAS_GAME_SYSTEMS_GUIDE
        // Created last and therefore destroyed first, since SysMgr takes its modules down in
        // reverse order.
        fw::SysMgr::GetInstance()->Create<GuideSys>();
#endif
    } else {
        // Systems first, while the state machine, event bus and scheduler still stand.
        fw::SysMgr::DestroyInstance();
        // The state machine going down tells no state it left: a level visit and the curtain go first.
#if MT_HAS_GAME_STAR_FLOW
        StarLogic::DestroyInstance();
#endif
        SwitchMgr::DestroyInstance();
        // Has to follow SysMgr, which removes its callback from the state machine while going
        // down.
        fw::StateMgr::DestroyInstance();
#if MT_HAS_GAME_NET
        NetMgr::DestroyInstance();
#endif
        // The data outlives the systems, the states and NetMgr, so their shutdown code can still
        // read it.
        DestroyDataAndTables();
#if MT_HAS_GAME_SYSTEMS_SDK
        SdkService::DestroyInstance();
#endif
    }
}

void Boot::Run() {
    fw::StateMgr* states = fw::StateMgr::GetInstance();
    if (states == nullptr) return;
    // All the states are registered before the first change, so the launch state can move on to
    // another one as soon as it is entered. This order is also the one in which uninvolved states
    // are told of a change.
    states->RegisteState(std::make_unique<LaunchState>());
    states->RegisteState(std::make_unique<LoginState>());
    states->RegisteState(std::make_unique<LobbyState>());
    states->RegisteState(std::make_unique<StarState>());
    // OnStateEnter of the launch state and all notifications run inside this call, so the test
    // panel comes up after them.
    states->ChangeState(GConst::StateKey::Launch);
    TestGo::ShowPanelIfAsked();
}

void Boot::CulculateFps() {
    ++_frames;
    const float now = static_cast<float>(engine::Time::RealtimeSinceStartup());
    if (now > _lastInterval + 0.5f) {
        _fps = static_cast<float>(_frames) / (now - _lastInterval);
        _frames = 0;
        _lastInterval = now;
    }
}

}  // namespace game
