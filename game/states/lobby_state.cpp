/*
 * Keeps the lobby window and scene across visits and starts the next level. The first entry loads
 * the scene and creates the window; later entries show both again with fresh data, leaving hides
 * them, and uninitializing destroys them. Button keys arrive from the window in OnLobbyWndAction,
 * which sends events for the pop-ups and calls Fight for a level. Fight does not change the state
 * itself but hands the target state and its argument to SwitchMgr.
 */
#include "game/states/lobby_state.h"

#include "framework/base/lum_log.h"
#include "framework/event/event_mgr.h"
#include "game/data/data_mgr.h"
#include "game/data/user_lv_data.h"
#include "game/event_args.h"
#include "game/states/switch/switch_mgr.h"
#if MT_HAS_UI
#include "game/states/lobby/lobby_env.h"
#include "game/states/lobby/ui_lobby_wnd.h"
#include "localize/localize_mgr.h"
#include "ui/common/ui_common.h"
#include "ui/wnd/ui_wnd_helper.h"
#else
namespace game {
// Stand-ins so the pointers have complete types in builds without windows.
class LobbyEnv {
public:
    void Init() {}
    void UnInit() {}
};
class UILobbyWnd {};
}  // namespace game
#endif

namespace game {

LobbyState::LobbyState() : AppState(GConst::StateKey::Lobby) {}
LobbyState::~LobbyState() { UninitializeState(); }

void LobbyState::InitializeState() {
    // The scene object exists from here on, but its assets are loaded only on entry.
    _env = std::make_unique<LobbyEnv>();
    _env->Init();
}

void LobbyState::UninitializeState() {
#if MT_HAS_UI
    ui::UIWndHelper::DisposeWndClass(_lobbyWnd);
#endif
    // In builds without windows this is the only release of the pointer.
    _lobbyWnd.reset();
    if (_env) _env->UnInit();
    _env.reset();
}

void LobbyState::OnStateEnter(const std::any&) {
#if MT_HAS_UI
    // An existing window marks a return visit. The player's figures are reread here, and the level
    // number and monster inside Show, because a level played in between may have changed them.
    if (_lobbyWnd) {
        _lobbyWnd->ActiveWnd(true);
        _lobbyWnd->RefreshMeInfo();
        if (_env) _env->Show(true);
        return;
    }
    if (_env) _env->Load();
    if (!asset::AssetMgr::IsValidate()) return;
    _lobbyWnd = ui::UIWndHelper::CreateWndClass<UILobbyWnd>(
        [this](const std::string& key, const std::any& param) { OnLobbyWndAction(key, param); }, {}, true);
    if (!_lobbyWnd) fw::LumLog::LogE("LobbyState: the lobby window cannot be opened - Lobby/UILobbyWnd");
#endif
}

void LobbyState::OnStateLeave() {
#if MT_HAS_UI
    if (_lobbyWnd) _lobbyWnd->ActiveWnd(false);
    if (_env) _env->Show(false);
#endif
}

void LobbyState::OnLobbyWndAction(const std::string& key, const std::any&) {
    // Without an event manager the two pop-up keys do nothing, while Fight still works.
    fw::EventMgr* events = fw::EventMgr::IsValidate() ? fw::EventMgr::GetInstance() : nullptr;
    if (key == "Fight") {
        Fight();
    } else if (key == "OpenSignInPopUp") {
        if (events) events->SendEvent(EventId::OpenSignInPopUp);
    } else if (key == "ShowTaskPop") {
        if (events) events->SendEvent(EventId::OpenTaskPopUp);
    }
}

void LobbyState::Fight() {
    // Comes from the same GetWaitPlayLvCfg call that LobbyEnv uses for its number, so both go by
    // the same rule for which level is next.
    const LevelCfgEntry* lv = nullptr;
    if (DataMgr::IsValidate() && DataMgr::GetInstance()->UserLvData)
        lv = DataMgr::GetInstance()->UserLvData->GetWaitPlayLvCfg();
    if (lv == nullptr) {
        // Every level is passed: there is no next one to start.
#if MT_HAS_UI
        if (ui::UICommon::IsValidate())
            ui::UICommon::GetInstance()->ShowBubble(localize::LocalizeMgr::Text(LobbyEnv::kAllPassedTextId));
#endif
        return;
    }
    StarStateArg arg;
    arg.Mode = StarGameMode::Normal;
    // The level is settled at the moment of the tap and travels inside the argument.
    arg.LevelId = lv->Id;
    arg.IsHangUpGoOn = false;
    // A second tap while the curtain closes is refused by the curtain itself.
    SwitchMgr::GetInstance()->OpenPopUp(SwitchMgrArg{GConst::StateKey::Star, arg});
}

}  // namespace game
