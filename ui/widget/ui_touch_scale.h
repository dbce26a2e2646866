#pragma once
// Press feedback a button or any pressable can carry: on a press its target squashes and
// stretches and settles back (or, with canntRecovery, grows and stays grown), on unscaled time
// so it plays while the game is paused. Presses and clicks are also raised as events. Nothing
// happens while the behaviour is off or the target's button cannot be used.

#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/event_handlers.h"
#include "engine/scene/object.h"
#include "engine/tween/tween.h"
#include "ui/wnd/ui_component.h"

namespace engine {
class GameObject;
}

namespace ui {

class UIButton;

class UITouchScale : public UIComponent,
                     public engine::IPointerDownHandler,
                     public engine::IPointerClickHandler {
public:
    // Length of the press animation in seconds.
    static constexpr float kPressDuration = 0.3f;

    // What is scaled; the own object when not set.
    engine::Ref<engine::GameObject> target;
    float changeScale = 0.14f;
    bool animable = true;
    bool canntRecovery = false;
    engine::Vector3 baseScale{1, 1, 1};
    std::function<void()> animComplete;
    std::vector<std::function<void()>> onTouchDown;
    std::vector<std::function<void()>> onTouchClick;
    // Carried for the sound settings of the control; this behaviour plays no sound.
    bool downPlaySound = false;
    bool playDefaultAudio = true;
    // The target's button, found at start: a button that cannot be used stops the feedback.
    engine::Ref<UIButton> m_btn;

    void Start() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnHide() override { Snap(); }
    void OnClose() override { Snap(); }
    void OnDestroy() override { _anim.Kill(); }

    // On, and its button (if any) active and enabled.
    bool IsUsable() const;
    void PlayAnimation(float duration);
    bool IsAnimating() const { return _anim.IsActive(); }

private:
    engine::GameObject* Target() const;
    void Snap();
    engine::TweenHandle _anim;
};

}  // namespace ui
