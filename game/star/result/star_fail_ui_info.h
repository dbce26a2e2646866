#pragma once
// What the fail window shows: the three revive bonuses, already written as the player reads them.

#include <string>

namespace game {

struct StarFailUIInfo {
    // Coins a revive costs, whichever bonus is chosen.
    static constexpr int kReviveCoinCnt = 100;

    std::string HpSubDesc;
    std::string GridAddDesc;
    std::string AttAddDesc;
};

}  // namespace game
