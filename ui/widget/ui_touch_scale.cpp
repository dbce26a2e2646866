/*
 * Shrinks the object on press and springs it back on release, measuring both from the scale
 * recorded in Awake.
 */
#include "ui/widget/ui_touch_scale.h"

#include "engine/scene/game_object.h"
#include "engine/tween/tweens.h"

namespace ui {

void UITouchScale::Awake() { _restScale = GetTransform()->LocalScale(); }

void UITouchScale::OnPointerDown(engine::PointerEventData&) {
    engine::Tweens::Kill(GetGameObject());
    // Based on the resting scale, so repeated presses do not add up: a rest of 2 goes to 1.88 each
    // time.
    engine::Tweens::Scale(GetGameObject(), _restScale * PressScale, Duration).SetUnscaled();
}

void UITouchScale::OnPointerUp(engine::PointerEventData&) {
    engine::Tweens::Kill(GetGameObject());
    engine::Tweens::Scale(GetGameObject(), _restScale, Duration).SetEase(engine::Ease::OutBack).SetUnscaled();
}

void UITouchScale::Snap() {
    engine::Tweens::Kill(GetGameObject());
    GetTransform()->SetLocalScale(_restScale);
}

}  // namespace ui
