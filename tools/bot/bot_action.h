#pragma once
// One move of the bot: a tap on a board place, or a prop with its target.

namespace tools {

struct BotAction {
    enum class Kind { Tap, Hammer, Switch, Discolor };
    Kind What = Kind::Tap;
    int Row = 0;
    int Col = 0;
    int Choice = 0;  // the discolor's choice, 0 to 3

    static BotAction Tap(int row, int col) { return {Kind::Tap, row, col, 0}; }
};

// Props the bot may still use in the level in play.
struct BotProps {
    int Hammer = 0;
    int Switch = 0;
    int Discolor = 0;
    bool Any() const { return Hammer > 0 || Switch > 0 || Discolor > 0; }
};

}  // namespace tools
