#pragma once
// A private copy of the level in play for the look-ahead to try moves on. It plays them
// through the board's own turn logic (StarDesk bound without graphics) and the battle data's
// crush rule, and leaves the battle data's statistics and the random generator as they were,
// so trying a move changes nothing of the level being played.

#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "engine/core/random.h"
#include "game/star/lv_info.h"

namespace game {
class StarDesk;
}

namespace tools {

class BotBoard {
public:
    // One place per group that can be crushed, and every bomb.
    struct Move {
        int Row = 0;
        int Col = 0;
        int Size = 0;  // cells hit (a bomb: its blasts' cells and bombs)
        bool Bomb = false;
        int Stars = 0;  // star levels its cells would give
    };
    // What one move did.
    struct Outcome {
        long long Damage = 0;
        int Stars = 0;
        bool Locked = false;
    };

    explicit BotBoard(const game::LvInfo& lv);
    BotBoard(const BotBoard& other);
    BotBoard& operator=(const BotBoard&) = delete;
    ~BotBoard();

    // From now on the moves tried here draw from a generator of their own, seeded from rng,
    // not from the game's: a player sees the board, never the game's coming draws, so a search
    // on this copy guesses which cells refill the board instead of knowing them.
    void UseOwnDraws(std::mt19937& rng);

    std::vector<Move> Moves();
    Outcome Tap(int row, int col);
    // The hammer: a bomb goes off as if tapped; any other cell is taken off and the board
    // settles and refills.
    Outcome Hammer(int row, int col);
    void Discolor(int row, int col, int newCfgId);
    // The switch: every cell to a random place, then the board settles.
    void Switch();

    const game::LvInfo& Lv() const { return *_lv; }
    long long MonsterHp() const { return _monsterHp; }
    // What crushing every group as it stands would deal, a rough worth of the board.
    long long Potential();
    // The star levels of the groups that can be crushed as the board stands.
    int StarsInReach();

private:
    void Settle();
    // Runs a move on the board's own draws, when it has them.
    template <typename Step>
    void WithOwnDraws(Step&& step);

    std::shared_ptr<game::LvInfo> _lv;
    std::unique_ptr<game::StarDesk> _desk;
    long long _monsterHp = 0;  // what is left of it after the moves tried here
    std::optional<engine::RandomGenerator::State> _ownDraws;
};

}  // namespace tools
