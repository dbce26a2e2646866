#pragma once
// Registers the input components with the prefab loader, with the properties a prefab file
// may give them. Call once at start, before the first prefab loads.
//
//   EventSystem          PixelDragThreshold
//   Physics2DRaycaster   EventMask
//   BoxCollider2D        Size, Offset, Layer
//   Slider               FillRect, HandleRect (references), Direction, MinValue, MaxValue, WholeNumbers,
//                        Interactable, Value
//   InputField           TextComponent, Placeholder (references), CharacterLimit, Interactable, Text
//   ScrollRect           Content, Viewport (references), Horizontal, Vertical, MovementType, Elasticity,
//                        Inertia, DecelerationRate, ScrollSensitivity
//
// References to rect transforms name only the object: {"object": "Hp/Fill"}.

namespace engine {

void RegisterInputComponents();

}  // namespace engine
