/*
 * Fills in the fail window, runs its countdown and translates button ids into the actions its
 * owner understands. OnResourceLoaded finds the elements, OnInitialize then writes the texts and
 * starts the countdown, and OnUninitialize stops it. Each element may be missing, so each is
 * tested before use.
 */
#include "game/star/result/ui_star_fail_pop_up.h"

#include <cmath>

#include "engine/input/slider.h"
#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "engine/tween/tweens.h"
#include "game/star/result/star_fail_ui_info.h"
#include "game/star/star_lv_buffer_type.h"

namespace game {

void UIStarFailPopUp::OnResourceLoaded() {
    _countdown = GetComponent<engine::Slider>(ElemCountdown);
    _hpText = GetComponent<engine::Text>(ElemHpText);
    _gridText = GetComponent<engine::Text>(ElemGridText);
    _attText = GetComponent<engine::Text>(ElemAttText);
    _hpPrice = GetComponent<engine::Text>(ElemHpPrice);
    _gridPrice = GetComponent<engine::Text>(ElemGridPrice);
    _attPrice = GetComponent<engine::Text>(ElemAttPrice);
    _countdownText = GetComponent<engine::Text>(ElemCountdownText);
}

void UIStarFailPopUp::OnInitialize(const std::any& param) {
    StarFailUIInfo info;
    // A param of another type leaves the three texts empty rather than throwing.
    if (const auto* given = std::any_cast<StarFailUIInfo>(&param)) info = *given;
    if (_hpText) _hpText->SetText(info.HpSubDesc);
    if (_gridText) _gridText->SetText(info.GridAddDesc);
    if (_attText) _attText->SetText(info.AttAddDesc);
    const std::string price = std::to_string(StarFailUIInfo::kReviveCoinCnt);
    for (engine::Text* t : {_hpPrice, _gridPrice, _attPrice})
        if (t) t->SetText(price);

    // A countdown left from an earlier showing would send its own "GoLobby", so it ends before a
    // new one starts.
    _countdownTween.Kill();
    ShowCountdown(1.0f);
    _countdownTween =
        engine::Tweens::Value(1.0f, 0.0f, _cfgWaitingTime, [this](float v) { ShowCountdown(v); });
    // Linear easing keeps the displayed seconds even. Running out sends the same action as the
    // give-up button.
    _countdownTween.SetEase(engine::Ease::Linear).OnComplete([this] { SendAction("GoLobby"); });
    if (_countdown) engine::Tweens::SetTarget(_countdownTween, _countdown->GetGameObject());
}

// The value is the fraction of time left: 0.5 of 9 seconds is 4.5 and shows 5. The small
// subtraction stops float error just above a whole number from showing one second too many; at 0
// the text is still 0.
void UIStarFailPopUp::ShowCountdown(float value) {
    if (_countdown) _countdown->SetValue(value);
    if (_countdownText)
        _countdownText->SetText(std::to_string(static_cast<int>(std::ceil(value * _cfgWaitingTime - 1e-3f))));
}

// Disposing ends the countdown, so no "GoLobby" follows a revive.
void UIStarFailPopUp::OnUninitialize() { _countdownTween.Kill(); }

// The bonus travels as a StarLvBufferType inside std::any, and the receiver must cast to exactly
// that type.
void UIStarFailPopUp::OnAction(const std::string& id, const std::any&) {
    if (id == "BufferHp") {
        SendAction("Revive", StarLvBufferType::ReduceMonsterHp);
    } else if (id == "BufferAddGrid") {
        SendAction("Revive", StarLvBufferType::AddLvGrid);
    } else if (id == "BufferAddAtt") {
        SendAction("Revive", StarLvBufferType::AddLvAtt);
    } else if (id == "GoLobby") {
        // Giving up at once instead of waiting for the countdown.
        SendAction("GoLobby");
    }
}

}  // namespace game
