#pragma once
// Our own deterministic generator: xorshift128 seeded through splitmix, with integer and float
// mappings that give the same sequence for a seed on every platform and compiler.

#include <array>
#include <cstdint>

namespace engine {

class RandomGenerator {
public:
    explicit RandomGenerator(uint32_t seed = 0) { InitState(seed); }
    void InitState(uint32_t seed);
    uint32_t NextUInt();
    // Integer in [min, maxExclusive); min when maxExclusive <= min.
    int Range(int min, int maxExclusive);
    // Float in [min, maxInclusive].
    float Range(float min, float maxInclusive);
    // Float in [0, 1], both ends included.
    float Value();

    using State = std::array<uint32_t, 4>;
    State GetState() const { return _s; }
    void SetState(const State& s);

private:
    State _s{};
};

// The process-wide generator. Tests and tools inject their own to replay a level exactly.
class Random {
public:
    static void InitState(uint32_t seed) { Generator().InitState(seed); }
    static int Range(int min, int maxExclusive) { return Generator().Range(min, maxExclusive); }
    static float Range(float min, float maxInclusive) { return Generator().Range(min, maxInclusive); }
    static float Value() { return Generator().Value(); }
    static RandomGenerator::State GetState() { return Generator().GetState(); }
    static void SetState(const RandomGenerator::State& s) { Generator().SetState(s); }

    // nullptr restores the built-in generator. The generator must outlive its use here.
    static void SetGenerator(RandomGenerator* generator);
    static RandomGenerator& Generator();
};

}  // namespace engine
