/*
 * Computes battle bonuses in single precision and brings the results back to int. Shares are
 * truncated first, then added or subtracted in 64 bits, so the sum cannot overflow before it is
 * clamped.
 */
#include "protocol/rules/battle_rule.h"

#include <cmath>
#include <limits>

namespace protocol {

int BattleRule::SaturatedInt(int64_t value) {
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int BattleRule::TruncatedShare(float fraction, int value) {
    const float product = fraction * static_cast<float>(value);
    if (std::isnan(product)) return 0;
    // The largest int has no exact float; 2147483648 is the first float past the range, and
    // casting it would be undefined.
    if (product >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (product <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(product);
}

int BattleRule::ReducedHp(int hp, float hpReduce) {
    return SaturatedInt(int64_t{hp} - TruncatedShare(hpReduce, hp));
}

int BattleRule::BoostedAttack(int attack, float attackAdd) {
    return SaturatedInt(int64_t{attack} + TruncatedShare(attackAdd, attack));
}

int BattleRule::BoostedPoolCount(int count, float gridAdd) {
    const float product = std::floor((1.0f + gridAdd) * static_cast<float>(count));
    // Written as a negation so that NaN also gives 0. A count of 10 with gridAdd 0.25 makes 12.5,
    // floored to 12.
    if (!(product > 0.0f)) return 0;
    if (product >= 2147483648.0f) return std::numeric_limits<int>::max();
    return static_cast<int>(product);
}

}  // namespace protocol
