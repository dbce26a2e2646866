/*
 * Hit-tests the graphics of one canvas against a screen point and keeps the list of enabled
 * raycasters that All() returns. Raycast() gives up early when the canvas or its sorting canvas is
 * missing or inactive. Otherwise it updates the root's layout, then walks the canvas and appends a
 * hit for each graphic that passes the filters.
 */
#include "engine/render/graphic_raycaster.h"

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/enabled_list.h"
#include "engine/render/graphic.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

void GraphicRaycaster::OnEnable() { EnabledList<GraphicRaycaster>::Add(this); }

void GraphicRaycaster::OnDisable() { EnabledList<GraphicRaycaster>::Remove(this); }

const std::vector<GraphicRaycaster*>& GraphicRaycaster::All() { return EnabledList<GraphicRaycaster>::All(); }

void GraphicRaycaster::Raycast(Vector2 screen, std::vector<GraphicHit>& out) {
    Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->IsActiveAndEnabled()) return;
    Canvas* entry = canvas->SortEntry();
    if (!entry || !entry->IsActiveAndEnabled()) return;
    // Comes before the mapping and the walk, which could otherwise work from an outdated layout.
    canvas->RootCanvas()->UpdateLayout();
    WorldToFrame map = canvas->Mapping(Camera::ScreenHeight());
    Camera* cam = canvas->EventCamera();
    int depth = 0;
    std::vector<Graphic*> graphics;
    canvas->Walk([&](const Canvas::Visit& v) {
        graphics.clear();
        v.Object->GetComponents(graphics);
        for (Graphic* g : graphics) {
            // Counted before the filters, so skipped graphics use up a number too: if only the
            // third graphic is hit, its Depth is 3.
            ++depth;
            if (!v.BlocksRaycasts || !g->Enabled() || !g->RaycastTarget) continue;
            if (v.Clipped && !v.ClipScreen.Contains(screen)) continue;
            if (!g->HitTest(screen, map)) continue;
            GraphicHit hit;
            hit.Object = v.Object;
            hit.Target = g;
            hit.SortCanvas = entry;
            hit.Overlay = cam == nullptr;
            hit.CameraDepth = cam ? cam->Depth : 0;
            hit.SortingOrder = entry->SortingOrder;
            hit.Depth = depth;
            hit.WorldPosition = map.ToWorld(screen, g->GetTransform()->Position().z);
            out.push_back(hit);
        }
    });
}

}  // namespace engine
