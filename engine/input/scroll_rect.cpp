#include "engine/input/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/scene/game_object.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/transform.h"

namespace engine {

namespace {

// Turns an overshoot into a smaller visible stretch that approaches viewSize but does not reach
// it. With an overshoot of 100 in a view of 200, 100 * 0.55 / 200 = 0.275, and (1 - 1 / 1.275) *
// 200 is about 43.
float RubberDelta(float overStretching, float viewSize) {
    return (1 - (1 / ((std::fabs(overStretching) * 0.55f / viewSize) + 1))) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// SmoothDamp towards a target, as a critically damped spring.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // A step that reaches or passes the target lands on it with zero velocity, so the spring does
    // not swing past. The division needs dt above zero, which LateUpdate ensures.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = (out - target) / dt;
    }
    return out;
}

}  // namespace

RectTransform* ScrollRect::ViewRect() {
    if (RectTransform* v = Viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

void ScrollRect::ContentBounds(Rect& content, Rect& view) {
    RectTransform* v = ViewRect();
    RectTransform* c = Content.Get();
    view = v ? v->GetRect() : Rect{};
    content = {};
    if (!c || !v) return;
    // Content corners in the viewport's space.
    Vector3 corners[4];
    // Taking the extremes of all four corners gives an upright box even when the content is scaled
    // or rotated against the viewport.
    c->GetWorldCorners(corners);
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (auto& w : corners) {
        Vector3 l = v->GetTransform()->InverseTransformPoint(w);
        minX = std::min(minX, l.x);
        minY = std::min(minY, l.y);
        maxX = std::max(maxX, l.x);
        maxY = std::max(maxY, l.y);
    }
    content = {minX, minY, maxX - minX, maxY - minY};
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) {
    Rect content, view;
    ContentBounds(content, view);
    Vector2 offset;
    if (Movement == MovementType::Unrestricted) return offset;
    float cminX = content.x + delta.x, cmaxX = content.XMax() + delta.x;
    float cminY = content.y + delta.y, cmaxY = content.YMax() + delta.y;
    if (Horizontal) {
        if (content.width <= view.width)
            offset.x = view.x - cminX;  // short content stays at the left
        else if (cminX > view.x)
            offset.x = view.x - cminX;
        else if (cmaxX < view.XMax())
            offset.x = view.XMax() - cmaxX;
    }
    if (Vertical) {
        if (content.height <= view.height)
            offset.y = view.YMax() - cmaxY;  // short content stays at the top
        else if (cmaxY < view.YMax())
            offset.y = view.YMax() - cmaxY;
        else if (cminY > view.y)
            offset.y = view.y - cminY;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = Content.Get();
    if (!c) return;
    Vector2 cur = c->AnchoredPosition();
    if (!Horizontal) p.x = cur.x;
    if (!Vertical) p.y = cur.y;
    // OnValueChanged fires only when the position really differs after the disabled axes are
    // restored.
    if (p != cur) {
        c->SetAnchoredPosition(p);
        if (OnValueChanged) OnValueChanged(NormalizedPosition());
    }
}

bool ScrollRect::PointerToLocal(const PointerEventData& e, Vector2& local) {
    RectTransform* v = ViewRect();
    if (!v) return false;
    Vector3 world;
    // Under a canvas the pointer is mapped at the viewport's own depth; without one the main
    // camera is used, and with neither the conversion fails and the drag call does nothing.
    if (Canvas* canvas = GetComponentInParent<Canvas>())
        world = canvas->Mapping(0).ToWorld(e.Position, v->GetTransform()->Position().z);
    else if (Camera* cam = Camera::Main())
        world = cam->ScreenToWorldPoint({e.Position.x, e.Position.y, 0});
    else
        return false;
    Vector3 l = v->GetTransform()->InverseTransformPoint(world);
    local = {l.x, l.y};
    return true;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    (void)e;
    _velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!IsActiveAndEnabled() || !Content) return;
    if (!PointerToLocal(e, _pointerStart)) return;
    _contentStart = Content->AnchoredPosition();
    _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!_dragging || !Content) return;
    Vector2 local;
    if (!PointerToLocal(e, local)) return;
    // Measured from the drag's start rather than added up per event, so limiting or stretching in
    // one event does not build up in the next.
    Vector2 pos = _contentStart + (local - _pointerStart);
    // CalculateOffset expects a move relative to where the content stands now, hence the
    // subtraction.
    Vector2 offset = CalculateOffset(pos - Content->AnchoredPosition());
    pos += offset;
    if (Movement == MovementType::Elastic) {
        Rect content, view;
        ContentBounds(content, view);
        // The offset has already put the content on its bound; this gives back part of the pull.
        // An offset of -100 in a view of 200 leaves it about 43 past the bound.
        if (offset.x != 0) pos.x -= RubberDelta(offset.x, view.width);
        if (offset.y != 0) pos.y -= RubberDelta(offset.y, view.height);
    }
    SetContentAnchoredPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    (void)e;
    _dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!IsActiveAndEnabled() || !Content || _dragging) return;
    Vector2 wheel = e.ScrollDelta;
    // An area that scrolls one way takes the wheel's other axis as well. Turning the wheel
    // towards the user shows what lies further on: below, or to the right.
    if (Vertical && !Horizontal) {
        if (std::fabs(wheel.x) > std::fabs(wheel.y)) wheel.y = -wheel.x;
        wheel.x = 0;
    } else if (Horizontal && !Vertical) {
        if (std::fabs(wheel.y) > std::fabs(wheel.x)) wheel.x = -wheel.y;
        wheel.y = 0;
    }
    Vector2 pos = Content->AnchoredPosition();
    pos.x -= wheel.x * ScrollSensitivity;
    pos.y -= wheel.y * ScrollSensitivity;
    if (Movement != MovementType::Unrestricted) pos += CalculateOffset(pos - Content->AnchoredPosition());
    _velocity = {};
    SetContentAnchoredPosition(pos);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = Content.Get();
    if (!c) return;
    float dt = Time::UnscaledDeltaTime();
    if (dt <= 0) return;
    Vector2 offset = CalculateOffset({});
    Vector2 pos = c->AnchoredPosition();
    if (!_dragging && (offset != Vector2{} || _velocity != Vector2{})) {
        for (int axis = 0; axis < 2; ++axis) {
            float& p = axis == 0 ? pos.x : pos.y;
            float& v = axis == 0 ? _velocity.x : _velocity.y;
            float o = axis == 0 ? offset.x : offset.y;
            // An axis outside its bounds springs back even with Inertia off; the glide applies
            // only to an axis that is not springing.
            if (Movement == MovementType::Elastic && o != 0) {
                p = SmoothDamp(p, p + o, v, Elasticity, dt);
                if (std::fabs(v) < 1) v = 0;
            } else if (Inertia) {
                // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a
                // speed of 1000 falls to 135 after one second.
                v *= std::pow(DecelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                p += v * dt;
            } else {
                v = 0;
            }
        }
        if (Movement == MovementType::Clamped) {
            // The move is applied first because CalculateOffset({}) measures the content where it
            // stands; the second call then sets the corrected position.
            SetContentAnchoredPosition(pos);
            pos += CalculateOffset({});
        }
        SetContentAnchoredPosition(pos);
    }
    if (_dragging && Inertia) {
        Vector2 now = c->AnchoredPosition();
        Vector2 newVelocity = (now - _prevPosition) / dt;
        // Blends towards the latest speed so one uneven frame does not decide the glide: a dt of
        // 0.02 gives it a weight of 0.2, and the weight is capped at 1.
        _velocity = Vector2::Lerp(_velocity, newVelocity, std::min(dt * 10, 1.0f));
    }
    // Stored on frames without a drag too, so the first sample of a new drag covers one step only.
    _prevPosition = c->AnchoredPosition();
}

Vector2 ScrollRect::NormalizedPosition() {
    Rect content, view;
    ContentBounds(content, view);
    Vector2 n;
    float hx = content.width - view.width, hy = content.height - view.height;
    // Scrolled distance over scrollable distance: content 300 wide starting at -50 in a view of
    // 100 starting at 0 gives 50 / 200 = 0.25. An axis whose content fits reports 0.
    n.x = hx > 0 ? math::Clamp01((view.x - content.x) / hx) : 0;
    n.y = hy > 0 ? math::Clamp01((view.y - content.y) / hy) : 0;
    return n;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    RectTransform* c = Content.Get();
    if (!c) return;
    Rect content, view;
    ContentBounds(content, view);
    Vector2 pos = c->AnchoredPosition();
    float hx = content.width - view.width, hy = content.height - view.height;
    // The inverse of NormalizedPosition: find where the content's edge should be, then shift by
    // the difference from where it is. An axis whose content fits is left alone.
    if (hx > 0) pos.x += (view.x - math::Clamp01(p.x) * hx) - content.x;
    if (hy > 0) pos.y += (view.y - math::Clamp01(p.y) * hy) - content.y;
    // Without this, leftover glide would carry the content away from the position just set.
    _velocity = {};
    SetContentAnchoredPosition(pos);
}

}  // namespace engine
