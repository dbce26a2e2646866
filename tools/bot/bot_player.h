#pragma once
// Plays one level to its end on the live level: the board, the monster and the battle data of
// the client, every move delivered as pointer presses through the tap script (the board, the
// prop buttons, the discolor's choices), frames stepped on the virtual clock. The level ends at
// "DeskLock", as in the game, and is won when the monster is dead by then.

#include <array>
#include <cstdint>
#include <string>

#include "tools/bot/bot_action.h"

namespace engine {
class App;
}

namespace tools {

class BotEntry;
class BotPolicy;

struct BotRun {
    int LevelId = 0;
    std::array<int, 5> Attack{10, 10, 10, 10, 10};
    std::uint32_t Seed = 1;
    BotProps Props;
    bool Skills = true;  // false: the monster never uses its skill (what the skill costs)
    int Bonus = 0;       // a revive's bonus, as the level's buffer type (0: a first play)
};

struct BotRunResult {
    bool Ok = false;  // false: the level could not be played (Error says why)
    bool Won = false;
    int Taps = 0;  // moves made, props included
    int PropsUsed = 0;
    int FirstKillTap = 0;  // the move after which the monster was dead; 0 when it lived
    int Stars = 0;         // star levels earned, at most 3 count for the level
    int Score = 0;
    long long Damage = 0;                  // all crushes together, also after the monster died
    long long Cells = 0;                   // cells hit, as the server counts them for tasks
    int Bombs = 0;                         // bombs made
    std::array<long long, 5> ColourExp{};  // sum of n squared per colour, as the server counts it
    std::string Error;
};

class BotPlayer {
public:
    // Moves beyond this end the level as lost (a board that never locks would loop forever).
    static constexpr int S_MaxMoves = 600;

    BotPlayer(engine::App& app, BotEntry& entry) : _app(app), _entry(entry) {}
    BotRunResult Play(const BotRun& run, BotPolicy& policy);

private:
    // Steps frames until the board takes a move again or the level has locked; false when the
    // frame loop stopped or the virtual time ran out.
    bool Settle(const bool& locked);

    engine::App& _app;
    BotEntry& _entry;
};

}  // namespace tools
