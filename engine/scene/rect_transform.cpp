/*
 * Turns anchors, pivot, size delta and anchored position into the local x/y of the object's
 * Transform. Setters that can change the size or pivot store their values and call Apply, which
 * writes the position and then recurses into child rects, because their placement depends on this
 * one. OnLocalPositionSet goes the other way and derives the anchored position from a local
 * position. The size is not stored but computed from the parent's rect on each request.
 */
#include "engine/scene/rect_transform.h"

#include "engine/scene/game_object.h"

namespace engine {

Rect RectTransform::ParentRect() const {
    GameObject* parent = GetGameObject() ? GetGameObject()->Parent() : nullptr;
    RectTransform* prt = parent ? parent->GetTransform()->GetRectTransform() : nullptr;
    return prt ? prt->GetRect() : Rect();
}

Rect RectTransform::GetRect() const {
    Vector2 size = Size();
    return Rect(-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y);
}

// Anchors 0 and 1 under an 800-wide parent with a size delta of -20 give a width of 780. With
// equal anchors the parent term is zero and the size delta is the size itself.
Vector2 RectTransform::Size() const {
    Rect parent = ParentRect();
    return Vector2::Scale(parent.Size(), _anchorMax - _anchorMin) + _sizeDelta;
}

// The pivot picks a point between the anchors, which is then mapped into the parent's rect:
// anchors 0 and 1, pivot 0.5 and a parent from x = -400 to 400 give -400 + 800 * 0.5 = 0.
Vector2 RectTransform::AnchorReference(const Rect& parent) const {
    Vector2 anchor = _anchorMin + Vector2::Scale(_anchorMax - _anchorMin, _pivot);
    return parent.Min() + Vector2::Scale(parent.Size(), anchor);
}

void RectTransform::Apply() {
    if (!GetGameObject()) return;
    Transform* t = GetTransform();
    Vector2 ref = AnchorReference(ParentRect());
    Vector3 p = t->LocalPosition();
    t->SetLocalPositionRaw({ref.x + _anchoredPosition.x, ref.y + _anchoredPosition.y, p.z});
    ApplyChildren();
}

void RectTransform::ApplyChildren() {
    GameObject* go = GetGameObject();
    for (int i = 0, n = go->ChildCount(); i < n; ++i) {
        if (RectTransform* c = go->GetChild(i)->GetTransform()->GetRectTransform()) c->Apply();
    }
}

void RectTransform::OnLocalPositionSet(Vector3 p) {
    _anchoredPosition = p.ToVector2() - AnchorReference(ParentRect());
}

void RectTransform::SetAnchorMin(Vector2 v) {
    _anchorMin = v;
    Apply();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    _anchorMax = v;
    Apply();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    _anchorMin = min;
    _anchorMax = max;
    Apply();
}

void RectTransform::SetPivot(Vector2 v) {
    _pivot = v;
    Apply();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    _sizeDelta = v;
    Apply();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    _anchoredPosition = v;
    // Children hang off this rect's own size and pivot, which a move leaves alone.
    if (!GetGameObject()) return;
    Transform* t = GetTransform();
    Vector2 ref = AnchorReference(ParentRect());
    Vector3 p = t->LocalPosition();
    t->SetLocalPositionRaw({ref.x + v.x, ref.y + v.y, p.z});
}

Vector2 RectTransform::OffsetMin() const { return _anchoredPosition - Vector2::Scale(_sizeDelta, _pivot); }

Vector2 RectTransform::OffsetMax() const {
    return _anchoredPosition + Vector2::Scale(_sizeDelta, Vector2::One() - _pivot);
}

// Moves the lower-left corner and holds the upper-right one. With size 100, pivot 0.5 and position
// 0, changing the x offset from -50 to -30 gives d = 20, size 80 and position 10, so OffsetMax
// stays at 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 d = v - OffsetMin();
    _sizeDelta -= d;
    _anchoredPosition += Vector2::Scale(d, Vector2::One() - _pivot);
    Apply();
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 d = v - OffsetMax();
    _sizeDelta += d;
    _anchoredPosition += Vector2::Scale(d, _pivot);
    Apply();
}

// Solves Size() for the size delta: a width of 300 under an 800-wide parent with anchors 0.25 and
// 0.75 needs 300 - 400 = -100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Vector2 parent = ParentRect().Size();
    if (axis == Axis::Horizontal) {
        _sizeDelta.x = size - parent.x * (_anchorMax.x - _anchorMin.x);
    } else {
        _sizeDelta.y = size - parent.y * (_anchorMax.y - _anchorMin.y);
    }
    Apply();
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    Rect r = GetRect();
    const Transform* t = GetTransform();
    corners[0] = t->TransformPoint({r.XMin(), r.YMin(), 0.0f});
    corners[1] = t->TransformPoint({r.XMin(), r.YMax(), 0.0f});
    corners[2] = t->TransformPoint({r.XMax(), r.YMax(), 0.0f});
    corners[3] = t->TransformPoint({r.XMax(), r.YMin(), 0.0f});
}

bool RectTransform::ContainsWorldPoint(Vector3 world) const {
    Vector3 local = GetTransform()->InverseTransformPoint(world);
    Rect r = GetRect();
    return local.x >= r.XMin() && local.x <= r.XMax() && local.y >= r.YMin() && local.y <= r.YMax();
}

void RectTransform::OnAttach() {
    Transform* t = GetTransform();
    if (t->_rect && t->_rect != this) return;  // one per object; the first one wins
    t->_rect = this;
    // Derives the anchored position from the current placement, so attaching does not move the
    // object.
    OnLocalPositionSet(t->LocalPosition());
}

RectTransform::~RectTransform() {
    // A second RectTransform that lost in OnAttach must not clear the first one's pointer.
    if (GetGameObject() && GetTransform()->_rect == this) GetTransform()->_rect = nullptr;
}

}  // namespace engine
