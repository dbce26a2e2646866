/*
 * Turns pointer events into press, hold, click and drag callbacks, and repeats press, release,
 * drag and hover along the DragNext chain; clicks and drops stay with this listener. A press sets
 * the state, Update promotes it to a hold, and a hold or a long move withdraws the click. Release
 * and drag end only request a reset, which LateUpdate performs, so a click arriving after the
 * release in the same frame still sees _canClick.
 */
#include "ui/widget/ui_event_listener.h"

#include "engine/core/clock.h"
#include "engine/input/event_system.h"
#include "engine/input/scroll_rect.h"
#include "engine/scene/game_object.h"
#include "ui/list/ui_list_view.h"
#include "ui/widget/ui_button.h"
#include "ui/widget/ui_curve_tween.h"
#include "ui/wnd/ui_wnd.h"

namespace ui {

namespace {
// Longest DragNext chain followed; a longer one is a loop.
constexpr int kMaxChain = 8;
}  // namespace

template <class Fn>
void UIEventListener::ForNext(Fn&& fn) {
    UIEventListener* next = DragNext.Get();
    // Reaching this listener again ends the walk. A loop that bypasses it, such as this, B, C, B,
    // is cut by the count after eight calls, four each for B and C.
    for (int i = 0; next && next != this && i < kMaxChain; ++i) {
        fn(*next);
        next = next->DragNext.Get();
    }
}

bool UIEventListener::IsPointerOnUI() {
    engine::EventSystem* events = engine::EventSystem::Current();
    return events && events->PointerPressed() && events->IsPointerOverGameObject();
}

bool UIEventListener::ClearInputStatus() {
    const bool wasDown = _isDown;
    // Update stops handling the hold at once, but IsDown still reads true until LateUpdate.
    _needClearInputStatus = true;
    return wasDown;
}

engine::Component* UIEventListener::ListScrollArea() const {
    UIListView* list = BelongedListView.Get();
    return list ? list->GetScrollRect() : nullptr;
}

void UIEventListener::Down(engine::PointerEventData& e) {
    _isDown = true;
    _isHold = false;
    _canClick = true;
    _downTimestamp = engine::Time::RealtimeSinceStartup();
    _downPosition = e.Position;
    // A copy, because hold callbacks run later from Update; they receive the data of the press,
    // not the pointer's current position.
    _holdPointerEventData = e;
    // A new press in the same frame as a release cancels the pending reset, which would otherwise
    // wipe this press in LateUpdate.
    _needClearInputStatus = false;
    if (onDown) onDown(e);
}

void UIEventListener::OnPointerDown(engine::PointerEventData& e) {
    Down(e);
    ForNext([&e](UIEventListener& n) { n.Down(e); });
}

void UIEventListener::Update() {
    if (_needClearInputStatus || !_isDown) return;
    // Pressed at 10.00 s, a frame at 10.36 s starts the hold. onHoldStart and the first onHold
    // come in that same Update, then onHold repeats each frame until the reset is requested.
    if (!_isHold && engine::Time::RealtimeSinceStartup() - _downTimestamp >= _holdTimeValue) {
        _isHold = true;
        _canClick = false;
        if (onHoldStart) onHoldStart(_holdPointerEventData);
    }
    if (_isHold && onHold) onHold(_holdPointerEventData);
}

void UIEventListener::LateUpdate() {
    if (!_needClearInputStatus) return;
    _needClearInputStatus = false;
    _isDown = false;
    _isHold = false;
    _canClick = false;
    _downTimestamp = 0;
    _downPosition = {};
    _holdPointerEventData = {};
}

void UIEventListener::OnPointerUp(engine::PointerEventData& e) {
    auto up = [&e](UIEventListener& l) {
        // The hold end is reported before the release, and each listener in the chain goes by its
        // own _isHold.
        if (l._isHold && l.onHoldEnd) l.onHoldEnd(l._holdPointerEventData);
        if (l.onUp) l.onUp(e);
        l._needClearInputStatus = true;
    };
    up(*this);
    ForNext(up);
}

void UIEventListener::OnPointerClick(engine::PointerEventData&) {
    if (_canClick) {
        // Selecting an element or running onClick may destroy this listener, so self is checked
        // after each before members are touched again.
        engine::Ref<UIEventListener> self(this);
        if (UIListView* list = BelongedListView.Get();
            list && IndexInListView >= 0 && IndexInListView < list->GetElementAmount())
            list->SelectElement(IndexInListView, true);
        if (self && onClick) onClick();
        if (!self) return;
        if (!OnClickedAudio.empty() && UIButton::PlayAudioHandler) UIButton::PlayAudioHandler(OnClickedAudio);
        if (ApplyClickTween) {
            auto* tween = GetComponent<UICurveTween>();
            // The tween is added on the first click that needs it and reused afterwards.
            if (tween == nullptr) tween = GetGameObject()->AddComponent<UICurveTween>();
            tween->Play();
        }
    }
    _needClearInputStatus = true;
}

void UIEventListener::CheckClickArea(const engine::PointerEventData& e) {
    if (!_canClick) return;
    const engine::Vector2 moved = e.Position - _downPosition;
    if (UIWnd* form = BelongedForm.Get()) {
        // This limit is in canvas units and applies only inside a window; the one below is in
        // squared screen pixels and applies everywhere. Passing either withdraws the click.
        if (form->ChangeScreenValueToForm(moved.Magnitude()) > _clickAreaValue) _canClick = false;
    }
    // A move of (30, 15) gives 1125 and keeps the click, (30, 20) gives 1300 and loses it. Moving
    // back does not restore it, since only a new press sets _canClick.
    if (moved.SqrMagnitude() > kClickSqrScreenDistance) _canClick = false;
}

void UIEventListener::OnInitializePotentialDrag(engine::PointerEventData& e) {
    if (auto* scroll = dynamic_cast<engine::ScrollRect*>(ListScrollArea()))
        scroll->OnInitializePotentialDrag(e);
}

void UIEventListener::DragStep(engine::PointerEventData& e, UIListenerEvent UIEventListener::*raise,
                               void (engine::ScrollRect::*forward)(engine::PointerEventData&), bool ends) {
    auto step = [&](UIEventListener& l) {
        // Tested first, so the drag handler already sees the updated CanClick.
        l.CheckClickArea(e);
        if (const UIListenerEvent& handler = l.*raise) handler(e);
        if (auto* scroll = dynamic_cast<engine::ScrollRect*>(l.ListScrollArea())) (scroll->*forward)(e);
        if (ends) l._needClearInputStatus = true;
    };
    step(*this);
    ForNext(step);
}

void UIEventListener::OnBeginDrag(engine::PointerEventData& e) {
    DragStep(e, &UIEventListener::onDragStart, &engine::ScrollRect::OnBeginDrag, false);
}

void UIEventListener::OnDrag(engine::PointerEventData& e) {
    DragStep(e, &UIEventListener::onDrag, &engine::ScrollRect::OnDrag, false);
}

void UIEventListener::OnEndDrag(engine::PointerEventData& e) {
    DragStep(e, &UIEventListener::onDragEnd, &engine::ScrollRect::OnEndDrag, true);
}

void UIEventListener::OnDrop(engine::PointerEventData& e) {
    if (onDrop) onDrop(e);
}

void UIEventListener::OnPointerEnter(engine::PointerEventData& e) {
    if (onPointerEnter) onPointerEnter(e);
    ForNext([&e](UIEventListener& n) {
        if (n.onPointerEnter) n.onPointerEnter(e);
    });
}

void UIEventListener::OnPointerExit(engine::PointerEventData& e) {
    if (onPointerExit) onPointerExit(e);
    ForNext([&e](UIEventListener& n) {
        if (n.onPointerExit) n.onPointerExit(e);
    });
}

}  // namespace ui
