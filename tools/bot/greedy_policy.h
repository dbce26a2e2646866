#pragma once
// A player who always taps the biggest selection on the board, as the tap script's "auto" does.

#include "tools/bot/bot_policy.h"

namespace tools {

class GreedyPolicy : public BotPolicy {
public:
    static constexpr const char* S_Name = "greedy";
    std::string Name() const override { return S_Name; }
    std::optional<BotAction> Choose(const BotTurn& turn) override;
};

}  // namespace tools
