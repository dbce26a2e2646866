#pragma once
// How a window or a view finds its controls: depth first, parent before children, inactive
// objects included, the first UIComponent of each object, at most limit of them.

#include <vector>

namespace engine {
class GameObject;
}

namespace ui {

class UIComponent;

void CollectUIComponents(engine::GameObject* root, int limit, std::vector<UIComponent*>& out);

}  // namespace ui
