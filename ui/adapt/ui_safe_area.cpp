#include "ui/adapt/ui_safe_area.h"

#include <algorithm>

#include "engine/core/device.h"
#include "engine/scene/game_object.h"

namespace ui {

void UISafeArea::Awake() {
    if (!S_ApplyOnAllPlatforms && engine::Device::Platform() != "iOS") return;
    Apply(engine::Device::SafeArea(), engine::Device::ScreenWidth(), engine::Device::ScreenHeight());
}

void UISafeArea::Apply(const engine::Rect& area, int width, int height) {
    if (!panelRectTrans) panelRectTrans = GetComponent<engine::RectTransform>();
    engine::RectTransform* panel = panelRectTrans.Get();
    if (!panel || width <= 0 || height <= 0) return;
    safeArea = area;
    screenWidth = width;
    screenHeight = height;
    // An empty area stands for the whole screen.
    engine::Rect r =
        (area.width > 0 && area.height > 0) ? area : engine::Rect(0, 0, float(width), float(height));
    float w = static_cast<float>(width), h = static_cast<float>(height);
    panel->SetAnchors({r.x / w, r.y / h}, {r.XMax() / w, r.YMax() / h});
    if (!isAutoScale) return;
    float factor = std::clamp(r.height / h, 0.0f, 1.0f);
    if (factor <= 0.0f) return;
    engine::Vector2 size = panel->Size() - panel->SizeDelta();
    panel->GetTransform()->SetLocalScale({factor, factor, 1.0f});
    // Scaled down by factor, the panel is made larger by the same share so it still fills the area.
    panel->SetSizeDelta(size * (1.0f / factor) - size);
}

}  // namespace ui
