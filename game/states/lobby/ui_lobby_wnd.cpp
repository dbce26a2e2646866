/*
 * Fills the lobby's figures from the player's data and turns button ids into owner callbacks,
 * events or a bubble. Text and mark pointers are looked up when the resource has loaded, and
 * initialization then fills them and subscribes to two events. A bag change rereads all four
 * figures, while a task hint only switches the red mark. Uninitializing takes the subscriptions
 * back, since the handlers point at this window.
 */
#include "game/states/lobby/ui_lobby_wnd.h"

#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "framework/event/event_mgr.h"
#include "game/data/data_mgr.h"
#include "game/data/user_info.h"
#include "game/event_args.h"
#include "localize/localize_mgr.h"
#include "ui/common/ui_common.h"

namespace game {

void UILobbyWnd::OnResourceLoaded() {
    _coinText = GetComponent<engine::Text>(ElemCoin);
    _heartText = GetComponent<engine::Text>(ElemHeart);
    _scoreMultText = GetComponent<engine::Text>(ElemScoreMult);
    _totalScoreText = GetComponent<engine::Text>(ElemTotalScore);
    _taskRed = GetGameObject(ElemTaskRed);
}

void UILobbyWnd::OnInitialize(const std::any&) {
    RefreshMeInfo();
    // The mark starts hidden and appears only when a hint event reports something to receive.
    if (_taskRed) _taskRed->SetActive(false);
    // The flag keeps a repeated initialization from adding the handlers twice, and tells
    // OnUninitialize whether there is anything to remove.
    if (!_subscribed && fw::EventMgr::IsValidate()) {
        fw::EventMgr* events = fw::EventMgr::GetInstance();
        events->AddEventHandler(EventId::TaskHintRed,
                                fw::EventHandler::Of<&UILobbyWnd::UpdateTaskHintRed>(this));
        events->AddEventHandler(EventId::BagChanged,
                                fw::EventHandler::Of<&UILobbyWnd::OnBagDataChangeEvent>(this));
        _subscribed = true;
    }
}

void UILobbyWnd::OnUninitialize() {
    if (_subscribed && fw::EventMgr::IsValidate()) {
        fw::EventMgr* events = fw::EventMgr::GetInstance();
        // The handlers were not stored, so they are built again from the same methods and the same
        // object as in OnInitialize; the two lists must stay in step.
        events->RemoveEventHandler(EventId::TaskHintRed,
                                   fw::EventHandler::Of<&UILobbyWnd::UpdateTaskHintRed>(this));
        events->RemoveEventHandler(EventId::BagChanged,
                                   fw::EventHandler::Of<&UILobbyWnd::OnBagDataChangeEvent>(this));
    }
    _subscribed = false;
}

void UILobbyWnd::RefreshMeInfo() {
    const UserInfo* me =
        DataMgr::IsValidate() && DataMgr::GetInstance()->Me ? DataMgr::GetInstance()->Me.get() : nullptr;
    // Without player data the texts keep what they showed before.
    if (me == nullptr) return;
    if (_coinText) _coinText->SetText(std::to_string(me->GetCoinNum()));
    if (_heartText) _heartText->SetText(std::to_string(me->GetHeartNum()));
    if (_scoreMultText) _scoreMultText->SetText("x" + std::to_string(me->GetScoreMult()));
    if (_totalScoreText) _totalScoreText->SetText(std::to_string(me->GetTotalScoreNum()));
}

void UILobbyWnd::OnBagDataChangeEvent(const fw::EventArg*) { RefreshMeInfo(); }

void UILobbyWnd::UpdateTaskHintRed(const fw::EventArg* arg) {
    // The cast gives null for a missing argument or one of another type, and the mark is then
    // hidden just as for a count of 0.
    const auto* hint = dynamic_cast<const TaskHintRedEvent*>(arg);
    if (_taskRed) _taskRed->SetActive(hint != nullptr && hint->NeedReceivedCount > 0);
}

// Reports the mark's own switch, so it can be true while the window around it is hidden.
bool UILobbyWnd::IsTaskRedShown() const { return _taskRed != nullptr && _taskRed->ActiveSelf(); }

void UILobbyWnd::OnAction(const std::string& id, const std::any&) {
    fw::EventMgr* events = fw::EventMgr::IsValidate() ? fw::EventMgr::GetInstance() : nullptr;
    // The keys sent to the owner differ from the button ids for SignIn and Archv.
    // LobbyState::OnLobbyWndAction compares them as literal text, so a changed key must be changed
    // there too.
    if (id == "Fight") {
        SendAction(kFight);
    } else if (id == "SignIn") {
        SendAction(kOpenSignInPopUp);
    } else if (id == "Archv") {
        SendAction(kShowTaskPop);
    } else if (id == "Setting") {
        // From the lobby the settings offer no way back to it.
        SettingEventArg arg;
        arg.BackLobby = false;
        // The argument lives on this stack frame, so a handler must not keep the pointer.
        if (events) events->SendEvent(EventId::ShowSetting, &arg);
    } else if (id == "AttMult") {
        if (events) events->SendEvent(EventId::ShowUserAtt, nullptr);
    } else if (id == "StarAward") {
        if (events) events->SendEvent(EventId::OpenStarBox, nullptr);
    } else if (id == "Rank") {
        if (events) events->SendEvent(EventId::OpenRank, nullptr);
    } else if (id == "Challenge" || id == "Box" || id == "Spin") {
        if (ui::UICommon::IsValidate())
            ui::UICommon::GetInstance()->ShowBubble(localize::LocalizeMgr::Text(kComingSoonTextId));
    }
}

}  // namespace game
