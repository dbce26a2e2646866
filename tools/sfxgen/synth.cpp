/*
 * Mixes a sound in a buffer of doubles and returns it as floats. Render sizes the buffer,
 * RenderVoice splits each voice into notes, RenderNote adds them in, and AddEcho then works on the
 * finished mix. The peak is measured last, after the echo has changed the levels, so voice gains
 * matter only relative to one another. In a looping sound, note tails and echo wrap round to the
 * start of the buffer.
 */
#include "tools/sfxgen/synth.h"

#include "tools/sfxgen/synth_math.h"

namespace sfx {

namespace {

// Rounds of a looping echo: each adds feedback^round of the sound, enough to settle.
constexpr int kEchoLaps = 4;

// Truncates towards zero, so 2.75 gives 0.75 but -2.75 gives -0.75; the waves that use it expect a
// phase of zero or more.
double Fraction(double x) { return x - static_cast<double>(static_cast<int64_t>(x)); }

double Abs(double x) { return x < 0.0 ? -x : x; }

double Clamp01(double x) { return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x); }

// Level of the envelope t seconds into a note held for `held` seconds. Decay and release fall
// along a square curve, which sounds more natural than a straight line.
double EnvelopeAt(const Envelope& e, double held, double t) {
    // The strict comparisons keep a zero attack or decay away from its division. Halfway through a
    // decay to sustain 0.2, u is 0.5 and the level is 0.2 + 0.8 * 0.25 = 0.4.
    auto holding = [&e](double s) {
        if (s < e.Attack) return s / e.Attack;
        if (s < e.Attack + e.Decay) {
            const double u = 1.0 - (s - e.Attack) / e.Decay;
            return e.Sustain + (1.0 - e.Sustain) * u * u;
        }
        return e.Sustain;
    };
    if (t < held) return holding(t);
    if (e.Release <= 0.0) return 0.0;
    const double u = 1.0 - (t - held) / e.Release;
    // The release starts from the level reached when the hold ended, so a short note does not
    // jump: held for half its attack, it fades from 0.5 and is at 0.125 midway.
    return u <= 0.0 ? 0.0 : holding(held) * u * u;
}

double WaveAt(Wave w, double phase) {
    const double f = Fraction(phase);
    switch (w) {
        case Wave::Sine:
            return SinCycles(phase);
        case Wave::Triangle:
            return 4.0 * Abs(f - 0.5) - 1.0;
        case Wave::Square:
            return f < 0.5 ? 1.0 : -1.0;
        case Wave::Saw:
            return 2.0 * f - 1.0;
    }
    return 0.0;
}

// Adds one note of a voice (start, held time and base frequency given) into the buffer.
void RenderNote(const VoiceDesc& v, double start, double held, double freqScale, const SoundDesc& s,
                std::vector<double>& buf) {
    const int frames = static_cast<int>(buf.size());
    const double rate = s.Rate;
    const int first = static_cast<int>(start * rate + 0.5);
    const int count = static_cast<int>((held + v.Env.Release) * rate + 0.5);
    // With no hold, one sample period avoids a division by zero and puts the sweep at its end from
    // the second sample on.
    const double sweepTime = held > 0.0 ? held : 1.0 / rate;
    // A fresh generator for each note, so notes of one voice repeat the same noise.
    NoiseSource noise(v.Seed);
    double phase = 0.0;
    double modPhase = 0.0;
    double low = 0.0;
    for (int i = 0; i < count; ++i) {
        int at = first + i;
        // In a loop of 1000 frames, a note starting at 900 puts its sample 100 at frame 0; a sound
        // that does not loop is cut off instead.
        if (at >= frames) {
            if (!s.Loop) break;
            at %= frames;
        }
        const double t = i / rate;
        // Stays at 1 through the release, which therefore keeps the end values of the sweeps.
        const double p = Clamp01(t / sweepTime);
        const double freq = (v.Freq0 + (v.Freq1 - v.Freq0) * p) * freqScale;
        double value = 0.0;
        switch (v.Kind) {
            case VoiceKind::Tone:
                value = WaveAt(v.Shape, phase);
                break;
            case VoiceKind::Fm: {
                const double index = v.Index0 + (v.Index1 - v.Index0) * p;
                // The index is in radians and SinCycles takes whole turns, hence the division by 2
                // pi.
                value = SinCycles(phase + index / (2.0 * kPi) * SinCycles(modPhase));
                modPhase += freq * v.Ratio / rate;
                break;
            }
            case VoiceKind::Noise: {
                const double w = 2.0 * kPi * (v.Cutoff0 + (v.Cutoff1 - v.Cutoff0) * p) / rate;
                // One-pole low-pass: a cutoff of 1000 Hz at rate 22050 gives w of about 0.285, so
                // low moves about 0.22 of the way to each new noise value.
                low += w / (1.0 + w) * (noise.Next() - low);
                value = low;
                break;
            }
        }
        // Phase is summed sample by sample because the frequency may sweep; multiplying the
        // current frequency by t would give the wrong pitch.
        phase += freq / rate;
        buf[static_cast<size_t>(at)] += v.Gain * EnvelopeAt(v.Env, held, t) * value;
    }
}

void RenderVoice(const VoiceDesc& v, const SoundDesc& s, std::vector<double>& buf) {
    // The leading 0 keeps the base note, so a chord of [4, 7] sounds three notes.
    std::vector<int> steps{0};
    steps.insert(steps.end(), v.Chord.begin(), v.Chord.end());
    if (v.Notes.empty()) {
        for (int step : steps) RenderNote(v, v.Start, v.Length, Semitones(step), s, buf);
        return;
    }
    const double beat = s.SecondsPerBeat();
    for (const Note& n : v.Notes) {
        // A melody's notes take their pitch from the note; "freq" is the pitch of MIDI 69.
        const double scale = MidiToHz(n.Midi) / 440.0 * (v.Freq0 / 440.0);
        for (int step : steps) {
            VoiceDesc note = v;
            // The pitch is already in scale, so the copy is held flat at 440: MIDI 81 with "freq"
            // 220 gives 2 * 0.5 = 1, hence 440 Hz.
            note.Freq0 = note.Freq1 = 440.0;
            RenderNote(note, v.Start + n.Beat * beat, n.Beats * beat, scale * Semitones(step), s, buf);
        }
    }
}

void AddEcho(const SoundDesc& s, std::vector<double>& buf) {
    const auto frames = static_cast<int>(buf.size());
    const int delay = static_cast<int>(s.EchoDelay * s.Rate + 0.5);
    if (delay <= 0 || delay >= frames || s.EchoFeedback <= 0.0) return;
    const std::vector<double> dry = buf;
    if (!s.Loop) {
        // Reads samples that already carry echo, so one pass yields repeats at feedback, its
        // square and so on.
        for (int i = delay; i < frames; ++i)
            buf[static_cast<size_t>(i)] += s.EchoFeedback * buf[static_cast<size_t>(i - delay)];
        return;
    }
    // Round and round, so the echo of the end sounds at the start as it will when looping.
    for (int lap = 0; lap < kEchoLaps; ++lap) {
        for (int i = 0; i < frames; ++i) {
            // Starting from dry on each lap counts the sound itself once. Adding frames keeps the
            // index from going negative: frame 10 with delay 100 of 1000 reads 910.
            buf[static_cast<size_t>(i)] =
                dry[static_cast<size_t>(i)] +
                s.EchoFeedback * buf[static_cast<size_t>((i - delay + frames) % frames)];
        }
    }
}

}  // namespace

std::vector<float> Render(const SoundDesc& sound) {
    std::vector<double> buf(static_cast<size_t>(sound.Frames()), 0.0);
    for (const VoiceDesc& v : sound.Voices) RenderVoice(v, sound, buf);
    AddEcho(sound, buf);
    double peak = 0.0;
    for (double x : buf) peak = Abs(x) > peak ? Abs(x) : peak;
    // A silent mix has no peak to divide by and stays silent.
    const double scale = peak > 0.0 ? sound.Peak / peak : 0.0;
    std::vector<float> out;
    out.reserve(buf.size());
    for (double x : buf) out.push_back(static_cast<float>(x * scale));
    return out;
}

}  // namespace sfx
