/*
 * Tests whether a world point lies in a rectangle on the object's local axes, and lists the
 * colliders while they are enabled.
 */
#include "engine/input/box_collider_2d.h"

#include "engine/render/enabled_list.h"
#include "engine/scene/transform.h"

namespace engine {

bool BoxCollider2D::OverlapPoint(Vector2 world) const {
    Vector3 local = GetTransform()->InverseTransformPoint({world.x, world.y, GetTransform()->Position().z});
    float hx = Size.x * 0.5f, hy = Size.y * 0.5f;
    // Edges count as inside: Size.x 2 with Offset.x 1 accepts local x from 0 to 2.
    return local.x >= Offset.x - hx && local.x <= Offset.x + hx && local.y >= Offset.y - hy &&
           local.y <= Offset.y + hy;
}

void BoxCollider2D::OnEnable() { _serial = EnabledList<BoxCollider2D>::Add(this); }

void BoxCollider2D::OnDisable() { EnabledList<BoxCollider2D>::Remove(this); }

const std::vector<BoxCollider2D*>& BoxCollider2D::All() { return EnabledList<BoxCollider2D>::All(); }

}  // namespace engine
