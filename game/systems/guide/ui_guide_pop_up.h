#pragma once
// The guide: five pages of how to play, turned with the back and next buttons.

#include <array>
#include <string>

#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace ui {
class UIButton;
}

namespace game {

class UIGuidePopUp : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "Guide/UIGuidePopUp";
    static constexpr int kPageCount = 5;
    enum Element : int { ElemBackBtn = 0, ElemNextBtn = 1, ElemDesc = 2, ElemFirstPage = 3 };

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnInitialize(const std::any& parameter) override;
    void OnUpdateUI(const std::string& id, const std::any& param) override;
    void OnAction(const std::string& id, const std::any& param) override;

    int CurPageIndex() const { return _curPageIndex; }
    bool IsPageShown(int page) const;
    bool IsBackShown() const;
    bool IsNextShown() const;

private:
    void ShowPage();

    ui::UIButton* _uiBackBtnButton = nullptr;
    ui::UIButton* _uiNextBtnButton = nullptr;
    // Part of the layout; the pages carry their own texts.
    engine::Text* _uiDescTextText = nullptr;
    std::array<engine::GameObject*, kPageCount> _guideRects{};
    int _curPageIndex = 0;
};

}  // namespace game
