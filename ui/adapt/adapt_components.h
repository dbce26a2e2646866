#pragma once
// Registers the screen-fitting components with the prefab loader. Call once at start, with
// the other registrations, before the first prefab loads:
//   CameraAdapter     AdapterType, OrthographicSize, ManualWidth, ManualHeight, Cam (reference)
//   CanvasAdapter     ReferenceWidth, ReferenceHeight
//   FullScreenSprite  DesignWidth, DesignHeight, Cam2D (reference), SpriteRenderer (reference)
//   UISafeArea        Panel (reference), IsAutoScale

namespace ui {

void RegisterAdaptComponents();

}  // namespace ui
