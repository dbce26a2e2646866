#pragma once
// A scroll area: dragging moves the content inside the viewport; on release it glides on with
// inertia and, when elastic, springs back inside its bounds. The mouse wheel moves it by
// ScrollSensitivity units a step, never past its bounds. NormalizedPosition is 0..1 per axis
// (0 = left / bottom).

#include <functional>

#include "engine/core/math.h"
#include "engine/input/event_handlers.h"
#include "engine/scene/component.h"

namespace engine {

class RectTransform;

enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    Ref<RectTransform> Content;
    Ref<RectTransform> Viewport;  // the own rect when empty
    bool Horizontal = true;
    bool Vertical = true;
    MovementType Movement = MovementType::Elastic;
    float Elasticity = 0.1f;
    bool Inertia = true;
    float DecelerationRate = 0.135f;
    // Content units per wheel step.
    float ScrollSensitivity = 60.0f;
    std::function<void(Vector2)> OnValueChanged;

    Vector2 Velocity() const { return _velocity; }
    void SetVelocity(Vector2 v) { _velocity = v; }
    void StopMovement() { _velocity = {}; }
    Vector2 NormalizedPosition();
    void SetNormalizedPosition(Vector2 p);
    bool IsDragging() const { return _dragging; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;

private:
    RectTransform* ViewRect();
    bool PointerToLocal(const PointerEventData& e, Vector2& local);
    // How far the content lies outside the viewport (zero when inside) for a content offset.
    Vector2 CalculateOffset(Vector2 delta);
    void SetContentAnchoredPosition(Vector2 p);
    void ContentBounds(Rect& content, Rect& view);

    bool _dragging = false;
    Vector2 _pointerStart;
    Vector2 _contentStart;
    Vector2 _velocity;
    Vector2 _prevPosition;
};

}  // namespace engine
