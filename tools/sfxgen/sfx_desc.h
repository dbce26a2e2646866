#pragma once
// The description of the game's sounds, read from a JSON file:
//
//   {"sounds": [{"path": "Common/Audio/Ef_Btn_Click", "rate": 22050, "length": 0.08,
//                "peak": 0.7, "loop": false, "echo": [0.25, 0.3],
//                "voices": [{"kind": "tone", "wave": "sine", "start": 0, "length": 0.04,
//                            "freq": [1800, 900], "gain": 1, "env": [0.002, 0.03, 0, 0.02]}]}]}
//
// A voice is a tone ("wave": sine, triangle, square or saw), an FM pair ("ratio" of the
// modulator to the carrier, "index" from start to end) or noise ("cutoff" of its low-pass,
// "seed"). "freq" and "index" and "cutoff" sweep linearly over the voice's length; "chord" adds
// notes a number of semitones above "freq"; "env" is attack, decay, sustain level and release
// in seconds. "notes" plays the voice as a melody: [beat, beats, MIDI note] at the sound's "bpm".
// A looping sound renders its tail round to its start and its length is whole beats, so it
// loops without a click; "echo" (delay seconds, feedback) wraps the same way.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sfx {

enum class VoiceKind { Tone, Fm, Noise };
enum class Wave { Sine, Triangle, Square, Saw };

struct Envelope {
    double Attack = 0.005;
    double Decay = 0.05;
    double Sustain = 0.0;
    double Release = 0.02;
};

struct Note {
    double Beat = 0.0;
    double Beats = 1.0;
    int Midi = 69;
};

struct VoiceDesc {
    VoiceKind Kind = VoiceKind::Tone;
    Wave Shape = Wave::Sine;
    double Start = 0.0;   // seconds
    double Length = 0.1;  // seconds the note is held, before its release
    double Freq0 = 440.0, Freq1 = 440.0;
    double Gain = 1.0;
    Envelope Env;
    double Ratio = 2.0;  // FM: modulator frequency / carrier frequency
    double Index0 = 0.0, Index1 = 0.0;
    double Cutoff0 = 8000.0, Cutoff1 = 8000.0;  // noise low-pass, Hz
    uint32_t Seed = 1;
    std::vector<int> Chord;  // semitones above the base frequency, each a further note
    std::vector<Note> Notes;
};

struct SoundDesc {
    std::string Path;
    int Rate = 22050;
    double Length = 0.2;  // seconds; a looping sound with "bpm" takes "beats" instead
    double Peak = 0.7;    // the loudest sample after normalising
    bool Loop = false;
    double Bpm = 0.0;
    double Beats = 0.0;
    double EchoDelay = 0.0, EchoFeedback = 0.0;
    std::vector<VoiceDesc> Voices;

    int Frames() const;
    double SecondsPerBeat() const { return Bpm > 0.0 ? 60.0 / Bpm : 0.0; }
};

// The sounds of a description; false and the first fault (with the sound's place) in *error.
bool ParseSounds(std::string_view text, std::vector<SoundDesc>& out, std::string* error);

}  // namespace sfx
