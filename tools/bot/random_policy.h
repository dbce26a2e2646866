#pragma once
// A player who taps any place that crushes something, each such place alike.

#include "tools/bot/bot_policy.h"

namespace tools {

class RandomPolicy : public BotPolicy {
public:
    static constexpr const char* S_Name = "random";
    std::string Name() const override { return S_Name; }
    std::optional<BotAction> Choose(const BotTurn& turn) override;
};

}  // namespace tools
