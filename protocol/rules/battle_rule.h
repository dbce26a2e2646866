#pragma once
// The damage and score of a crush and the revive bonuses, in one place for the client that
// plays a level, the server that checks its report and the tools that simulate it.

#include <cstdint>

namespace protocol {

class BattleRule {
public:
    // Every colour c hit n times deals totalCells × attack(c) × n; attackOf(c) is 0 for a colour
    // without attack (colour 0, a bomb's own cell). Counts: (colour, count) pairs.
    template <class Counts, class AttackOf>
    static int64_t CrushDamage(const Counts& colorCounts, int totalCells, AttackOf&& attackOf) {
        int64_t damage = 0;
        for (const auto& [color, count] : colorCounts)
            damage += int64_t{totalCells} * attackOf(color) * int64_t{count};
        return damage;
    }
    // totalCells² × the score multiplier.
    static int64_t CrushScore(int totalCells, int64_t scoreMult) {
        return int64_t{totalCells} * totalCells * scoreMult;
    }

    // The revive bonuses: a fraction of a value truncated toward zero, in single precision as
    // the configured fractions are.
    static int ReducedHp(int hp, float hpReduce);
    static int BoostedAttack(int attack, float attackAdd);
    // A cell kind's count in the pool of a level made with the cell bonus (multiplier
    // 1 + gridAdd, rounded down).
    static int BoostedPoolCount(int count, float gridAdd);
    // trunc(fraction × value); a product past the int range gives the range's end.
    static int TruncatedShare(float fraction, int value);
    // A sum past the int range stays at its end instead of wrapping.
    static int SaturatedInt(int64_t value);
};

}  // namespace protocol
