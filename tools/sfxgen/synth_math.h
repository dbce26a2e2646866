#pragma once
// The arithmetic of the synthesiser, built from +, -, * and / only, so that a description
// renders to the same bytes on every machine and compiler (library sine and power functions
// may differ in their last bit between C libraries).

#include <cstdint>

namespace sfx {

constexpr double kPi = 3.14159265358979323846;
// 2^(1/12): one equal-tempered semitone.
constexpr double kSemitone = 1.0594630943592952646;

// sin(2 pi x) for any x, from the fraction of x; an odd polynomial, error below 1e-6.
inline double SinCycles(double x) {
    double f = x - static_cast<double>(static_cast<int64_t>(x));
    if (f < 0.0) f += 1.0;
    // Fold to a quarter wave: t in [-0.25, 0.25] with the same sine.
    double t = f;
    if (t > 0.75) {
        t -= 1.0;
    } else if (t > 0.25) {
        t = 0.5 - t;
    }
    const double a = 2.0 * kPi * t;
    const double a2 = a * a;
    // Taylor terms to a^11 on [-pi/2, pi/2].
    return a *
           (1.0 - a2 / 6.0 * (1.0 - a2 / 20.0 * (1.0 - a2 / 42.0 * (1.0 - a2 / 72.0 * (1.0 - a2 / 110.0)))));
}

// 2^(n/12) for a whole number of semitones.
inline double Semitones(int n) {
    double r = 1.0;
    for (int i = 0; i < n; ++i) r *= kSemitone;
    for (int i = 0; i > n; --i) r /= kSemitone;
    return r;
}

// The frequency of a MIDI note (69 = A 440 Hz).
inline double MidiToHz(int note) { return 440.0 * Semitones(note - 69); }

// A small generator of its own (xorshift32), so noise is the same everywhere.
class NoiseSource {
public:
    explicit NoiseSource(uint32_t seed) : _state(seed != 0 ? seed : 0x9E3779B9u) {}
    // -1..1
    double Next() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<double>(_state) / 2147483647.5 - 1.0;
    }

private:
    uint32_t _state;
};

}  // namespace sfx
