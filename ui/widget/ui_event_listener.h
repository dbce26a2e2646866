#pragma once
// A general pointer listener: down, up, click, hold (after 0.35 s of real time), drag and
// drop. A click is cancelled once the finger has moved more than 40 canvas units; drags are
// passed on to the scroll area of the list the listener's item belongs to, so a list still
// scrolls under items that listen. List items select their element through it.

#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/input/event_handlers.h"
#include "engine/scene/object.h"
#include "ui/wnd/ui_component.h"

namespace engine {
class ScrollRect;
}

namespace ui {

using UIListenerEvent = std::function<void(const engine::PointerEventData&)>;

class UIEventListener : public UIComponent,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IPointerClickHandler,
                        public engine::IPointerEnterHandler,
                        public engine::IPointerExitHandler,
                        public engine::IInitializePotentialDragHandler,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler,
                        public engine::IDropHandler {
public:
    static constexpr float _holdTimeValue = 0.35f;
    static constexpr float _clickAreaValue = 40.0f;
    static constexpr float kClickSqrScreenDistance = 1200.0f;

    engine::Ref<UIEventListener> DragNext;
    std::string OnDownAudio;  // kept for the assets; not played
    std::string OnClickedAudio;
    bool ApplyClickTween = false;

    UIListenerEvent onDown, onUp, onHoldStart, onHold, onHoldEnd, onDragStart, onDrag, onDragEnd, onDrop,
        onPointerEnter, onPointerExit;
    std::function<void()> onClick;

    // A first touch has just begun over an interface element.
    static bool IsPointerOnUI();
    // Whether it was down; the press is forgotten after this frame.
    bool ClearInputStatus();
    engine::Vector2 GetPointerDownPosition() const { return _downPosition; }
    bool IsDown() const { return _isDown; }
    bool IsHold() const { return _isHold; }
    bool CanClick() const { return _canClick; }

    void Update() override;
    void LateUpdate() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnPointerEnter(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    void OnInitializePotentialDrag(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void OnDrop(engine::PointerEventData& e) override;

private:
    // Calls fn on this listener's DragNext chain (not on this one); a chain that loops stops.
    template <class Fn>
    void ForNext(Fn&& fn);
    void Down(engine::PointerEventData& e);
    void CheckClickArea(const engine::PointerEventData& e);
    // One drag notification for this listener and its chain: the click-area test, the event,
    // then the list's scroll area; the end of a drag also ends the press.
    void DragStep(engine::PointerEventData& e, UIListenerEvent UIEventListener::*raise,
                  void (engine::ScrollRect::*forward)(engine::PointerEventData&), bool ends);
    engine::Component* ListScrollArea() const;

    bool _isDown = false;
    bool _isHold = false;
    bool _canClick = false;
    double _downTimestamp = 0;
    engine::Vector2 _downPosition;
    engine::PointerEventData _holdPointerEventData;
    bool _needClearInputStatus = false;
};

}  // namespace ui
