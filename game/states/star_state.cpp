/*
 * Ties the level's loading and unloading to entering and leaving the state, and sends the player
 * to the lobby through SwitchMgr. The event subscription follows the state's registration instead:
 * it is made in InitializeState and lasts until UninitializeState, so the handler also runs while
 * another state is current and has to check that itself.
 */
#include "game/states/star_state.h"

#include "framework/base/lum_log.h"
#include "framework/event/event_mgr.h"
#include "framework/state/state_mgr.h"
#include "game/event_args.h"
#include "game/g_const.h"
#include "game/states/switch/switch_mgr.h"
#if MT_HAS_GAME_STAR_FLOW
#include "game/star/flow/star_logic.h"
#include "ui/common/ui_common.h"
#endif

namespace game {

StarState::StarState() : AppState(GConst::StateKey::Star) {}

void StarState::InitializeState() {
    // The flag keeps a repeated call from adding the handler twice. Without an event manager it
    // stays false, so a later call can still subscribe.
    if (_subscribed || !fw::EventMgr::IsValidate()) return;
    fw::EventMgr::GetInstance()->AddEventHandler(
        EventId::SettingBackLobby, fw::EventHandler::Of<&StarState::OnSettingBackLobbyEvent>(this));
    _subscribed = true;
}

void StarState::UninitializeState() {
    if (_subscribed && fw::EventMgr::IsValidate())
        fw::EventMgr::GetInstance()->RemoveEventHandler(
            EventId::SettingBackLobby, fw::EventHandler::Of<&StarState::OnSettingBackLobbyEvent>(this));
    _subscribed = false;
}

void StarState::OnStateEnter(const std::any& usrData) {
    const auto* arg = std::any_cast<StarStateArg>(&usrData);
    // SwitchMgr passes an argument whenever it changes to this state, so one is missing only when
    // the change was made another way. _lastArg then keeps its earlier value, and HasArg tells
    // whether it counts.
    if (arg == nullptr) {
        // No level to play: rather than an empty screen, the player goes back to the lobby.
        fw::LumLog::LogE("StarState: entered without a StarStateArg");
        _hasArg = false;
        SwitchMgrArg back;
        back.TargetStateKey = GConst::StateKey::Lobby;
        if (SwitchMgr* sw = SwitchMgr::GetInstance()) sw->OpenPopUp(back);
        return;
    }
    _lastArg = *arg;
    _hasArg = true;
#if MT_HAS_GAME_STAR_FLOW
    if (StarLogic* logic = StarLogic::GetInstance())
        logic->LoadGame(arg->LevelId, arg->Mode, arg->IsHangUpGoOn);
#endif
}

void StarState::OnStateLeave() {
#if MT_HAS_GAME_STAR_FLOW
    // Runs for every leave, also when the entry had no argument and loaded nothing.
    if (StarLogic::IsValidate()) StarLogic::GetInstance()->UnloadGame();
    if (ui::UICommon::IsValidate()) ui::UICommon::GetInstance()->CleanWaiting();
#endif
}

void StarState::OnSettingBackLobbyEvent(const fw::EventArg*) {
    // Only a level has a way back to the lobby.
    if (!fw::StateMgr::IsValidate() || fw::StateMgr::GetInstance()->CurrentState() != Name()) return;
    SwitchMgrArg arg;
    arg.TargetStateKey = GConst::StateKey::Lobby;
    if (SwitchMgr* sw = SwitchMgr::GetInstance()) sw->OpenPopUp(arg);
}

}  // namespace game
