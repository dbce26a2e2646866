/*
 * Plays a popup panel's entrance on each appearance and restores its resting pose on close. The
 * resting position is recorded once, and the slides and the reset all return to it, so it has to
 * be read before anything moves the panel.
 */
#include "ui/widget/ui_pop_up_ani.h"

#include "engine/scene/game_object.h"
#include "engine/tween/tweens.h"

namespace ui {

void UIPopUpAni::Remember() {
    // Only the first call records: a later one could catch the panel mid-slide and take that as
    // its centre.
    if (_remembered) return;
    _remembered = true;
    _cachedCenter = GetTransform()->LocalPosition();
}

void UIPopUpAni::Awake() { Remember(); }

void UIPopUpAni::OnAppear() {
    Remember();
    engine::GameObject* go = GetGameObject();
    engine::Transform* tf = GetTransform();
    // A tween still running would overwrite the start pose set below.
    engine::Tweens::Kill(go);
    engine::TweenHandle tween;
    switch (PopAniType) {
        case AniType::ScaleFromCenter:
            tf->SetLocalScale({InitScale.x, InitScale.y, 1});
            tween = engine::Tweens::Scale(go, 1.0f, Duration);
            break;
        case AniType::VerticalToCenter:
            tf->SetLocalPosition({_cachedCenter.x, OffSetY, _cachedCenter.z});
            tween = engine::Tweens::LocalMove(go, _cachedCenter, Duration);
            break;
        case AniType::HorizontalToCenter:
            tf->SetLocalPosition({OffSetX, _cachedCenter.y, _cachedCenter.z});
            tween = engine::Tweens::LocalMove(go, _cachedCenter, Duration);
            break;
    }
    tween.SetEase(ShowEaseType).SetDelay(Delay).SetUnscaled();
}

void UIPopUpAni::OnHide() { engine::Tweens::Kill(GetGameObject()); }

void UIPopUpAni::OnClose() {
    engine::Tweens::Kill(GetGameObject());
    // Covers a close before Awake, when the reset below would otherwise use a position that was
    // never recorded.
    Remember();
    GetTransform()->SetLocalScale({1, 1, 1});
    GetTransform()->SetLocalPosition(_cachedCenter);
}

}  // namespace ui
