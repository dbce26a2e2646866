#pragma once
// Keeps an interface panel inside the screen's safe area (notches, rounded corners, home
// indicators). Only phones that report such an area need it; elsewhere it does nothing.

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/rect_transform.h"

namespace ui {

class UISafeArea : public engine::Component {
public:
    engine::Ref<engine::RectTransform> panelRectTrans;  // empty: the one on this object
    bool isAutoScale = false;
    engine::Rect safeArea;
    int screenWidth = 0;
    int screenHeight = 0;

    // The platforms it applies on; tests and desktop previews of a phone may widen it.
    static inline bool S_ApplyOnAllPlatforms = false;

    void Awake() override;
    // Fits the panel to a safe area inside a display of that size.
    void Apply(const engine::Rect& area, int width, int height);
};

}  // namespace ui
