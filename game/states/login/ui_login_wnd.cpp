#include "game/states/login/ui_login_wnd.h"

#include <algorithm>

#include "engine/input/slider.h"
#include "engine/render/text.h"
#include "engine/tween/tweens.h"
#include "game/states/login/login_progress.h"
#include "game/states/login_state.h"
#include "localize/localize_mgr.h"

namespace game {

UILoginWnd::UILoginWnd() = default;
UILoginWnd::~UILoginWnd() { StopBar(); }

void UILoginWnd::OnResourceLoaded() {
    _slider = GetComponent<engine::Slider>(ElemProgress);
    _tipText = GetComponent<engine::Text>(ElemTip);
    _percentText = GetComponent<engine::Text>(ElemPercent);
}

void UILoginWnd::OnInitialize(const std::any&) {
    // Stopped before the reset, or a running tween would write its own value over the zero.
    StopBar();
    SetBar(0.0f);
}

void UILoginWnd::OnUninitialize() { StopBar(); }

void UILoginWnd::OnUpdateUI(const std::string& id, const std::any& param) {
    const auto* progress = std::any_cast<LoginProgress>(&param);
    if (progress == nullptr) return;
    if (id != kShowProgress && id != kWaitProgress) return;
    if (_tipText) _tipText->SetText(TipText(progress->Tip));
    if (id == kWaitProgress) return;
    StopBar();
    std::weak_ptr<int> life = _life;
    _progressTW = std::make_unique<engine::TweenHandle>(
        engine::Tweens::To([this, life] { return life.expired() ? 0.0f : _curProgress; },
                           [this, life](float v) {
                               if (!life.expired()) SetBar(v);
                           },
                           std::clamp(progress->Progress, 0.0f, 1.0f), kBarSeconds));
}

void UILoginWnd::SetBar(float value) {
    _curProgress = value;
    if (_slider) _slider->SetValueWithoutNotify(value);
    if (_percentText) _percentText->SetText(PercentText(value));
}

void UILoginWnd::StopBar() {
    if (_progressTW && _progressTW->IsActive()) _progressTW->Kill();
    _progressTW.reset();
}

std::string UILoginWnd::TipText(const std::string& tip) {
    struct StepText {
        const char* Tip;
        const char* TextId;
    };
    static constexpr StepText kTexts[] = {
        {LoginState::kTipCheckNet, kTextCheckingNetId}, {LoginState::kTipWaitNet, kTextCheckingNetId},
        {LoginState::kTipSyncTime, kTextConnectingId},  {LoginState::kTipSyncTimeRetry, kTextConnectingId},
        {LoginState::kTipLogin, kTextSigningInId},
    };
    for (const StepText& t : kTexts) {
        if (tip != t.Tip) continue;
        const std::string text = localize::LocalizeMgr::Text(t.TextId);
        return text.empty() ? tip : text;
    }
    return tip;
}

std::string UILoginWnd::PercentText(float value) {
    // The cast cuts and does not round: 0.999 shows as 99%.
    return std::to_string(static_cast<int>(value * 100.0f)) + "%";
}

}  // namespace game
