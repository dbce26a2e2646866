#pragma once
// The root of an interface: draws its elements as a screen overlay, or in the space of a camera,
// in the order of its integer SortingOrder among the other canvases (and, for a camera canvas,
// the sprites of that camera). A root canvas places its own rect transform to cover the screen
// at the scale its CanvasScaler computes. A nested canvas draws inside its parent unless
// OverrideSorting gives it its own order.

#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/draw_context.h"
#include "engine/scene/component.h"

namespace engine {

class Camera;
class Graphic;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
public:
    RenderMode Mode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> WorldCamera;
    int SortingOrder = 0;
    bool OverrideSorting = false;
    float PlaneDistance = 100.0f;

    float ScaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float s) { _scaleFactor = s > 1e-4f ? s : 1e-4f; }

    bool IsRootCanvas() const;
    Canvas* RootCanvas();
    // Draws as its own entry: a root canvas, or a nested one with OverrideSorting.
    bool IsSortEntry() const;
    // The canvas whose entry this one draws in.
    Canvas* SortEntry();
    // The camera it draws with, or nullptr when it draws as a screen overlay.
    Camera* EventCamera() const;
    bool DrawsAsOverlay() const { return EventCamera() == nullptr; }

    // Places a root canvas over the screen (scaler first). Called before drawing and raycasts.
    void UpdateLayout();
    WorldToFrame Mapping(int frameHeight) const;

    // Every element of the canvas in drawing order, with the transparency and clipping that
    // apply to it; nested canvases with their own order are left to their own walk.
    struct Visit {
        GameObject* Object = nullptr;
        float Alpha = 1;
        bool BlocksRaycasts = true;
        bool Interactable = true;
        bool Clipped = false;
        Rect ClipScreen;  // screen pixels, y up
    };
    void Walk(const std::function<void(const Visit&)>& visit);

    void Awake() override;
    void OnEnable() override;
    // Placed again after the frame's updates, so positions read next frame are current.
    void LateUpdate() override;
    void OnDisable() override;
    static const std::vector<Canvas*>& All();
    uint64_t Serial() const { return _serial; }

private:
    void WalkObject(GameObject* obj, Visit state, const std::function<void(const Visit&)>& visit, bool top);
    void ApplyGroupsAndMasks(GameObject* obj, Visit& state) const;
    float _scaleFactor = 1.0f;
    uint64_t _serial = 0;
};

}  // namespace engine
