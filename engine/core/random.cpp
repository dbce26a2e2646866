/*
 * Produces repeatable pseudo-random numbers from four 32-bit words of state. InitState or SetState
 * fills the words, NextUInt steps them, and the mappings turn draws into ranges. Random forwards
 * to an injected generator or a built-in one.
 */
#include "engine/core/random.h"

namespace engine {

namespace {
uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
RandomGenerator* g_generator = nullptr;
}  // namespace

void RandomGenerator::InitState(uint32_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix64(x), b = SplitMix64(x);
    _s = {static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
          static_cast<uint32_t>(b >> 32)};
    if ((_s[0] | _s[1] | _s[2] | _s[3]) == 0) _s[0] = 1;
}

void RandomGenerator::SetState(const State& s) {
    _s = s;
    // An all-zero state would return zeros forever.
    if ((_s[0] | _s[1] | _s[2] | _s[3]) == 0) _s[0] = 1;
}

uint32_t RandomGenerator::NextUInt() {
    uint32_t t = _s[0] ^ (_s[0] << 11);
    _s[0] = _s[1];
    _s[1] = _s[2];
    _s[2] = _s[3];
    _s[3] = _s[3] ^ (_s[3] >> 19) ^ (t ^ (t >> 8));
    return _s[3];
}

int RandomGenerator::Range(int min, int maxExclusive) {
    // An empty range returns before drawing, so it leaves the sequence where it was.
    if (maxExclusive <= min) return min;
    // Computed in 64 bits because the span can reach 4294967295, beyond an int. For Range(-2, 3)
    // the span is 5, and a draw of 13 gives 13 % 5 = 3, so the result is 1.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(NextUInt() % span));
}

float RandomGenerator::Range(float min, float maxInclusive) { return min + (maxInclusive - min) * Value(); }

float RandomGenerator::Value() {
    // 23 bits map exactly onto floats, so both 0 and 1 are reachable and nothing rounds past 1.
    return static_cast<float>(NextUInt() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu);
}

void Random::SetGenerator(RandomGenerator* generator) { g_generator = generator; }

RandomGenerator& Random::Generator() {
    // Built on first use with seed 0, so an unseeded run repeats the same sequence.
    static RandomGenerator builtIn(0);
    return g_generator ? *g_generator : builtIn;
}

}  // namespace engine
