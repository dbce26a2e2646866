#pragma once
// The click scale tween: plays the shared "Normal" click curve (or its own) on its object's
// scale once per Play, then leaves the resting scale.

#include <string>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "ui/widget/ui_curve.h"

namespace ui {

class UICurveTween : public engine::Component {
public:
    static constexpr const char* ConfigFilename = "Fixed/UICfg/UIButtonCfg";
    static constexpr const char* kPresetName = "Normal";

    bool ApplyButtonClickCurve = true;
    // Used when ApplyButtonClickCurve is off.
    UICurve _curve;

    void Play();
    bool IsPlaying() const { return _isPlay; }

    void Awake() override;
    void OnEnable() override { Reset(); }
    void OnDisable() override { Reset(); }
    void Update() override;

private:
    void Reset();
    bool _ready = false;
    engine::Vector3 _originalScale{1, 1, 1};
    float _playedTime = 0;
    float _lastKeyTime = 0;
    bool _isPlay = false;
};

}  // namespace ui
