/*
 * Hides the tip and keeps the ring turning from OnInitialize until OnUninitialize.
 */
#include "ui/common/ui_waiting.h"

#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "engine/tween/tweens.h"

namespace ui {

void UIWaiting::OnResourceLoaded() {
    _tip = GetComponent<engine::Text>(ElemTip);
    _spinner = GetGameObject(ElemSpinner);
}

void UIWaiting::OnInitialize(const std::any&) {
    if (_tip != nullptr) {
        _tip->SetText("");
        _tip->GetGameObject()->SetActive(false);
    }
    // A ring already turning is left alone, so a repeated initialization starts no second tween.
    if (_spinner != nullptr && !_spin.IsActive()) {
        _spinner->GetTransform()->SetLocalEulerAngles({0, 0, 0});
        _spin = engine::Tweens::LocalRotate(_spinner, {0, 0, -360}, kTurnSeconds);
        _spin.SetEase(engine::Ease::Linear).SetLoops(-1).SetUnscaled();
    }
}

// The tween loops without end, so it has to be stopped here.
void UIWaiting::OnUninitialize() { _spin.Kill(); }

}  // namespace ui
