/*
 * Finds the 2D box colliders under a screen point for the camera on the same object. Enabled
 * raycasters sit in a shared list that All() exposes, and Raycast appends its sorted hits to the
 * caller's vector without clearing it, so results from several sources can be gathered in call
 * order.
 */
#include "engine/input/physics_2d_raycaster.h"

#include <algorithm>

#include "engine/input/box_collider_2d.h"
#include "engine/render/camera.h"
#include "engine/render/enabled_list.h"
#include "engine/scene/transform.h"

namespace engine {

void Physics2DRaycaster::OnEnable() { EnabledList<Physics2DRaycaster>::Add(this); }

void Physics2DRaycaster::OnDisable() { EnabledList<Physics2DRaycaster>::Remove(this); }

const std::vector<Physics2DRaycaster*>& Physics2DRaycaster::All() {
    return EnabledList<Physics2DRaycaster>::All();
}

void Physics2DRaycaster::Raycast(Vector2 screen, std::vector<RaycastResult>& out) {
    Camera* cam = GetComponent<Camera>();
    if (!cam || !cam->IsActiveAndEnabled()) return;
    Vector3 world = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    std::vector<BoxCollider2D*> hits;
    for (BoxCollider2D* c : BoxCollider2D::All()) {
        // The layer wraps into 0..31, so layer 33 tests bit 1. The bit must be set in both the
        // camera's mask and EventMask.
        int bit = 1 << (c->Layer & 31);
        if (!(cam->CullingMask & bit) || !(EventMask & bit)) continue;
        if (c->OverlapPoint({world.x, world.y})) hits.push_back(c);
    }
    std::sort(hits.begin(), hits.end(), [](const BoxCollider2D* a, const BoxCollider2D* b) {
        float za = a->GetTransform()->Position().z, zb = b->GetTransform()->Position().z;
        // At equal depth the higher serial comes first.
        if (za != zb) return za < zb;  // nearer the camera first
        return a->Serial() > b->Serial();
    });
    for (BoxCollider2D* c : hits) {
        RaycastResult r;
        r.Object = c->GetGameObject();
        r.WorldPosition = {world.x, world.y, c->GetTransform()->Position().z};
        r.ScreenPosition = screen;
        r.EventCamera = cam;
        out.push_back(r);
    }
}

}  // namespace engine
