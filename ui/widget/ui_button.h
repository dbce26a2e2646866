#pragma once
// A pressable control: a press-and-release scale animation along a curve, optional sounds on
// press, release or click, and a click reported to its window class as the action named after
// the button's object (or to its own listeners when IsAutoClickAction is off). A release more
// than about 35 screen pixels from the press is no click.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/event_handlers.h"
#include "engine/scene/object.h"
#include "ui/widget/ui_curve.h"
#include "ui/wnd/ui_component.h"

namespace ui {

class UICurveCfg;
class UIAudioCfg;

class UIButton : public UIComponent,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler,
                 public engine::IPointerEnterHandler,
                 public engine::IPointerExitHandler {
public:
    enum class State : int { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };
    enum class TriggerType : int { None = 0, PressDown = 1, PressUp = 2, Click = 3 };
    enum class BehaviorType : int { None = 0, Preset = 1, Custom = 2 };
    enum class PlayType : int { Stop = 0, Positive = 1, Half = 2, Negative = 3 };
    enum AudioKind : int { AudioNone = 0, AudioPreset = 1, AudioCustom = 2 };

    static constexpr const char* ConfigFilename = "Fixed/UIButtonCfg";
    // Squared screen distance between press and release below which a release clicks.
    static constexpr float kClickSqrDistance = 1200.0f;
    // Step of the search for the point of the curve that matches the current scale.
    static constexpr float kCurveSearchStep = 0.02f;
    // Installed by the audio manager: plays a sound resource on the interface channel.
    inline static std::function<void(const std::string&)> PlayAudioHandler;

    BehaviorType PressCurveType = BehaviorType::Preset;
    std::string PressPresetName = "Normal";
    UICurve PressCurve;
    TriggerType AudioTrigger = TriggerType::Click;
    int AudioType = AudioPreset;
    std::string AudioPresetName = "Click";
    std::string CustomAudioName;
    std::vector<std::function<void()>> onClick;
    bool IsAutoClickAction = true;

    State state() const { return mState; }
    void set_state(State s) { SetState(s, false); }
    void SetState(State s, bool instant);
    void ExtSetActive(bool active);
    void OnPress(bool isPressed);
    PlayType GetPlayType() const { return _pressPlayType; }
    const std::string& ActionName() const { return _cacheGoName; }

    // The first point in [startTime, endTime) where the curve reaches value, or -1.
    static float GetCurveTime(const UICurve& curve, float startTime, float endTime, float value);

    void Initialize(UIWnd* form) override;
    void OnClose() override;
    void OnHide() override;
    void OnAppear() override;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerEnter(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;

private:
    static void LoadSharedConfig();
    const UICurve* ActiveCurve() const;
    void Animate(bool instant);
    void Apply(float curveTime);
    void RestoreScale();
    void PlayAudio(TriggerType trigger);
    void Click();

    inline static engine::Ref<UICurveCfg> _cmCurve;
    inline static engine::Ref<UIAudioCfg> _cmAudio;

    engine::Vector2 _downPosition;
    std::string _cacheGoName;
    engine::Vector3 _originalScale{1, 1, 1};
    PlayType _pressPlayType = PlayType::Stop;
    float _pressPlayTime = 0;
    bool mInitDone = false;
    State mState = State::Normal;
};

}  // namespace ui
