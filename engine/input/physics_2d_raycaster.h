#pragma once
// On a camera: lets the pointer reach the 2D colliders that camera sees, below every interface
// element. Several colliders under the pointer go topmost first (later creation on top).

#include <vector>

#include "engine/input/pointer_event_data.h"
#include "engine/scene/component.h"

namespace engine {

class Physics2DRaycaster : public Component {
public:
    int EventMask = -1;

    void Raycast(Vector2 screen, std::vector<RaycastResult>& out);

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<Physics2DRaycaster*>& All();
};

}  // namespace engine
