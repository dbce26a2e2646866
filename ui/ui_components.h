#pragma once
// Registers the window framework's components with the prefab loader, with the properties a
// prefab file may give them. Call once at start, before the first window loads (the boot does,
// next to the screen-fitting kinds).

namespace ui {

void RegisterUIComponents();

}  // namespace ui
