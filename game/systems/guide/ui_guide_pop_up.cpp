/*
 * Keeps _curPageIndex between 0 and kPageCount - 1 and shows the one page object that matches it.
 * OnResourceLoaded gathers the buttons and pages, "RefreshData" draws the starting page, and back
 * or next steps the index and draws again through ShowPage. Closing is left to the owner, which is
 * told with "ClosePopUp".
 */
#include "game/systems/guide/ui_guide_pop_up.h"

#include "engine/render/text.h"
#include "engine/scene/game_object.h"
#include "ui/widget/ui_button.h"

namespace game {

void UIGuidePopUp::OnResourceLoaded() {
    _uiBackBtnButton = GetComponent<ui::UIButton>(ElemBackBtn);
    _uiNextBtnButton = GetComponent<ui::UIButton>(ElemNextBtn);
    _uiDescTextText = GetComponent<engine::Text>(ElemDesc);
    // Pages are found by consecutive element ids, page 0 at element 3 and page 4 at element 7, so
    // the layout must list them in reading order.
    for (int i = 0; i < kPageCount; ++i)
        _guideRects[static_cast<std::size_t>(i)] = GetGameObject(ElemFirstPage + i);
}

void UIGuidePopUp::OnInitialize(const std::any& parameter) {
    (void)parameter;
    _curPageIndex = 0;
}

void UIGuidePopUp::OnUpdateUI(const std::string& id, const std::any& param) {
    (void)param;
    if (id == "RefreshData") ShowPage();
}

// The limits are tested here as well as in the button visibility: on page 4 the next test is 4 <
// 4, so the action is ignored and the index stays inside _guideRects.
void UIGuidePopUp::OnAction(const std::string& id, const std::any& param) {
    if (id == "CloseBtn") {
        SendAction("ClosePopUp", param);
    } else if (id == "BackBtn" && _curPageIndex > 0) {
        --_curPageIndex;
        ShowPage();
    } else if (id == "NextBtn" && _curPageIndex < kPageCount - 1) {
        ++_curPageIndex;
        ShowPage();
    }
}

void UIGuidePopUp::ShowPage() {
    if (_uiBackBtnButton) _uiBackBtnButton->GetGameObject()->SetActive(_curPageIndex > 0);
    if (_uiNextBtnButton) _uiNextBtnButton->GetGameObject()->SetActive(_curPageIndex < kPageCount - 1);
    for (int i = 0; i < kPageCount; ++i) {
        if (engine::GameObject* page = _guideRects[static_cast<std::size_t>(i)])
            page->SetActive(i == _curPageIndex);
    }
}

bool UIGuidePopUp::IsPageShown(int page) const {
    if (page < 0 || page >= kPageCount) return false;
    const engine::GameObject* go = _guideRects[static_cast<std::size_t>(page)];
    return go != nullptr && go->ActiveSelf();
}

bool UIGuidePopUp::IsBackShown() const {
    return _uiBackBtnButton != nullptr && _uiBackBtnButton->GetGameObject()->ActiveSelf();
}

bool UIGuidePopUp::IsNextShown() const {
    return _uiNextBtnButton != nullptr && _uiNextBtnButton->GetGameObject()->ActiveSelf();
}

}  // namespace game
