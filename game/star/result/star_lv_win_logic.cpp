/*
 * Shows the level's result and turns the player's choice into a call on the visit. DoWin fetches
 * the data from the visit, so it does nothing before Init or after UnInit, while ShowWinPopUp
 * works from the data it is given.
 */
#include "game/star/result/star_lv_win_logic.h"

#include "game/star/result/star_lv_root.h"
#include "game/star/result/ui_star_win_pop_up.h"
#include "ui/wnd/ui_wnd_helper.h"

namespace game {

StarLvWinLogic::StarLvWinLogic() = default;
// Closes the window first, as its callback points at this object.
StarLvWinLogic::~StarLvWinLogic() { UnInit(); }

void StarLvWinLogic::Init(StarLvRoot& root) { _rootLogic = &root; }

void StarLvWinLogic::UnInit() {
    _rootLogic = nullptr;
    CloseWinPopUp();
}

void StarLvWinLogic::DoWin() {
    if (_rootLogic == nullptr) return;
    ShowWinPopUp(_rootLogic->GetWinUIData());
}

void StarLvWinLogic::ShowWinPopUp(const StarWinUIInfo& uiData) {
    if (_winPopUp) return;
    // Pooled: the player sees this window after most levels.
    _winPopUp = ui::UIWndHelper::CreateWndClass<UIStarWinPopUp>(
        [this](const std::string& key, const std::any& param) { OnWinPopUpAction(key, param); }, uiData,
        true);
}

// The window is closed before the visit moves on, so the next win can open a new one. Other keys
// leave it open.
void StarLvWinLogic::OnWinPopUpAction(const std::string& key, const std::any&) {
    StarLvRoot* root = _rootLogic;
    if (key == "GoNext") {
        CloseWinPopUp();
        if (root) root->DoNextLv();
    } else if (key == "GoLobby") {
        CloseWinPopUp();
        if (root) root->DoOverBack();
    }
}

void StarLvWinLogic::CloseWinPopUp() { ui::UIWndHelper::DisposeWndClass(_winPopUp); }

}  // namespace game
