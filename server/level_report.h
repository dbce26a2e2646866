#pragma once
// A level report read and checked against what one board can produce, before the player's
// document is touched, with the sums the rules apply.

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/core/json_record.h"
#include "protocol/lv_end_proto.h"
#include "server/game_tables.h"
#include "server/player_record.h"
#include "server/rule_answer.h"

namespace server {

struct LevelReport {
    // Limits of a plausible level report.
    static constexpr int S_MaxCrushes = 2000;
    static constexpr int S_MaxCellsPerCrush = 100;
    static constexpr int S_MinCellsPerCrush = 2;
    static constexpr int S_MaxPropUses = 1000;
    // No honest game comes near it, and it keeps a cheat far from the end of the int range.
    static constexpr int64_t S_MaxReportScore = 10'000'000;

    protocol::LvEndProto::LvEndReq Req;
    int64_t Cells = 0;      // cells of all crushes
    int64_t BaseScore = 0;  // the sum of each crush's cells squared, before the multiplier
    int64_t Bombs = 0;
    int64_t BombMakers = 0;  // crushes large enough to make a bomb
    int64_t PropUses = 0;
    std::array<int64_t, kColorCount + 1> Exp{};  // colour experience earned, by colour

    bool Win() const { return Req.is_success == 1; }
    int Stars() const { return std::min(Req.star_level, 3); }
    int64_t Score(int64_t scoreMult) const { return BaseScore * std::max<int64_t>(0, scoreMult); }

    // Reads the body into `out`; a refusal (101 for a missing member, 106 for an impossible
    // report) when it cannot be played, else an answer with code 0.
    static RuleAnswer Read(const engine::json::Json& body, const GameTables& tables, LevelReport& out);

    // Whether the player could have played it (106 otherwise): the crushes dealt, with the
    // player's own colour attacks, the damage a win needs; the cells of all crushes fit the hit
    // points the level can hold: its pool, the bombs made, the discolors the player took and
    // the monster skill's uses on the turns its threshold and cooldown allow. As every crush
    // takes two cells or more and at most the board, the score is bounded with them. The report
    // does not say which revive bonus a replay was made with, so after a paid revive any one of
    // them may explain it.
    RuleAnswer CheckEarned(const LevelRule& level, const PlayerState& player, int64_t scoreMult, bool revive,
                           const GameTables& tables) const;

private:
    RuleAnswer CheckEarnedWith(const LevelRule& level, const PlayerState& player, const ReviveBonus& bonus,
                               const GameTables& tables) const;
    // Whether the skill's turn may fire with this many of the monster's hit points left.
    static bool SkillMayFire(int64_t hpLeft, const LevelRule& level);
};

}  // namespace server
