#include "engine/input/box_collider_2d.h"

#include <algorithm>

#include "engine/scene/transform.h"

namespace engine {

namespace {
uint64_t g_colliderSerial = 0;
std::vector<BoxCollider2D*>& ColliderRegistry() {
    static std::vector<BoxCollider2D*> r;
    return r;
}
}  // namespace

bool BoxCollider2D::OverlapPoint(Vector2 world) const {
    Vector3 local = GetTransform()->InverseTransformPoint({world.x, world.y, GetTransform()->Position().z});
    float hx = Size.x * 0.5f, hy = Size.y * 0.5f;
    return local.x >= Offset.x - hx && local.x <= Offset.x + hx && local.y >= Offset.y - hy && local.y <= Offset.y + hy;
}

void BoxCollider2D::OnEnable() {
    _serial = ++g_colliderSerial;
    ColliderRegistry().push_back(this);
}

void BoxCollider2D::OnDisable() {
    auto& r = ColliderRegistry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<BoxCollider2D*>& BoxCollider2D::All() { return ColliderRegistry(); }

}  // namespace engine
