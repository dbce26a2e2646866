#pragma once
// Everything mutable about one player, kept as one JSON document in the player's row: one read
// and one write per request, and the same on both storage backends. The lists' entries keep
// their short stored keys (a player with many levels writes "s" and "st" thousands of times).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/json_record.h"

namespace server {

struct StateItem {
    int prop_id = 0;
    int64_t count = 0;
    MT_RECORD_AS(StateItem, (prop_id, "p"), (count, "n"));
};

struct StateColor {
    int color = 0;    // 1..5
    int lv = 1;       // attack level
    int64_t exp = 0;  // total colour experience
    MT_RECORD_AS(StateColor, (color, "c"), (lv, "lv"), (exp, "exp"));
};

struct StateStage {
    int stage_id = 0;
    int stars = 0;  // best stars, 0..3; present once the level was won
    MT_RECORD_AS(StateStage, (stage_id, "s"), (stars, "st"));
};

struct StateSignIn {
    int cycle = 0;          // days claimed in the current seven-day cycle
    int64_t last_day = -1;  // UTC day number of the last claim
    MT_RECORD(StateSignIn, cycle, last_day);
};

struct StateDaily {
    int64_t day = -1;                // UTC day these counters belong to
    std::vector<int64_t> counters;   // by metric - 1
    std::vector<int> claimed_tasks;  // task ids claimed that day
    MT_RECORD(StateDaily, day, counters, claimed_tasks);
};

struct StateAchievement {
    int achievement_id = 0;
    int lv = 0;  // levels claimed
    MT_RECORD_AS(StateAchievement, (achievement_id, "a"), (lv, "lv"));
};

struct PlayerState {
    int last_stage_id = 0;
    std::vector<StateItem> bag;
    std::vector<StateColor> colors;
    std::vector<StateStage> stages;
    StateSignIn sign_in;
    StateDaily daily;
    std::vector<int64_t> totals;  // lifetime counters by metric - 1
    std::vector<StateAchievement> achievements;
    int revives = 0;  // revives paid for and not yet played: the next level report may carry the bonus
    std::vector<std::string> cd_keys;  // digests of the redeem codes redeemed, never the codes
    // Discolor uses taken and not yet counted by a level report: those a report may count on.
    int discolors = 0;
    MT_RECORD(PlayerState, last_stage_id, bag, colors, stages, sign_in, daily, totals, achievements, revives,
              cd_keys, discolors);
};

}  // namespace server
