#pragma once
// A player who thinks a few taps ahead: it tries the biggest groups on a copy of the level,
// and the biggest groups after each of them, and takes the first tap of the line that does
// the most of the damage still needed (then the most star levels), keeping a board that can
// still be crushed. When the board runs poor it also weighs its props: a hammer on one cell, a
// discolor of one cell to each of its choices, a switch of the whole board.

#include "tools/bot/bot_board.h"
#include "tools/bot/bot_policy.h"

namespace tools {

class LookAheadPolicy : public BotPolicy {
public:
    static constexpr const char* S_Name = "lookahead";
    // How many of the biggest moves are tried at the first tap and at the second.
    static constexpr size_t S_RootWidth = 12;
    static constexpr size_t S_NextWidth = 6;
    static constexpr int S_Depth = 2;

    std::string Name() const override { return S_Name; }
    std::optional<BotAction> Choose(const BotTurn& turn) override;

protected:
    // When the board runs poor and the monster lives: the prop that clearly beats tapping on,
    // judged one tap deep on both sides; none otherwise.
    std::optional<BotAction> PropWorthIt(BotBoard& board, const BotProps& props, long long remaining,
                                         double starWorth);

private:
    struct Scored {
        double Value = 0;
        std::optional<BotAction> Action;
    };
    // The best value of the lines from this board, depth taps deep; remaining is the monster's
    // hit points still to take.
    double Search(BotBoard& board, int depth, long long remaining, double starWorth);
    Scored BestTap(BotBoard& board, int depth, long long remaining, double starWorth);
    Scored BestProp(const BotBoard& board, const BotProps& props, long long remaining, double starWorth);
};

}  // namespace tools
