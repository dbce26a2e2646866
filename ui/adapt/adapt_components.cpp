/*
 * Tells the prefab loader which component types exist and ties each field name to a member
 * pointer, so that a prefab's values can be stored by name. The quoted names are the ones prefabs
 * use, so a member can be renamed without touching them.
 */
#include "ui/adapt/adapt_components.h"

#include "engine/prefab/component_registry.h"
#include "ui/adapt/camera_adapter.h"
#include "ui/adapt/canvas_adapter.h"
#include "ui/adapt/full_screen_sprite.h"
#include "ui/adapt/ui_safe_area.h"

namespace ui {

void RegisterAdaptComponents() {
    auto& reg = engine::prefab::ComponentRegistry::Instance();
    reg.Register<CameraAdapter>("CameraAdapter")
        .Field("AdapterType", &CameraAdapter::AdapterType)
        .Field("OrthographicSize", &CameraAdapter::OrthographicSize)
        .Field("ManualWidth", &CameraAdapter::ManualWidth)
        .Field("ManualHeight", &CameraAdapter::ManualHeight)
        .Field("Cam", &CameraAdapter::Cam);
    // Name and member need not match: ReferenceHeight fills _referencedevHeight.
    reg.Register<CanvasAdapter>("CanvasAdapter")
        .Field("ReferenceWidth", &CanvasAdapter::_referenceWidth)
        .Field("ReferenceHeight", &CanvasAdapter::_referencedevHeight);
    reg.Register<FullScreenSprite>("FullScreenSprite")
        .Field("DesignWidth", &FullScreenSprite::DesignWidth)
        .Field("DesignHeight", &FullScreenSprite::DesignHeight)
        .Field("Cam2D", &FullScreenSprite::Cam2D)
        .Field("SpriteRenderer", &FullScreenSprite::_spriteRenderer);
    // Panel and IsAutoScale likewise stand for differently spelt members.
    reg.Register<UISafeArea>("UISafeArea")
        .Field("Panel", &UISafeArea::panelRectTrans)
        .Field("IsAutoScale", &UISafeArea::isAutoScale);
}

}  // namespace ui
