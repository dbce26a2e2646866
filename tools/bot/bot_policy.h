#pragma once
// How the bot picks its next move. A policy sees the level as it stands between turns and the
// props it may still use, and answers with a move, or none when nothing can be crushed.

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tools/bot/bot_action.h"

namespace game {
class StarGame;
}

namespace tools {

struct BotTurn {
    game::StarGame& Game;
    BotProps Props;     // what may still be used; the policy never goes beyond it
    std::mt19937& Rng;  // the run's own draws, apart from the game's
};

class BotPolicy {
public:
    virtual ~BotPolicy() = default;
    virtual std::string Name() const = 0;
    virtual std::optional<BotAction> Choose(const BotTurn& turn) = 0;

    // "random", "greedy", "spender" or "lookahead"; nullptr for any other name.
    static std::unique_ptr<BotPolicy> Make(const std::string& name);
    static const std::vector<std::string>& Names();
};

}  // namespace tools
