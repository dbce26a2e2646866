#pragma once
// A value between MinValue and MaxValue shown by a fill rect (and optionally a handle) that
// stretch with it; pressing or dragging on it sets the value when Interactable. The hit-point
// bar, countdowns and progress bars are sliders driven by code or tweens.

#include <functional>

#include "engine/input/event_handlers.h"
#include "engine/scene/component.h"

namespace engine {

class RectTransform;

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Component,
               public IPointerDownHandler,
               public IDragHandler,
               public IInitializePotentialDragHandler {
public:
    Ref<RectTransform> FillRect;
    Ref<RectTransform> HandleRect;
    SliderDirection Direction = SliderDirection::LeftToRight;
    float MinValue = 0.0f;
    float MaxValue = 1.0f;
    bool WholeNumbers = false;
    bool Interactable = true;
    std::function<void(float)> OnValueChanged;

    float Value() const { return _value; }
    void SetValue(float v);
    // Without telling OnValueChanged.
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float n);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnEnable() override;

    void UpdateVisuals();

private:
    float Clamp(float v) const;
    void SetFromPointer(const PointerEventData& e);
    float _value = 0.0f;
};

}  // namespace engine
