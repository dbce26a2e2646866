/*
 * Switches one tab between its normal and selected looks and passes clicks to its bar. A click
 * does not change the tab directly: the bar's SelectByIndex calls SetSelState on the old and the
 * new tab, which keeps a single selection. RefreshShow then applies the stored state to whichever
 * parts are assigned.
 */
#include "ui/widget/ui_tab_item.h"

#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "engine/tween/tweens.h"
#include "ui/widget/ui_button.h"
#include "ui/widget/ui_tab_bar.h"

namespace ui {

void UITabItem::Bind(UITabBar* bar, int index) {
    _tabBarCom = bar;
    ItemIndex = index;
    _buttonCom = GetComponent<UIButton>();
    if (_buttonCom != nullptr) {
        // The bar hears the click, not the window.
        _buttonCom->IsAutoClickAction = false;
        _buttonCom->onClick = {[this] { OnClick(); }};
    }
    // Applies the unselected look at once, so a template authored as selected does not show
    // through; the bar selects a tab afterwards.
    _isSelected = false;
    RefreshShow(false);
}

void UITabItem::OnClick() {
    // Asks for notification and animation, unlike a selection made from code.
    if (UITabBar* bar = _tabBarCom.Get()) bar->SelectByIndex(ItemIndex, true, true);
}

void UITabItem::SetLabel(const std::string& text) {
    if (engine::Text* label = _uguiTextCom.Get()) label->SetText(text);
}

void UITabItem::SetSelState(bool selected, bool animated) {
    _isSelected = selected;
    RefreshShow(animated);
}

void UITabItem::RefreshShow(bool animated) {
    const bool sel = _isSelected;
    if (engine::Text* label = _uguiTextCom.Get()) {
        label->Style = sel ? engine::FontStyle::Bold : engine::FontStyle::Normal;
        label->FontSize = sel ? _selectedTextSize : _normalTextSize;
    }
    if (engine::GameObject* go = _selectedIconGo.Get()) go->SetActive(sel);
    if (engine::GameObject* go = _normalIconGo.Get()) go->SetActive(!sel);
    if (engine::GameObject* go = _selStateGo.Get()) go->SetActive(sel);
    if (engine::GameObject* go = _normalStateGo.Get()) go->SetActive(!sel);
    const engine::Color textColor = sel ? _selectedTextColor : _normalTextColor;
    // Stops the previous background fade, or a quick change of selection would leave two fades
    // pulling the same image towards 1 and 0.
    _bgFade.Kill();
    if (engine::Image* bg = _selectedBgImageCom.Get()) {
        // The fade can outlive the image, so its callbacks hold a checked reference instead of a
        // bare pointer.
        engine::Ref<engine::Image> ref(bg);
        _bgFade = engine::Tweens::Fade([ref] { return ref ? ref->GetColor() : engine::Color{}; },
                                       [ref](engine::Color c) {
                                           // A clicked tab fades to 1 in 0.2 seconds and the tab
                                           // it replaces to 0 in the same time. Without animation
                                           // the background still fades, in 0.1 seconds, while the
                                           // text colour below is set at once.
                                           if (ref) ref->SetColor(c);
                                       },
                                       sel ? 1.0f : 0.0f, animated ? kSelectFadeSeconds : kQuickFadeSeconds);
        if (animated) _bgFade.SetEase(engine::Ease::InOutSine);
        engine::Tweens::SetTarget(_bgFade, bg->GetGameObject());
    }
    if (engine::Text* label = _uguiTextCom.Get()) {
        if (animated) {
            engine::Ref<engine::Text> ref(label);
            auto tween = engine::Tweens::To([ref] { return ref ? ref->GetColor() : engine::Color{}; },
                                            [ref](engine::Color c) {
                                                if (ref) ref->SetColor(c);
                                            },
                                            textColor, kSelectFadeSeconds);
            tween.SetEase(engine::Ease::InOutSine);
            engine::Tweens::SetTarget(tween, label->GetGameObject());
        } else {
            label->SetColor(textColor);
        }
    }
}

}  // namespace ui
