#pragma once
// Registers every component of the drawing client with the prefab loader: the render
// components (RegisterRenderComponents) and the input ones below. Call once at start, before
// the first prefab loads. (The input layer sits below the prefab loader's reach, so its kinds
// are registered from here.)
//
//   EventSystem          PixelDragThreshold
//   Physics2DRaycaster   EventMask
//   BoxCollider2D        Size, Offset, Layer
//   Slider               FillRect, HandleRect (references), Direction, MinValue, MaxValue, WholeNumbers,
//                        Interactable, Value
//   InputField           TextComponent, Placeholder (references), CharacterLimit, Interactable, Text
//   ScrollRect           Content, Viewport (references), Horizontal, Vertical, MovementType, Elasticity,
//                        Inertia, DecelerationRate
//
// References to rect transforms name only the object: {"object": "Hp/Fill"}.

namespace engine {

void RegisterInputComponents();
// Both of the above.
void RegisterDrawingComponents();

}  // namespace engine
