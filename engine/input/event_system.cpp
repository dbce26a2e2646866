#include "engine/input/event_system.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/input/event_handlers.h"
#include "engine/input/input_field.h"
#include "engine/input/physics_2d_raycaster.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic_raycaster.h"

namespace engine {

namespace {
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> r;
    return r;
}
constexpr float kDoubleClickTime = 0.3f;
}  // namespace

// The system enabled last wins; when it is disabled, the one enabled before it takes over again.
EventSystem* EventSystem::Current() { return Systems().empty() ? nullptr : Systems().back(); }

void EventSystem::OnEnable() { Systems().push_back(this); }

void EventSystem::OnDisable() {
    auto& r = Systems();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    // Input stops where it is: nothing more is sent (this also runs while a scene is torn
    // down), and a later press starts afresh.
    _queue.clear();
    _pressed = false;
    _pointer = PointerEventData{};
    _selected.Reset();
}

void EventSystem::PushPointer(PointerAction action, Vector2 screen, int pointerId) {
    // One pointer: a second finger is ignored until the first lifts.
    if (pointerId != 0 && pointerId != _pointer.PointerId && _pressed) return;
    Queued q;
    q.Kind = QueuedKind::Pointer;
    q.Action = action;
    q.Position = screen;
    _queue.push_back(q);
}

void EventSystem::PushScroll(Vector2 screen, Vector2 delta) {
    Queued q;
    q.Kind = QueuedKind::Scroll;
    q.Position = screen;
    q.Scroll = delta;
    _queue.push_back(q);
}

void EventSystem::PushText(const std::string& utf8) {
    Queued q;
    q.Kind = QueuedKind::Text;
    q.Text = utf8;
    _queue.push_back(q);
}

void EventSystem::PushKey(int keyCode) {
    Queued q;
    q.Kind = QueuedKind::Key;
    q.Key = keyCode;
    _queue.push_back(q);
}

void EventSystem::Update() { ProcessQueued(); }

void EventSystem::ProcessQueued() {
    while (!_queue.empty()) {
        Queued q = std::move(_queue.front());
        _queue.pop_front();
        if (q.Kind == QueuedKind::Pointer) {
            HandlePointer(q.Action, q.Position);
            continue;
        }
        if (q.Kind == QueuedKind::Scroll) {
            HandleScroll(q.Position, q.Scroll);
            continue;
        }
        InputField* field = _selected ? _selected->GetComponent<InputField>() : nullptr;
        if (!field || !field->IsFocused()) continue;
        if (q.Kind == QueuedKind::Text)
            field->AppendText(q.Text);
        else
            field->ProcessKey(q.Key);
    }
}

void EventSystem::SetSelectedGameObject(GameObject* obj) {
    if (_selected.Get() == obj) return;
    Deselect();
    _selected = obj;
}

void EventSystem::Deselect() {
    if (GameObject* old = _selected.Get()) {
        if (InputField* f = old->GetComponent<InputField>()) f->DeactivateInputField();
    }
    _selected.Reset();
}

// Answers from the last handled pointer event, without a new raycast; scene hits count as well as
// UI ones.
bool EventSystem::IsPointerOverGameObject() const { return _pointer.PointerCurrentRaycast.IsValid(); }

// Appends to out with UI hits before all physics hits, so UI blocks the scene behind it.
void EventSystem::RaycastAll(Vector2 screen, std::vector<RaycastResult>& out) {
    std::vector<GraphicHit> ui;
    for (GraphicRaycaster* r : GraphicRaycaster::All())
        if (r->IsActiveAndEnabled()) r->Raycast(screen, ui);
    std::stable_sort(ui.begin(), ui.end(), [](const GraphicHit& a, const GraphicHit& b) {
        if (a.Overlay != b.Overlay) return a.Overlay;  // overlays lie over every camera
        if (!a.Overlay && a.CameraDepth != b.CameraDepth) return a.CameraDepth > b.CameraDepth;
        if (a.SortingOrder != b.SortingOrder) return a.SortingOrder > b.SortingOrder;
        if (a.SortCanvas != b.SortCanvas) return a.SortCanvas->Serial() > b.SortCanvas->Serial();
        return a.Depth > b.Depth;
    });
    for (const GraphicHit& h : ui) {
        RaycastResult r;
        r.Object = h.Object;
        r.WorldPosition = h.WorldPosition;
        r.ScreenPosition = screen;
        r.EventCamera = h.Overlay ? nullptr : h.SortCanvas->EventCamera();
        out.push_back(r);
    }
    // A copy is sorted, so the list behind All() keeps its order. A raycaster without a camera
    // counts as depth 0.
    std::vector<Physics2DRaycaster*> physics(Physics2DRaycaster::All().begin(),
                                             Physics2DRaycaster::All().end());
    std::stable_sort(physics.begin(), physics.end(), [](Physics2DRaycaster* a, Physics2DRaycaster* b) {
        Camera* ca = a->GetComponent<Camera>();
        Camera* cb = b->GetComponent<Camera>();
        return (ca ? ca->Depth : 0) > (cb ? cb->Depth : 0);
    });
    for (Physics2DRaycaster* p : physics)
        if (p->IsActiveAndEnabled()) p->Raycast(screen, out);
}

void EventSystem::HandlePointer(PointerAction action, Vector2 screen) {
    PointerEventData& e = _pointer;
    // Needs the previous position, so it comes before the line that overwrites it.
    e.Delta = screen - e.Position;
    e.Position = screen;
    e.Used = false;
    _hits.clear();
    RaycastAll(screen, _hits);
    e.PointerCurrentRaycast = _hits.empty() ? RaycastResult{} : _hits.front();
    Ref<GameObject> over = e.PointerCurrentRaycast.Object;

    if (action == PointerAction::Down) {
        if (_pressed) HandleRelease(over);  // a lost release: finish the old press first
        HandleEnterExit(over);
        HandlePress(over);
    } else if (action == PointerAction::Up) {
        if (_pressed) HandleRelease(over);
        HandleEnterExit(over);
    } else {
        HandleEnterExit(over);
        if (_pressed) HandleDrag();
    }
}

void EventSystem::HandleScroll(Vector2 screen, Vector2 delta) {
    // A copy: the wheel neither moves nor presses the pointer.
    PointerEventData e = _pointer;
    e.Position = screen;
    e.ScrollDelta = delta;
    e.Used = false;
    _hits.clear();
    RaycastAll(screen, _hits);
    if (_hits.empty()) return;
    e.PointerCurrentRaycast = _hits.front();
    events::ExecuteHierarchy(e.PointerCurrentRaycast.Object.Get(), &IScrollHandler::OnScroll, e);
}

void EventSystem::HandlePress(const Ref<GameObject>& over) {
    PointerEventData& e = _pointer;
    _pressed = true;
    e.EligibleForClick = true;
    e.Delta = {};
    e.Dragging = false;
    // Set anew on each press before the press handlers run; a down or potential-drag handler can
    // clear it to start dragging on the first move.
    e.UseDragThreshold = true;
    e.PressPosition = e.Position;
    e.PointerPressRaycast = e.PointerCurrentRaycast;

    // Pressing elsewhere ends text entry.
    if (GameObject* sel = _selected.Get()) {
        GameObject* o = over.Get();
        // Runs before the down handlers, so an object that one of them selects stays selected.
        // Children of the selected object count as part of it.
        if (o != sel && (!o || !o->IsChildOf(sel))) Deselect();
    }

    Ref<GameObject> press = events::ExecuteHierarchy(over.Get(), &IPointerDownHandler::OnPointerDown, e);
    // With no down handler, the click handler becomes the press target, so it can still get its
    // click.
    if (!press) press = events::GetEventHandler<IPointerClickHandler>(over.Get());

    float now = static_cast<float>(Time::RealtimeSinceStartup());
    // LastPress comes from the previous release and ClickTime from the previous press. Presses on
    // one object at 1.0 s and 1.2 s give a count of 2; at 1.0 s and 1.5 s the count is 1.
    if (press && press.Get() == e.LastPress.Get() && now - e.ClickTime < kDoubleClickTime)
        ++e.ClickCount;
    else
        e.ClickCount = 1;
    e.ClickTime = now;

    e.PointerPress = press;
    e.RawPointerPress = over;
    e.PointerDrag = events::GetEventHandler<IDragHandler>(over.Get());
    if (GameObject* d = e.PointerDrag.Get())
        events::Execute(d, &IInitializePotentialDragHandler::OnInitializePotentialDrag, e);
}

void EventSystem::HandleRelease(const Ref<GameObject>& over) {
    PointerEventData& e = _pointer;
    _pressed = false;
    if (GameObject* p = e.PointerPress.Get()) events::Execute(p, &IPointerUpHandler::OnPointerUp, e);

    GameObject* clickHandler = events::GetEventHandler<IPointerClickHandler>(over.Get());
    // Fetched again, since the up handler may have destroyed it.
    GameObject* press = e.PointerPress.Get();
    // A click needs the handler under the release point to be the object that took the press. A
    // drop is sent only when no click is, and before the end of the drag.
    if (press && press == clickHandler && e.EligibleForClick) {
        events::Execute(press, &IPointerClickHandler::OnPointerClick, e);
    } else if (e.PointerDrag && e.Dragging) {
        events::ExecuteHierarchy(over.Get(), &IDropHandler::OnDrop, e);
    }
    if (GameObject* d = e.PointerDrag.Get(); d && e.Dragging)
        events::Execute(d, &IEndDragHandler::OnEndDrag, e);

    e.EligibleForClick = false;
    // HandlePress compares against this to count clicks. It is null when a drag took over the
    // press, so the next press counts as 1.
    e.LastPress = e.PointerPress;
    e.PointerPress.Reset();
    e.RawPointerPress.Reset();
    e.PointerDrag.Reset();
    e.Dragging = false;
}

void EventSystem::HandleDrag() {
    PointerEventData& e = _pointer;
    GameObject* drag = e.PointerDrag.Get();
    if (!drag) return;
    if (!e.Dragging) {
        float threshold = static_cast<float>(PixelDragThreshold);
        // Squared lengths spare a root: with a threshold of 10, a move of (6, 7) gives 85 < 100
        // and waits, while (6, 8) gives 100 and starts the drag.
        if (e.UseDragThreshold && (e.Position - e.PressPosition).SqrMagnitude() < threshold * threshold)
            return;
        events::Execute(drag, &IBeginDragHandler::OnBeginDrag, e);
        // Set after the call, so OnBeginDrag still sees Dragging as false. The same event then
        // goes on to send the first OnDrag.
        e.Dragging = true;
        if (!e.PointerDrag) return;
    }
    // Once a drag starts on another object than the press, the press is over (no click).
    if (GameObject* press = e.PointerPress.Get(); press && press != e.PointerDrag.Get()) {
        events::Execute(press, &IPointerUpHandler::OnPointerUp, e);
        e.EligibleForClick = false;
        e.PointerPress.Reset();
        e.RawPointerPress.Reset();
    }
    if (GameObject* d = e.PointerDrag.Get()) events::Execute(d, &IDragHandler::OnDrag, e);
}

void EventSystem::HandleEnterExit(const Ref<GameObject>& overRef) {
    PointerEventData& e = _pointer;
    GameObject* old = e.PointerEnter.Get();
    GameObject* over = overRef.Get();
    if (old == over) return;
    // Exit from every object of the old chain that is not also above the new one; enter the
    // new chain's objects up to the common ancestor.
    GameObject* common = nullptr;
    // Finds the nearest shared ancestor. Moving from C in A/B/C to D in A/D gives A: C and B get
    // an exit, D an enter, A nothing.
    for (GameObject* a = old; a && !common; a = a->Parent())
        for (GameObject* b = over; b; b = b->Parent())
            if (a == b) {
                common = a;
                break;
            }
    Ref<GameObject> commonRef(common);
    // Collected before any call, because a handler can change the parent chain being walked.
    std::vector<Ref<GameObject>> exits;
    for (GameObject* a = old; a && a != common; a = a->Parent()) exits.emplace_back(a);
    for (auto& r : exits)
        if (GameObject* o = r.Get()) events::Execute(o, &IPointerExitHandler::OnPointerExit, e);
    // An exit handler may have destroyed the new object or its ancestors.
    over = overRef.Get();
    // Updated between the two rounds, so exit handlers still see the old object and enter handlers
    // the new one.
    e.PointerEnter = over;
    common = commonRef.Get();
    std::vector<Ref<GameObject>> enters;
    for (GameObject* b = over; b && b != common; b = b->Parent()) enters.emplace_back(b);
    for (auto& r : enters)
        if (GameObject* o = r.Get()) events::Execute(o, &IPointerEnterHandler::OnPointerEnter, e);
}

}  // namespace engine
