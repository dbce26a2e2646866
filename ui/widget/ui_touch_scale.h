#pragma once
// Touch feedback for anything pressable that is not a button: the object shrinks a little
// while the finger is down and springs back when it lifts.

#include "engine/core/math.h"
#include "engine/input/event_handlers.h"
#include "ui/wnd/ui_component.h"

namespace ui {

class UITouchScale : public UIComponent,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler {
public:
    float PressScale = 0.94f;
    float Duration = 0.08f;

    void Awake() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnHide() override { Snap(); }
    void OnClose() override { Snap(); }

private:
    void Snap();
    engine::Vector3 _restScale{1, 1, 1};
};

}  // namespace ui
