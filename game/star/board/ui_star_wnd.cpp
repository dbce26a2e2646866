/*
 * Shows the player's coins, total score and score multiplier, and turns taps on the window into
 * actions or events. OnResourceLoaded finds the text parts, then OnInitialize fills them and
 * subscribes to bag changes, each of which runs RefreshMeInfo again. The _subscribed flag pairs
 * that subscription with its removal in OnUninitialize.
 */
#include "game/star/board/ui_star_wnd.h"

#include "engine/render/text.h"
#include "framework/event/event_mgr.h"
#include "game/data/data_mgr.h"
#include "game/event_args.h"

namespace game {

void UIStarWnd::OnResourceLoaded() {
    _uiCoinNumText = GetComponent<engine::Text>(ElemCoinNum);
    _uiScoreText = GetComponent<engine::Text>(ElemScore);
    _uiAttMultText = GetComponent<engine::Text>(ElemAttMult);
}

// The first refresh shows the current values without waiting for a bag change. _subscribed keeps a
// repeated call from adding the handler twice, and it stays false while there is no event manager,
// so a later call can still subscribe.
void UIStarWnd::OnInitialize(const std::any&) {
    RefreshMeInfo();
    if (!_subscribed && fw::EventMgr::IsValidate()) {
        fw::EventMgr::GetInstance()->AddEventHandler(
            EventId::BagChanged, fw::EventHandler::Of<&UIStarWnd::OnBagChangeEvent>(this));
        _subscribed = true;
    }
}

void UIStarWnd::OnUninitialize() {
    if (_subscribed && fw::EventMgr::IsValidate())
        fw::EventMgr::GetInstance()->RemoveEventHandler(
            EventId::BagChanged, fw::EventHandler::Of<&UIStarWnd::OnBagChangeEvent>(this));
    _subscribed = false;
}

// Without player data the texts keep what they showed before. Each text is checked on its own, so
// a window lacking one of them still updates the others.
void UIStarWnd::RefreshMeInfo() {
    const UserInfo* me =
        DataMgr::IsValidate() && DataMgr::GetInstance()->Me ? DataMgr::GetInstance()->Me.get() : nullptr;
    if (me == nullptr) return;
    if (_uiCoinNumText) _uiCoinNumText->SetText(std::to_string(me->GetCoinNum()));
    if (_uiAttMultText) _uiAttMultText->SetText("x" + std::to_string(me->GetScoreMult()));
    if (_uiScoreText) _uiScoreText->SetText(std::to_string(me->GetTotalScoreNum()));
}

void UIStarWnd::OnBagChangeEvent(const fw::EventArg*) { RefreshMeInfo(); }

void UIStarWnd::OnAction(const std::string& id, const std::any&) {
    if (id == "CoinFrame") {
        SendAction("CoinClick");
    } else if (id == "ScoreFrame") {
        SendAction("ScoreClick");
    } else if (id == "Setting") {
        // The settings opened from a level offer the way back to the lobby.
        SettingEventArg arg;
        arg.BackLobby = true;
        if (fw::EventMgr::IsValidate()) fw::EventMgr::GetInstance()->SendEvent(EventId::ShowSetting, &arg);
    }
}

}  // namespace game
