#pragma once
// Owns the fail window for the level visit: describes the revive bonuses, opens the window, and
// on the player's choice either pays for a revive and replays the level or goes to the lobby.

#include <any>
#include <memory>
#include <string>

#include "game/star/result/star_fail_ui_info.h"

namespace game {

class StarLvRoot;
class UIStarFailPopUp;

class StarLvFailLogic {
public:
    // The bubble when the player cannot pay for a revive ("金币不足!").
    static constexpr const char* kNoCoinTipTextId = "10418";
    // Where the consumption report says the coins went.
    static constexpr int kReviveConsumeSource = 0;

    StarLvFailLogic();
    ~StarLvFailLogic();
    StarLvFailLogic(const StarLvFailLogic&) = delete;
    StarLvFailLogic& operator=(const StarLvFailLogic&) = delete;

    void Init(StarLvRoot& root);
    // Forgets the visit and closes the window if one is open.
    void UnInit();

    void DoFail();
    void OnFailPopUpAction(const std::string& key, const std::any& param);

    // The three bonus texts from the global table's revive values.
    static StarFailUIInfo MakeFailUIInfo();
    // pattern with "{0:0%}" replaced by fraction as a whole percentage: ("HP-{0:0%}", 0.1) -> "HP-10%".
    static std::string FormatPercent(const std::string& pattern, float fraction);

    UIStarFailPopUp* FailPopUp() const { return _failPopUp.get(); }

private:
    void CloseFailPopUp();

    StarLvRoot* _rootLogic = nullptr;
    std::shared_ptr<UIStarFailPopUp> _failPopUp;
};

}  // namespace game
