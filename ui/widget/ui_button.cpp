/*
 * Plays a button's press scale, its sound and its click action. Pointer events change mState;
 * Animate turns that into a play type and a time on the press curve, which Update advances and
 * Apply turns into a scale. The curve's first half is the press and its second half the release,
 * and a held button rests at the middle. Awake must run before any animation, because it stores
 * the scale that the curve multiplies.
 */
#include "ui/widget/ui_button.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/input/event_system.h"
#include "engine/scene/game_object.h"
#include "ui/widget/ui_audio_cfg.h"
#include "ui/widget/ui_curve_cfg.h"
#include "ui/widget/ui_shared_cfg.h"
#include "ui/wnd/ui_view.h"
#include "ui/wnd/ui_view_class.h"
#include "ui/wnd/ui_wnd.h"
#include "ui/wnd/ui_wnd_class.h"

namespace ui {

namespace {
constexpr float kTimeEpsilon = 1e-4f;
// A curve with fewer keys counts as none, so the button then keeps its scale.
constexpr int kMinAnimatedKeys = 3;
bool Near(float a, float b) { return std::fabs(a - b) < kTimeEpsilon; }
}  // namespace

void UIButton::LoadSharedConfig() {
    if (_cmCurve && _cmAudio) return;
    engine::GameObject* cfg = UISharedCfg::Acquire(ConfigFilename);
    if (cfg == nullptr) return;
    _cmCurve = cfg->GetComponent<UICurveCfg>();
    _cmAudio = cfg->GetComponent<UIAudioCfg>();
}

void UIButton::Awake() {
    LoadSharedConfig();
    // Click sends this stored name as the action, so renaming the object later doesn't change what
    // the button triggers.
    _cacheGoName = GetGameObject()->Name();
    _originalScale = GetTransform()->LocalScale();
    mInitDone = true;
}

void UIButton::OnEnable() { SetState(State::Normal, true); }

void UIButton::Initialize(UIWnd* form) {
    UIComponent::Initialize(form);
    if (!IsActiveAndEnabled()) SetState(State::Disabled, true);
}

void UIButton::OnClose() { SetState(State::Normal, true); }
void UIButton::OnHide() { SetState(State::Normal, true); }
void UIButton::OnAppear() { SetState(State::Normal, true); }

void UIButton::ExtSetActive(bool active) { GetGameObject()->SetActive(active); }

void UIButton::SetState(State s, bool instant) {
    mState = s;
    Animate(instant);
}

const UICurve* UIButton::ActiveCurve() const {
    const UICurve* curve = nullptr;
    if (PressCurveType == BehaviorType::Custom) {
        curve = &PressCurve;
    } else if (PressCurveType == BehaviorType::Preset && _cmCurve) {
        curve = _cmCurve->Find(PressPresetName);
    }
    return curve && curve->KeyCount() >= kMinAnimatedKeys ? curve : nullptr;
}

void UIButton::Apply(float curveTime) {
    const UICurve* curve = ActiveCurve();
    if (curve == nullptr) return;
    const float f = curve->Evaluate(curveTime);
    GetTransform()->SetLocalScale({_originalScale.x * f, _originalScale.y * f, _originalScale.z});
}

void UIButton::RestoreScale() {
    if (mInitDone) GetTransform()->SetLocalScale(_originalScale);
}

// Steps through the range until value lies between the curve at startTime and the curve at t, and
// returns that t, at most about one step late. A value equal to the starting one returns startTime
// at once; -1 means it was not reached before endTime.
float UIButton::GetCurveTime(const UICurve& curve, float startTime, float endTime, float value) {
    const float a = curve.Evaluate(startTime);
    for (float t = startTime; t < endTime; t += kCurveSearchStep) {
        const float b = curve.Evaluate(t);
        if ((a > value && value >= b) || (a <= value && value <= b)) return t;
    }
    return -1.0f;
}

void UIButton::Animate(bool instant) {
    const UICurve* curve = ActiveCurve();
    if (curve == nullptr || !mInitDone) return;
    const float total = curve->LastKeyTime();
    const float half = total / 2;
    const bool pressed = mState == State::Pressed;
    if (instant) {
        if (!pressed) {
            RestoreScale();
            _pressPlayType = PlayType::Stop;
        } else if (_pressPlayType != PlayType::Half) {
            _pressPlayTime = half;
            Apply(half);
            _pressPlayType = PlayType::Half;
        }
        return;
    }
    const float current = curve->Evaluate(_pressPlayTime);
    switch (_pressPlayType) {
        case PlayType::Stop:
            if (pressed) {
                _pressPlayType = PlayType::Positive;
                _pressPlayTime = 0;
            }
            break;
        case PlayType::Positive:
            if (!pressed) {
                // Released on the way down: the release starts where the curve has the same
                // value, so the scale never jumps.
                const float t = GetCurveTime(*curve, half, total, current);
                _pressPlayType = PlayType::Negative;
                _pressPlayTime = t >= 0 ? t : half;
            }
            break;
        case PlayType::Half:
            if (!pressed) {
                _pressPlayType = PlayType::Negative;
                _pressPlayTime = half;
            }
            break;
        case PlayType::Negative:
            if (pressed) {
                // Pressed again during the release, so the press resumes at the matching scale. On
                // a curve falling straight from 1 at 0 s to 0.9 at 0.1 s and rising back by 0.2 s,
                // a press at 0.17 s (0.97) resumes near 0.03 s.
                const float t = GetCurveTime(*curve, 0, half, current);
                _pressPlayType = PlayType::Positive;
                _pressPlayTime = t >= 0 ? t : 0;
            }
            break;
    }
}

void UIButton::Update() {
    if (_pressPlayType != PlayType::Positive && _pressPlayType != PlayType::Negative) return;
    const UICurve* curve = ActiveCurve();
    if (curve == nullptr) {
        _pressPlayType = PlayType::Stop;
        return;
    }
    const float total = curve->LastKeyTime();
    const float half = total / 2;
    const float dt = engine::Time::DeltaTime();
    if (_pressPlayType == PlayType::Positive) {
        // The clamp keeps a long frame from running into the release: with half at 0.1, a time of
        // 0.08 plus a frame of 0.05 stops at 0.1 and the button holds there.
        _pressPlayTime = std::clamp(_pressPlayTime + dt, 0.0f, half);
        Apply(_pressPlayTime);
        if (Near(_pressPlayTime, half)) _pressPlayType = PlayType::Half;
    } else {
        _pressPlayTime = std::clamp(_pressPlayTime + dt, half, total);
        if (Near(_pressPlayTime, total)) {
            // The stored scale is used instead of the curve's last value, so a curve that doesn't
            // end at 1 leaves no lasting change.
            RestoreScale();
            _pressPlayType = PlayType::Stop;
        } else {
            Apply(_pressPlayTime);
        }
    }
}

void UIButton::OnPress(bool isPressed) {
    if (!IsActiveAndEnabled()) return;
    State next = State::Pressed;
    if (!isPressed) {
        engine::EventSystem* events = engine::EventSystem::Current();
        next = events && events->CurrentSelected() == GetGameObject() ? State::Hover : State::Normal;
    }
    if (next != mState) SetState(next, false);
    PlayAudio(isPressed ? TriggerType::PressDown : TriggerType::PressUp);
}

void UIButton::PlayAudio(TriggerType trigger) {
    if (trigger != AudioTrigger) return;
    std::string name;
    if (AudioType == AudioCustom) {
        name = CustomAudioName;
    } else if (AudioType == AudioPreset && _cmAudio) {
        name = _cmAudio->Find(AudioPresetName);
    }
    if (!name.empty() && PlayAudioHandler) PlayAudioHandler(name);
}

void UIButton::Click() {
    PlayAudio(TriggerType::Click);
    if (!IsAutoClickAction) {
        // Iterates over a copy, so a listener may add or remove listeners without upsetting the
        // loop.
        auto listeners = onClick;
        for (auto& l : listeners) {
            if (l) l();
        }
        return;
    }
    if (!mInitDone) return;
    // The view's controller comes first; the window's gets the action only when there is no view
    // or the view has no controller.
    if (UIView* view = BelongedView.Get(); view && view->Controller) {
        view->Controller->Action(_cacheGoName);
        return;
    }
    if (UIWnd* form = BelongedForm.Get(); form && form->Controller) form->Controller->Action(_cacheGoName);
}

void UIButton::OnPointerDown(engine::PointerEventData& e) {
    _downPosition = e.Position;
    OnPress(true);
}

void UIButton::OnPointerUp(engine::PointerEventData& e) {
    // OnPress runs the sound handler, which may destroy this button; the reference tells whether
    // the members can still be read afterwards.
    engine::Ref<UIButton> self(this);
    OnPress(false);
    if (!self) return;
    // Compares squared distances, so no root is needed. A pointer that moved too far since the
    // press still releases the button but doesn't click.
    if ((e.Position - _downPosition).SqrMagnitude() < kClickSqrDistance) Click();
}

void UIButton::OnPointerEnter(engine::PointerEventData&) {
    if (mState != State::Hover) SetState(State::Hover, false);
}

void UIButton::OnPointerExit(engine::PointerEventData&) {
    // Leaving while held starts the release, as any state but Pressed does; a click is still
    // decided on pointer up, by distance alone.
    if (mState != State::Normal) SetState(State::Normal, false);
}

}  // namespace ui
