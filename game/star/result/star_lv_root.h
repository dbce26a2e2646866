#pragma once
// What the win and fail windows' logics ask of the level visit that owns them. The level logic
// implements it; tests give the result logics a recording stand-in.

#include "game/star/result/star_win_ui_info.h"
#include "game/star/star_lv_buffer_type.h"

namespace game {

class StarLvRoot {
public:
    virtual ~StarLvRoot() = default;

    // The first level not yet passed.
    virtual void DoNextLv() = 0;
    // The level just played again from its start, with the chosen revive bonus.
    virtual void DoRePlay(StarLvBufferType buffer) = 0;
    // Through the curtain back to the lobby.
    virtual void DoOverBack() = 0;
    // Built from the last accepted level-end answer.
    virtual StarWinUIInfo GetWinUIData() const = 0;
};

}  // namespace game
