/*
 * Fits root canvases to the screen and walks their element trees, handing each visitor the alpha,
 * input flags and clip rectangle in force at that object. Layout runs on enabling and in
 * LateUpdate, and only for a root canvas that is not in world space. Nested canvases take their
 * mode and camera from the root. A walk carries its state down the tree by value, so what one
 * branch changes does not reach its siblings.
 */
#include "engine/render/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/canvas_group.h"
#include "engine/render/canvas_scaler.h"
#include "engine/render/enabled_list.h"
#include "engine/render/rect_mask_2d.h"
#include "engine/scene/game_object.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/transform.h"

namespace engine {

namespace {
// The search starts at the parent, so a canvas on the object itself is not counted.
Canvas* ParentCanvas(const GameObject* obj) {
    for (GameObject* p = obj->Parent(); p; p = p->Parent()) {
        if (Canvas* c = p->GetComponent<Canvas>()) return c;
    }
    return nullptr;
}
}  // namespace

void Canvas::Awake() {
    // UpdateLayout gives up without a rect transform, so one is added here when the object has
    // none.
    if (!GetComponent<RectTransform>()) GetGameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    _serial = EnabledList<Canvas>::Add(this);
    // Placed at once, so code that starts with it already sees screen-sized rects.
    if (IsRootCanvas()) UpdateLayout();
}

void Canvas::LateUpdate() {
    if (IsRootCanvas()) UpdateLayout();
}

void Canvas::OnDisable() { EnabledList<Canvas>::Remove(this); }

const std::vector<Canvas*>& Canvas::All() { return EnabledList<Canvas>::All(); }

bool Canvas::IsRootCanvas() const { return ParentCanvas(GetGameObject()) == nullptr; }

Canvas* Canvas::RootCanvas() {
    Canvas* c = this;
    while (Canvas* p = ParentCanvas(c->GetGameObject())) c = p;
    return c;
}

bool Canvas::IsSortEntry() const { return OverrideSorting || IsRootCanvas(); }

// The loop ends at the latest at the root canvas, which counts as a sort entry, so the parent
// lookup does not yield null here.
Canvas* Canvas::SortEntry() {
    Canvas* c = this;
    while (!c->IsSortEntry()) c = ParentCanvas(c->GetGameObject());
    return c;
}

Camera* Canvas::EventCamera() const {
    const Canvas* root = this;
    while (Canvas* p = ParentCanvas(root->GetGameObject())) root = p;
    if (root->Mode == RenderMode::ScreenSpaceOverlay) return nullptr;
    Camera* cam = root->WorldCamera.Get();
    // With its camera missing or inactive the canvas falls back to drawing as an overlay.
    return (cam && cam->IsActiveAndEnabled()) ? cam : nullptr;
}

void Canvas::UpdateLayout() {
    if (!IsRootCanvas() || Mode == RenderMode::WorldSpace) return;
    // The scaler goes first because _scaleFactor is read just below; otherwise the layout would
    // use the previous scale.
    if (CanvasScaler* scaler = GetComponent<CanvasScaler>(); scaler && scaler->Enabled()) scaler->Refresh();
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    float w = static_cast<float>(Camera::ScreenWidth()), h = static_cast<float>(Camera::ScreenHeight());
    float s = _scaleFactor;
    // The size is in canvas units: 1920x1080 at scale 1.5 gives a rect of 1280x720.
    Vector2 size{w / s, h / s};
    if (rt->SizeDelta() != size) rt->SetSizeDelta(size);
    if (rt->Pivot() != Vector2{0.5f, 0.5f}) rt->SetPivot({0.5f, 0.5f});
    Transform* t = GetTransform();
    // With the pivot in the middle, half the screen in pixels centres an overlay.
    Vector3 pos{w * 0.5f, h * 0.5f, 0};
    float scale = s;
    if (Camera* cam = EventCamera()) {
        Vector3 cp = cam->GetTransform()->Position();
        pos = {cp.x, cp.y, cp.z + PlaneDistance};
        // Turns canvas units into world units: at scale 1.5 and 108 pixels per unit, 1280 units
        // span 1280 * 1.5 / 108 = 17.8 world units, which the camera shows as 1920 pixels.
        scale = s / cam->PixelsPerUnit();
    }
    // Only write on change: rect transforms and cached texts key on the transform version.
    if (t->Parent()) {
        // A root canvas may still have a plain parent object; setting the world position keeps
        // that parent's offset from moving it off the screen.
        if (t->Position() != pos) t->SetPosition(pos);
    } else if (t->LocalPosition() != pos) {
        t->SetLocalPosition(pos);
    }
    Vector3 sc{scale, scale, scale};
    if (t->LocalScale() != sc) t->SetLocalScale(sc);
    if (t->LocalEulerAngles() != Vector3{}) t->SetLocalEulerAngles({});
}

WorldToFrame Canvas::Mapping(int frameHeight) const {
    WorldToFrame m;
    m.FrameHeight = static_cast<float>(frameHeight);
    // This is WorldToScreenPoint multiplied out into a scale and an offset. With the camera at x =
    // 2, 108 pixels per unit and a width of 1920, Ox is 960 - 216 = 744. Without a camera the
    // defaults of WorldToFrame stand.
    if (Camera* cam = EventCamera()) {
        float ppu = cam->PixelsPerUnit();
        Vector3 cp = cam->GetTransform()->Position();
        m.K = ppu;
        m.Ox = Camera::ScreenWidth() * 0.5f - cp.x * ppu;
        m.Oy = Camera::ScreenHeight() * 0.5f - cp.y * ppu;
    }
    return m;
}

void Canvas::Walk(const std::function<void(const Visit&)>& visit) {
    if (!GetGameObject()->ActiveInHierarchy()) return;
    Visit start;
    // A canvas with its own order still fades and clips with the groups and masks above it.
    std::vector<GameObject*> above;
    for (GameObject* p = GetGameObject()->Parent(); p; p = p->Parent()) above.push_back(p);
    // Applied from the topmost ancestor down, since a group that ignores its parents replaces the
    // alpha gathered so far.
    for (auto it = above.rbegin(); it != above.rend(); ++it) ApplyGroupsAndMasks(*it, start);
    WalkObject(GetGameObject(), start, visit, true);
}

void Canvas::WalkObject(GameObject* obj, Visit state, const std::function<void(const Visit&)>& visit,
                        bool top) {
    if (!obj->ActiveSelf()) return;
    if (!top) {
        if (Canvas* nested = obj->GetComponent<Canvas>()) {
            // A disabled nested canvas hides its whole subtree, and one with its own order is
            // skipped here so it is not drawn twice. The walk's starting canvas is exempt through
            // `top`, or an overriding canvas would skip itself.
            if (!nested->Enabled() || nested->OverrideSorting) return;
        }
    }
    // Applied before the visit, so an object's own groups and mask affect the object as well as
    // its children.
    ApplyGroupsAndMasks(obj, state);
    state.Object = obj;
    visit(state);
    for (int i = 0; i < obj->ChildCount(); ++i) WalkObject(obj->GetChild(i), state, visit, false);
}

void Canvas::ApplyGroupsAndMasks(GameObject* obj, Visit& state) const {
    std::vector<CanvasGroup*> groups;
    obj->GetComponents(groups);
    for (CanvasGroup* g : groups) {
        if (!g->Enabled()) continue;
        // Under a parent alpha of 0.5, a group of 0.5 gives 0.25, or 0.5 when it ignores its
        // parents.
        state.Alpha = g->IgnoreParentGroups ? g->Alpha : state.Alpha * g->Alpha;
        state.BlocksRaycasts = state.BlocksRaycasts && g->BlocksRaycasts;
        state.Interactable =
            g->IgnoreParentGroups ? g->Interactable : (state.Interactable && g->Interactable);
    }
    if (RectMask2D* mask = obj->GetComponent<RectMask2D>(); mask && mask->Enabled()) {
        if (RectTransform* rt = obj->GetComponent<RectTransform>()) {
            Vector3 c[4];
            rt->GetWorldCorners(c);
            WorldToFrame m = Mapping(0);
            // The clip is the upright box around the four corners, so a rotated mask clips to its
            // bounds and not to its slanted edges.
            float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
            for (auto& p : c) {
                Vector2 s = m.ToScreen(p);
                minX = std::min(minX, s.x);
                minY = std::min(minY, s.y);
                maxX = std::max(maxX, s.x);
                maxY = std::max(maxY, s.y);
            }
            Rect r{minX, minY, maxX - minX, maxY - minY};
            if (state.Clipped) {
                float x0 = std::max(r.x, state.ClipScreen.x), y0 = std::max(r.y, state.ClipScreen.y);
                float x1 = std::min(r.XMax(), state.ClipScreen.XMax()),
                      y1 = std::min(r.YMax(), state.ClipScreen.YMax());
                // Nested masks intersect: 0..100 with 60..200 leaves x = 60 and width 40. Masks
                // that do not meet give a size of 0 instead of a negative one.
                r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
            }
            state.Clipped = true;
            state.ClipScreen = r;
        }
    }
}

}  // namespace engine
