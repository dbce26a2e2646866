#pragma once
// A casual player who spends: it taps the biggest selection on the board, as the greedy player
// does, and when the board runs poor with the monster alive it uses a prop it holds where the
// prop clearly beats tapping on (the look-ahead player's judgement of props).

#include "tools/bot/greedy_policy.h"
#include "tools/bot/look_ahead_policy.h"

namespace tools {

class SpenderPolicy : public LookAheadPolicy {
public:
    static constexpr const char* S_Name = "spender";
    std::string Name() const override { return S_Name; }
    std::optional<BotAction> Choose(const BotTurn& turn) override;

private:
    GreedyPolicy _taps;  // its taps between props
};

}  // namespace tools
