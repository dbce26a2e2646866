#include "ui/widget/ui_touch_scale.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tweens.h"
#include "ui/widget/ui_button.h"

namespace ui {

namespace {
// Parts of the press animation, as fractions of its length.
constexpr float kSquashPart = 1.0f / 4.0f;
constexpr float kSettlePart = 1.0f / 3.0f;
constexpr float kGrowPart = 0.5f;
}  // namespace

engine::GameObject* UITouchScale::Target() const {
    engine::GameObject* go = target.Get();
    return go != nullptr ? go : GetGameObject();
}

void UITouchScale::Start() {
    if (!target) target = GetGameObject();
    m_btn = Target()->GetComponent<UIButton>();
}

bool UITouchScale::IsUsable() const {
    if (!Enabled()) return false;
    const UIButton* btn = m_btn.Get();
    // Our buttons know no "interactable" of their own: a button is usable while it is on.
    return btn == nullptr || btn->IsActiveAndEnabled();
}

void UITouchScale::OnPointerDown(engine::PointerEventData&) {
    if (!IsUsable()) return;
    if (animable) PlayAnimation(kPressDuration);
    auto handlers = onTouchDown;
    for (auto& h : handlers) {
        if (h) h();
    }
}

void UITouchScale::OnPointerClick(engine::PointerEventData&) {
    if (!IsUsable()) return;
    auto handlers = onTouchClick;
    for (auto& h : handlers) {
        if (h) h();
    }
}

void UITouchScale::PlayAnimation(float duration) {
    engine::GameObject* go = Target();
    _anim.Kill();
    const float x = baseScale.x, y = baseScale.y, c = changeScale;
    _anim = engine::Tweens::Sequence();
    if (canntRecovery) {
        go->GetTransform()->SetLocalScale(baseScale);
        _anim.Append(engine::Tweens::Scale(go, baseScale * (1 + c), duration * kGrowPart)
                         .SetEase(engine::Ease::InOutBounce));
    } else {
        // Squash along one axis while the other stretches, then the other way, then rest; with
        // one axis mirrored both axes shrink and then grow instead.
        const bool mirrored = x * y <= 0;
        const engine::Vector3 first =
            mirrored ? engine::Vector3{x - c, y - c, 1} : engine::Vector3{x + c, y - c, 1};
        const engine::Vector3 second =
            mirrored ? engine::Vector3{x + c, y + c, 1} : engine::Vector3{x - c, y + c, 1};
        _anim.Append(engine::Tweens::Scale(go, first, duration * kSquashPart));
        _anim.Append(engine::Tweens::Scale(go, second, duration * kSquashPart));
        _anim.Append(engine::Tweens::Scale(go, {x, y, 1}, duration * kSettlePart));
    }
    _anim.SetUnscaled();
    _anim.OnComplete([this] {
        if (animComplete) animComplete();
    });
}

void UITouchScale::Snap() {
    if (!_anim.IsActive()) return;
    _anim.Kill();
    Target()->GetTransform()->SetLocalScale(baseScale);
}

}  // namespace ui
