#pragma once
// How a level is played: test play (from the test entry only), a normal level or a challenge.

namespace game {

enum class StarGameMode : int {
    TestLv = 0,
    Normal = 1,
    Challenge = 2,
};

}  // namespace game
