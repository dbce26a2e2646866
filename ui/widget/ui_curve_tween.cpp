/*
 * Scales an object by a curve over time. Awake chooses the curve and records the resting scale,
 * Play restarts from zero, and Update writes the scale until the last key, where the resting scale
 * returns. Play and Reset do nothing until Awake has recorded that scale.
 */
#include "ui/widget/ui_curve_tween.h"

#include "engine/core/clock.h"
#include "engine/scene/game_object.h"
#include "ui/widget/ui_curve_cfg.h"
#include "ui/widget/ui_shared_cfg.h"

namespace ui {

void UICurveTween::Awake() {
    if (ApplyButtonClickCurve) {
        engine::GameObject* cfgGo = UISharedCfg::Acquire(ConfigFilename);
        const UICurveCfg* cfg = cfgGo ? cfgGo->GetComponent<UICurveCfg>() : nullptr;
        const UICurve* preset = cfg ? cfg->Find(kPresetName) : nullptr;
        // Without a config or preset, the component's own curve stays in use.
        if (preset != nullptr) _curve = *preset;
    }
    _lastKeyTime = _curve.LastKeyTime();
    _originalScale = GetTransform()->LocalScale();
    _ready = true;
}

void UICurveTween::Reset() {
    if (!_ready) return;
    // Restoring only during play leaves alone a scale set by other code between plays.
    if (_isPlay) GetTransform()->SetLocalScale(_originalScale);
    _isPlay = false;
    _playedTime = 0;
}

void UICurveTween::Play() {
    if (!_ready || _curve.KeyCount() == 0) return;
    Reset();
    _isPlay = true;
}

void UICurveTween::Update() {
    if (!_isPlay) return;
    _playedTime += engine::Time::DeltaTime();
    if (_playedTime >= _lastKeyTime) {
        GetTransform()->SetLocalScale(_originalScale);
        _isPlay = false;
        return;
    }
    const float f = _curve.Evaluate(_playedTime);
    GetTransform()->SetLocalScale({_originalScale.x * f, _originalScale.y * f, _originalScale.z});
}

}  // namespace ui
