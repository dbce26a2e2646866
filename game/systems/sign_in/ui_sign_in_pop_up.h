#pragma once
// The sign-in window: the seven days of the calendar, and a tap on today's day to claim it.
// Until today is claimed the only way out is signing in; the close button shows once it is (or
// once a sign-in has failed, so a refusing server never traps the player).

#include <any>
#include <string>

#include "engine/core/math.h"
#include "ui/wnd/ui_wnd_class.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace ui {
class UIButton;
class UIListView;
class UIListViewItem;
}  // namespace ui

namespace game {

class SignInData;

class UISignInPopUp : public ui::UIWndClass {
public:
    static constexpr const char* kPath = "SignIn/UISignInPopUp";
    enum Element : int {
        ElemScrollViewListView = 0,
        ElemCloseBtn = 1,
        ElemSignInBtn = 2,
        ElemDoubleSignInBtn = 3,
        ElemDoubleSignInText = 4,
        ElemTempSign = 5,
    };
    // Elements of a day cell.
    enum Cell : int {
        CellReachedFrame = 0,
        CellNotReachedFrame = 1,
        CellSpecialFrame = 2,
        CellLabel = 3,
        CellDay = 4,
        CellIcon = 5,
        CellCount = 6,
        CellClaimable = 7,
        CellSpecialMark = 8,
        CellClaimedMark = 9,
        CellSpecialClaimedMark = 10,
        CellStamp = 11,
    };
    static constexpr int kLoopCount = 7;
    static constexpr engine::Color kNormalTextColor{0.0f, 0.5019608f, 0.7882353f, 1.0f};
    static constexpr engine::Color kSpecialTextColor{0.8117647f, 0.4117647f, 0.0f, 1.0f};
    static constexpr const char* kDoubleTextId = "10803";
    static constexpr const char* kSpecialDoubleTextId = "10804";

    std::string GetPath() const override { return kPath; }
    void OnResourceLoaded() override;
    void OnInitialize(const std::any& parameter) override;
    void OnUninitialize() override;
    void OnUpdateUI(const std::string& id, const std::any& param) override;
    void OnAction(const std::string& id, const std::any& param) override;

    ui::UIListView* List() const { return _uiScrollViewListView; }
    // "x" and the count in its shortest decimal form.
    static std::string CountText(float count);

private:
    void RefreshView();
    void SetDoubleCaption();
    void FillCell(ui::UIListViewItem* item) const;
    void PlayStamp();
    static const SignInData* Data();

    ui::UIListView* _uiScrollViewListView = nullptr;
    ui::UIButton* _uiCloseBtnButton = nullptr;
    ui::UIButton* _uiSignInBtnButton = nullptr;
    ui::UIButton* _uiDoubleSignInBtnButton = nullptr;
    engine::Text* _uiDoubleSignInTextText = nullptr;
    engine::RectTransform* _uiTempSignRectTransform = nullptr;
    int _languageListener = 0;
    bool _signInFailed = false;
};

}  // namespace game
