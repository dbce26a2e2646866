#pragma once
// The argument of a change into the level state.

#if __has_include("game/star/star_game_mode.h")
#include "game/star/star_game_mode.h"
#else
namespace game {
// Until the level code arrives: the same three modes.
enum class StarGameMode : int { TestLv = 0, Normal = 1, Challenge = 2 };
}  // namespace game
#endif

namespace game {

struct StarStateArg {
    bool IsHangUpGoOn = false;
    StarGameMode Mode = StarGameMode::Normal;
    int LevelId = 0;
};

}  // namespace game
