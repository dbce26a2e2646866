#pragma once
// Finds the interface elements of its canvas under a screen point. Switching it off (or the
// canvas) takes the whole canvas out of input; the event system asks every enabled one.

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class Canvas;
class Graphic;

struct GraphicHit {
    GameObject* Object = nullptr;
    Graphic* Target = nullptr;
    Canvas* SortCanvas = nullptr;
    bool Overlay = true;    // drawn over every camera
    float CameraDepth = 0;  // of the canvas camera, when not an overlay
    int SortingOrder = 0;
    int Depth = 0;  // drawing index inside the canvas: larger draws later, on top
    Vector3 WorldPosition;
};

class GraphicRaycaster : public Component {
public:
    // Appends the hits under the point, in the canvas's drawing order.
    void Raycast(Vector2 screen, std::vector<GraphicHit>& out);

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<GraphicRaycaster*>& All();
};

}  // namespace engine
