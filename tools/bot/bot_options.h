#pragma once
// The bot's command line.

#include <optional>
#include <string>
#include <vector>

namespace tools {

struct BotOptions {
    std::string Levels;  // "10001-10010,10020"; empty: every level of the table
    std::vector<std::string> Policies{"greedy"};
    int Runs = 20;
    unsigned Seed = 1;
    bool Progressive = true;  // else every colour attacks with Attack
    int Attack = 10;
    std::string ProgressPolicy = "greedy";  // the player who earns the progressive attack
    int PropsEach = 1;                      // hammers, switches and discolors per level
    int PropKind = 0;                       // --prop-kind: only props of this id (0: all three)
    // --bases: this many seed bases from Seed on, each with its own progression, in one report:
    // the attack a player has varies with the player's own plays.
    int Bases = 1;
    // --boss-prop: the progression player takes one prop of this id into every boss, bought
    // when its bag holds none (0: it plays without props).
    int BossProp = 0;
    // --replays-per-day: the progression begins each day replaying this many won levels that
    // lack their third star (0: it only moves on).
    int ReplaysPerDay = 0;
    int Jobs = 0;  // 0: one worker per core
    float FixedDt = 0.1f;
    std::string TablesDir;
    std::string JsonPath;
    std::string PlotPath;
    std::string TargetsPath;  // the level parameters whose target win rates the plot shows
    bool Quiet = false;
    bool Skills = true;  // --no-skills: the monsters never use their skills
    // --bonus: every measured play is made as a revive with this bonus (the level's buffer
    // type: 1 hit points, 2 cells, 3 attack; 0 none). A revive replays the level on a new
    // board, so its chance is the win rate of such plays.
    int Bonus = 0;
    bool Help = false;

    // --held-out: seeds of a set the levels were never fitted on (the fitting uses bases
    // below it), so a claim can be checked on boards it was not made for.
    static constexpr unsigned S_HeldOutSeed = 1000;

    static constexpr const char* S_Usage =
        "Usage: monstertiles-bot [options]\n"
        "  --levels LIST       level ids, e.g. 10001-10010,10020 (default: every level)\n"
        "  --policy LIST       random, greedy, spender, lookahead (comma-separated; default\n"
        "                      greedy)\n"
        "  --runs N            seeded plays per level and policy (default 20)\n"
        "  --seed N            first seed (default 1)\n"
        "  --attack N|progressive  every colour's attack, or what a player has on reaching\n"
        "                      each level, playing every level once in order (default)\n"
        "  --progress-policy P the player of that progression (default greedy)\n"
        "  --props N           hammers, switches and discolors per level (default 1)\n"
        "  --no-props          none\n"
        "  --prop-kind K       only props of kind hammer, switch or discolor\n"
        "  --bases N           N seed bases from the seed on, each with its own progression\n"
        "  --boss-prop K       the progression takes a prop (hammer, switch, discolor) into\n"
        "                      every boss, bought when its bag has none\n"
        "  --replays-per-day N the progression begins each day replaying N won levels that lack\n"
        "                      their third star (default 0)\n"
        "  --no-skills         the monsters never use their skills (what a skill costs)\n"
        "  --held-out          seeds the levels were not fitted on (--seed 1000; every seed base\n"
        "                      from 1000 on is held out)\n"
        "  --bonus B           every play as a revive with bonus hp, grid or attack\n"
        "  --jobs N            worker processes (default: one per core)\n"
        "  --dt S              virtual seconds per frame (default 0.1)\n"
        "  --tables DIR        play with the table files of DIR instead of the packaged ones\n"
        "  --json FILE         the figures as JSON\n"
        "  --plot FILE         a PNG of win rate against level number, one line per policy\n"
        "  --targets FILE      the plot also shows the greedy player's target win rates of\n"
        "                      these level parameters (tools/levelgen/levels.json)\n"
        "  --quiet             no progress on stderr\n"
        "  --version           print the version and exit\n";

    // The buffer type of a --bonus name; 0 for an unknown one.
    static int BonusOf(const std::string& name);
    // The prop id of "hammer", "switch" or "discolor"; 0 for another name.
    static int PropOf(const std::string& name);
    // Nullopt with error set for a malformed command line.
    static std::optional<BotOptions> Parse(const std::vector<std::string>& args, std::string& error);
    // The level ids of Levels among the table's ids, in table order; error names an id the
    // table does not hold.
    static std::optional<std::vector<int>> SelectLevels(const std::string& levels,
                                                        const std::vector<int>& table, std::string& error);
};

}  // namespace tools
