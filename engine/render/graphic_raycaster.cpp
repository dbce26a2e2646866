#include "engine/render/graphic_raycaster.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/graphic.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

namespace {
std::vector<GraphicRaycaster*>& RaycasterRegistry() {
    static std::vector<GraphicRaycaster*> r;
    return r;
}
}  // namespace

void GraphicRaycaster::OnEnable() { RaycasterRegistry().push_back(this); }

void GraphicRaycaster::OnDisable() {
    auto& r = RaycasterRegistry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

const std::vector<GraphicRaycaster*>& GraphicRaycaster::All() { return RaycasterRegistry(); }

void GraphicRaycaster::Raycast(Vector2 screen, std::vector<GraphicHit>& out) {
    Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->IsActiveAndEnabled()) return;
    Canvas* entry = canvas->SortEntry();
    if (!entry || !entry->IsActiveAndEnabled()) return;
    canvas->RootCanvas()->UpdateLayout();
    WorldToFrame map = canvas->Mapping(Camera::ScreenHeight());
    Camera* cam = canvas->EventCamera();
    int depth = 0;
    std::vector<Graphic*> graphics;
    canvas->Walk([&](const Canvas::Visit& v) {
        graphics.clear();
        v.Object->GetComponents(graphics);
        for (Graphic* g : graphics) {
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
