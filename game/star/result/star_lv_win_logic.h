#pragma once
// Owns the win window for the level visit: opens it with the visit's result and passes the
// player's choice (next level or lobby) back to the visit.

#include <any>
#include <memory>
#include <string>

#include "game/star/result/star_win_ui_info.h"

namespace game {

class StarLvRoot;
class UIStarWinPopUp;

class StarLvWinLogic {
public:
    StarLvWinLogic();
    ~StarLvWinLogic();
    StarLvWinLogic(const StarLvWinLogic&) = delete;
    StarLvWinLogic& operator=(const StarLvWinLogic&) = delete;

    void Init(StarLvRoot& root);
    // Forgets the visit and closes the window if one is open.
    void UnInit();

    void DoWin();
    // Nothing when a win window is already open.
    void ShowWinPopUp(const StarWinUIInfo& uiData);
    void OnWinPopUpAction(const std::string& key, const std::any& param);

    UIStarWinPopUp* WinPopUp() const { return _winPopUp.get(); }

private:
    void CloseWinPopUp();

    StarLvRoot* _rootLogic = nullptr;
    std::shared_ptr<UIStarWinPopUp> _winPopUp;
};

}  // namespace game
