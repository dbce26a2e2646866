#pragma once
// The gallery's widget page: buttons, a tab bar made from a template, images by address,
// localized labels, touch scale and depth control.

#include <string>

#include "ui/wnd/ui_wnd_class.h"

namespace ui {
class UITabBar;
}

namespace game {

class UIGalleryWidgetsWnd : public ui::UIWndClass {
public:
    enum Element : int { ElemTabs = 0, ElemTitle = 1 };
    static constexpr float kTabStep = 205.0f;

    std::string GetPath() const override { return "Common/Gallery/UIGalleryWidgetsWnd"; }
    void OnResourceLoaded() override;
    void OnInitialize(const std::any& parameter) override;
    void OnAction(const std::string& id, const std::any& param) override;

private:
    ui::UITabBar* _tabs = nullptr;
};

}  // namespace game
