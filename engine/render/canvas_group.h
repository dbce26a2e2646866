#pragma once
// A transparency group: multiplies the alpha of everything below it and can take its elements
// out of input (BlocksRaycasts) or mark them non-interactable.

#include "engine/scene/component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float Alpha = 1.0f;
    bool Interactable = true;
    bool BlocksRaycasts = true;
    bool IgnoreParentGroups = false;
};

}  // namespace engine
