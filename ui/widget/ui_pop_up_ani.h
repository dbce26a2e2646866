#pragma once
// The opening animation of a popup's panel: each time its window appears the panel grows from
// a small scale, or slides in from above or the side, with a springy ease on unscaled time.

#include "engine/core/math.h"
#include "engine/tween/ease.h"
#include "ui/wnd/ui_component.h"

namespace ui {

class UIPopUpAni : public UIComponent {
public:
    enum class AniType : int { ScaleFromCenter = 0, VerticalToCenter = 1, HorizontalToCenter = 2 };

    AniType PopAniType = AniType::ScaleFromCenter;
    engine::Ease ShowEaseType = engine::Ease::OutBack;
    float Duration = 0.5f;
    engine::Vector2 InitScale{0.1f, 0.1f};
    float OffSetX = 0;
    float OffSetY = 0;
    float Delay = 0;

    void Awake() override;
    void OnAppear() override;
    void OnHide() override;
    void OnClose() override;

private:
    void Remember();
    bool _remembered = false;
    engine::Vector3 _cachedCenter;
};

}  // namespace ui
