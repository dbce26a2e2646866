/*
 * Turns a number or a pointer position into a limited value and shows it by moving the anchors of
 * the fill and handle rects. Pointer input becomes a fraction of the track in SetFromPointer and
 * goes through SetNormalizedValue to SetValue, so it gets the same clamping, redraw and
 * notification as a call from code. Writing MinValue, MaxValue or Direction directly redraws
 * nothing until UpdateVisuals runs again.
 */
#include "engine/input/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/scene/game_object.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/transform.h"

namespace engine {

float Slider::Clamp(float v) const {
    // The limits may be given in either order, so they are sorted before clamping. NaN becomes the
    // lower one: stored as is, it would differ from itself and count as a change on each set.
    float lo = std::min(MinValue, MaxValue), hi = std::max(MinValue, MaxValue);
    if (std::isnan(v)) v = lo;
    v = math::Clamp(v, lo, hi);
    return WholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    float c = Clamp(v);
    bool changed = c != _value;
    _value = c;
    // Value and visuals are both current before the callback runs, so a listener can read Value().
    // Setting an equal value redraws but does not notify.
    UpdateVisuals();
    if (changed && OnValueChanged) OnValueChanged(_value);
}

void Slider::SetValueWithoutNotify(float v) {
    _value = Clamp(v);
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    // Equal limits would divide by zero. Swapped limits work: from 10 to 0, a value of 7.5 gives
    // -2.5 / -10 = 0.25.
    if (std::fabs(MaxValue - MinValue) < 1e-9f) return 0.0f;
    return math::Clamp01((_value - MinValue) / (MaxValue - MinValue));
}

void Slider::SetNormalizedValue(float n) { SetValue(MinValue + (MaxValue - MinValue) * math::Clamp01(n)); }

void Slider::OnEnable() { UpdateVisuals(); }

void Slider::UpdateVisuals() {
    float n = NormalizedValue();
    bool reverse = Direction == SliderDirection::RightToLeft || Direction == SliderDirection::TopToBottom;
    bool horizontal = Direction == SliderDirection::LeftToRight || Direction == SliderDirection::RightToLeft;
    if (RectTransform* fill = FillRect.Get()) {
        Vector2 mn{0, 0}, mx{1, 1};
        if (horizontal) {
            // With n = 0.25 the fill spans 0 to 0.25 of its parent, or 0.75 to 1 when reversed.
            if (reverse)
                mn.x = 1 - n;
            else
                mx.x = n;
        } else {
            if (reverse)
                mn.y = 1 - n;
            else
                mx.y = n;
        }
        if (fill->AnchorMin() != mn || fill->AnchorMax() != mx) fill->SetAnchors(mn, mx);
    }
    if (RectTransform* handle = HandleRect.Get()) {
        float p = reverse ? 1 - n : n;
        // Both anchors meet at p along the slider's axis, so the handle moves without stretching;
        // across it they span the parent.
        Vector2 mn{0, 0}, mx{1, 1};
        if (horizontal)
            mn.x = mx.x = p;
        else
            mn.y = mx.y = p;
        if (handle->AnchorMin() != mn || handle->AnchorMax() != mx) handle->SetAnchors(mn, mx);
    }
}

void Slider::SetFromPointer(const PointerEventData& e) {
    // The track is the fill's parent when there is one, else the slider itself.
    RectTransform* track = nullptr;
    if (RectTransform* fill = FillRect.Get(); fill && fill->GetGameObject()->Parent())
        track = fill->GetGameObject()->Parent()->GetComponent<RectTransform>();
    if (!track) track = GetComponent<RectTransform>();
    if (!track) return;
    Vector3 world;
    if (Canvas* canvas = GetComponentInParent<Canvas>())
        world = canvas->Mapping(0).ToWorld(e.Position, GetTransform()->Position().z);
    else if (Camera* cam = Camera::Main())
        world = cam->ScreenToWorldPoint({e.Position.x, e.Position.y, 0});
    else
        return;
    Vector3 local = track->GetTransform()->InverseTransformPoint(world);
    Rect r = track->GetRect();
    bool horizontal = Direction == SliderDirection::LeftToRight || Direction == SliderDirection::RightToLeft;
    float size = horizontal ? r.width : r.height;
    if (size <= 0) return;
    // r.x and r.y are the rect's near edges in local space, so a pivot in the middle works: with
    // r.x = -50, width 200 and local.x = 0, t is 0.25.
    float t = horizontal ? (local.x - r.x) / r.width : (local.y - r.y) / r.height;
    bool reverse = Direction == SliderDirection::RightToLeft || Direction == SliderDirection::TopToBottom;
    SetNormalizedValue(reverse ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (Interactable) SetFromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (Interactable) SetFromPointer(e);
}

// Without the threshold even a tiny movement drags the value.
void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.UseDragThreshold = false; }

}  // namespace engine
