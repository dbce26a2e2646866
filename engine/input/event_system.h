#pragma once
// Turns the pointer (mouse or one touch) into events on objects: down, up, click, begin drag,
// drag, end drag, drop, enter and exit, and the mouse wheel into scroll events. Each event goes to the
// topmost receiver under the pointer whose canvas raycaster is enabled, interface elements first, then scene
// receivers (2D colliders seen by a camera with a Physics2DRaycaster). Pointer actions are queued by the
// backend and handled in this component's Update, on the main thread.

#include <deque>
#include <string>
#include <vector>

#include "engine/input/pointer_event_data.h"
#include "engine/scene/component.h"

namespace engine {

enum class PointerAction { Down = 0, Up = 1, Move = 2 };

class InputField;

class EventSystem : public Component {
public:
    int PixelDragThreshold = 10;

    // The enabled event system, or nullptr (input is off while there is none).
    static EventSystem* Current();

    // Queued input, handled at the next Update (or at once with ProcessQueued()).
    void PushPointer(PointerAction action, Vector2 screen, int pointerId = 0);
    // The wheel turned by delta steps with the pointer at screen: the nearest scroll handler
    // under it hears it; the pointer's press and drag are not touched.
    void PushScroll(Vector2 screen, Vector2 delta);
    void PushText(const std::string& utf8);
    void PushKey(int keyCode);  // 8 backspace, 13 return, 27 escape
    void ProcessQueued();

    // Every receiver under the point, topmost first.
    void RaycastAll(Vector2 screen, std::vector<RaycastResult>& out);

    bool IsPointerOverGameObject() const;
    GameObject* CurrentSelected() const { return _selected.Get(); }
    void SetSelectedGameObject(GameObject* obj);
    const PointerEventData& Pointer() const { return _pointer; }
    bool PointerPressed() const { return _pressed; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    enum class QueuedKind { Pointer, Text, Key, Scroll };
    struct Queued {
        QueuedKind Kind = QueuedKind::Pointer;
        PointerAction Action = PointerAction::Move;
        Vector2 Position;
        Vector2 Scroll;
        std::string Text;
        int Key = 0;
    };
    void HandlePointer(PointerAction action, Vector2 screen);
    void HandleScroll(Vector2 screen, Vector2 delta);
    // Objects are held by reference: any handler may destroy any of them.
    void HandlePress(const Ref<GameObject>& over);
    void HandleRelease(const Ref<GameObject>& over);
    void HandleDrag();
    void HandleEnterExit(const Ref<GameObject>& over);
    void Deselect();

    std::deque<Queued> _queue;
    PointerEventData _pointer;
    bool _pressed = false;
    Ref<GameObject> _selected;
    // What lies under the pointer, kept between events so that handling one allocates nothing.
    std::vector<RaycastResult> _hits;
};

}  // namespace engine
