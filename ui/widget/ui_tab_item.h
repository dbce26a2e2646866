#pragma once
// One tab of a tab bar: its normal and selected looks, and a click that selects it.

#include <string>

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "engine/tween/tween.h"
#include "ui/wnd/ui_component.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace ui {

class UIButton;
class UITabBar;

class UITabItem : public UIComponent {
public:
    static constexpr float kSelectFadeSeconds = 0.2f;
    static constexpr float kQuickFadeSeconds = 0.1f;

    engine::Ref<engine::GameObject> _normalStateGo;
    engine::Ref<engine::GameObject> _selStateGo;
    engine::Ref<engine::GameObject> _normalIconGo;
    engine::Ref<engine::GameObject> _selectedIconGo;
    engine::Ref<engine::Image> _selectedBgImageCom;
    engine::Ref<engine::Text> _uguiTextCom;
    int _normalTextSize = 20;
    int _selectedTextSize = 20;
    engine::Color _normalTextColor = engine::Color::White();
    engine::Color _selectedTextColor = engine::Color::Black();
    int ClickTag = -1;
    int ItemIndex = 0;

    bool SelState() const { return _isSelected; }
    void SetSelState(bool selected, bool animated);
    void OnClick();
    // Joins a bar: its index there, its button calling OnClick, the unselected look.
    void Bind(UITabBar* bar, int index);
    void SetLabel(const std::string& text);
    UITabBar* Bar() const { return _tabBarCom.Get(); }

private:
    void RefreshShow(bool animated);

    bool _isSelected = false;
    UIButton* _buttonCom = nullptr;
    engine::Ref<UITabBar> _tabBarCom;
    engine::TweenHandle _bgFade;
};

}  // namespace ui
