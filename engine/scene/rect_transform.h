#pragma once
// Interface layout: a rectangle placed by anchors inside the parent's rectangle. Adding one to
// an object makes its local x/y follow AnchoredPosition and the parent's rect; z stays free.
// A parent without a RectTransform counts as a zero-size rect at its origin; the canvas root
// sets its SizeDelta to the screen size.

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class RectTransform : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    Vector2 AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vector2 v);
    Vector2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    Vector2 Pivot() const { return _pivot; }
    void SetPivot(Vector2 v);
    Vector2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vector2 v);
    Vector2 AnchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(Vector2 v);
    // Lower-left and upper-right corners relative to their anchors.
    Vector2 OffsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 OffsetMax() const;
    void SetOffsetMax(Vector2 v);
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in the object's own space (the pivot at the origin).
    Rect GetRect() const;
    Vector2 Size() const;
    // World corners: lower-left, upper-left, upper-right, lower-right.
    void GetWorldCorners(Vector3 corners[4]) const;
    // The world point lies inside the rectangle (tested in local space).
    bool ContainsWorldPoint(Vector3 world) const;

    // Re-derives this object's local x/y and those of RectTransform children.
    void Apply();

    ~RectTransform() override;

protected:
    void OnAttach() override;

private:
    friend class Transform;
    Rect ParentRect() const;
    Vector2 AnchorReference(const Rect& parent) const;
    void OnLocalPositionSet(Vector3 p);
    void ApplyChildren();

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _sizeDelta{100.0f, 100.0f};
    Vector2 _anchoredPosition;
};

}  // namespace engine
