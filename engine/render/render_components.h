#pragma once
// Registers the drawing components with the prefab loader, with the properties a prefab file
// may give them. Call once at start, before the first prefab loads.
//
//   Camera            Orthographic, OrthographicSize, FieldOfView, Depth, CullingMask, ClearFlags,
//                     BackgroundColor
//   SpriteRenderer    Sprite ("<atlas>/<name>"), Color, SortingOrder, Layer, MaskInteraction, FlipX,
//                     FlipY, DrawMode, Size
//   SpriteMask        Sprite, AlphaCutoff, Layer
//   Canvas            RenderMode, WorldCamera (reference), SortingOrder, OverrideSorting, PlaneDistance
//   CanvasScaler      UiScaleMode, ReferenceResolution, ScreenMatchMode, MatchWidthOrHeight, ScaleFactor
//   GraphicRaycaster  (none)
//   CanvasGroup       Alpha, Interactable, BlocksRaycasts, IgnoreParentGroups
//   RectMask2D, Mask  Mask: ShowMaskGraphic
//   Image             Sprite, Color, RaycastTarget, Type, FillMethod, FillAmount, FillOrigin, FillClockwise,
//                     PreserveAspect, GrayAmount
//   Text              Text, Color, RaycastTarget, FontSize, FontStyle, Alignment, SupportRichText,
//                     LineSpacing, HorizontalOverflow
//   Outline           EffectColor, EffectDistance
//   TextGradient      Top, Bottom

namespace engine {

void RegisterRenderComponents();

}  // namespace engine
