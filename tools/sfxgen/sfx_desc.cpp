/*
 * Turns the JSON text of a description into SoundDesc records, laying each value it finds over the
 * struct's own defaults and then checking ranges. ParseSounds reads a sound's own fields first,
 * because the length check needs the rate and the voices' notes need the tempo, and then passes
 * each voice to ReadVoice. ReadVoice leaves its complaint in a string, which ParseSounds prefixes
 * with the sound's place. Num and Sweep quietly keep the default on a value of the wrong type,
 * whereas value() and get() throw, and the single catch in ParseSounds turns that into an ordinary
 * failure.
 */
#include "tools/sfxgen/sfx_desc.h"

#include <cmath>

#include "engine/core/json_record.h"

namespace sfx {

namespace {

using engine::json::Json;

constexpr int kMinRate = 8000;
constexpr int kMaxRate = 48000;
constexpr double kMaxSeconds = 30.0;

// A missing key and a value that is not a number are treated alike: "rate": "44100" in quotes
// leaves the rate at its default of 22050 and raises no fault.
double Num(const Json& j, const char* key, double fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

// A number or [from, to].
void Sweep(const Json& j, const char* key, double& from, double& to) {
    auto it = j.find(key);
    if (it == j.end()) return;
    // One number sets both ends, which holds the value steady. Any other shape, such as a list of
    // three, leaves the defaults in place.
    if (it->is_number()) {
        from = to = it->get<double>();
    } else if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
        from = (*it)[0].get<double>();
        to = (*it)[1].get<double>();
    }
}

// The returns use the comma operator to set the fault and yield false in one expression. On
// failure v may be half filled, so the caller drops it.
bool ReadVoice(const Json& j, VoiceDesc& v, std::string& fault) {
    if (!j.is_object()) return (fault = "a voice is not an object"), false;
    const std::string kind = j.value("kind", "tone");
    if (kind == "tone") {
        v.Kind = VoiceKind::Tone;
    } else if (kind == "fm") {
        v.Kind = VoiceKind::Fm;
    } else if (kind == "noise") {
        v.Kind = VoiceKind::Noise;
    } else {
        return (fault = "unknown voice kind \"" + kind + "\""), false;
    }
    const std::string wave = j.value("wave", "sine");
    if (wave == "sine") {
        v.Shape = Wave::Sine;
    } else if (wave == "triangle") {
        v.Shape = Wave::Triangle;
    } else if (wave == "square") {
        v.Shape = Wave::Square;
    } else if (wave == "saw") {
        v.Shape = Wave::Saw;
    } else {
        return (fault = "unknown wave \"" + wave + "\""), false;
    }
    v.Start = Num(j, "start", v.Start);
    v.Length = Num(j, "length", v.Length);
    v.Gain = Num(j, "gain", v.Gain);
    v.Ratio = Num(j, "ratio", v.Ratio);
    v.Seed = static_cast<uint32_t>(Num(j, "seed", v.Seed));
    Sweep(j, "freq", v.Freq0, v.Freq1);
    Sweep(j, "index", v.Index0, v.Index1);
    Sweep(j, "cutoff", v.Cutoff0, v.Cutoff1);
    if (auto env = j.find("env"); env != j.end()) {
        if (!env->is_array() || env->size() != 4)
            return (fault = "env is not [attack, decay, sustain, release]"), false;
        // Only the list's length is tested above; an element that is not a number throws here and
        // ends up in the catch of ParseSounds.
        v.Env = {(*env)[0].get<double>(), (*env)[1].get<double>(), (*env)[2].get<double>(),
                 (*env)[3].get<double>()};
    }
    if (auto chord = j.find("chord"); chord != j.end() && chord->is_array()) {
        for (const Json& n : *chord) v.Chord.push_back(n.get<int>());
    }
    if (auto notes = j.find("notes"); notes != j.end() && notes->is_array()) {
        for (const Json& n : *notes) {
            if (!n.is_array() || n.size() != 3) return (fault = "a note is not [beat, beats, midi]"), false;
            v.Notes.push_back({n[0].get<double>(), n[1].get<double>(), n[2].get<int>()});
        }
    }
    // Zero passes: a stage of no length is skipped by the envelope when the sound is rendered.
    if (v.Length < 0.0 || v.Start < 0.0 || v.Env.Attack < 0.0 || v.Env.Decay < 0.0 || v.Env.Release < 0.0)
        return (fault = "negative time"), false;
    return true;
}

}  // namespace

int SoundDesc::Frames() const {
    // Beats win over Length when both bpm and beats are positive: 8 beats at 120 bpm last 4 s,
    // which is 88200 frames at 22050 Hz. The added half rounds to the nearest frame.
    const double seconds = Bpm > 0.0 && Beats > 0.0 ? Beats * SecondsPerBeat() : Length;
    return static_cast<int>(seconds * Rate + 0.5);
}

bool ParseSounds(std::string_view text, std::vector<SoundDesc>& out, std::string* error) {
    auto doc = engine::json::Parse(text);
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!doc || !doc->is_object() || !doc->contains("sounds") || !(*doc)["sounds"].is_array())
        return fail("not a JSON object with a \"sounds\" array");
    // A document of the wrong shape returns before this and leaves out untouched; a later fault
    // leaves the sounds that were read before it.
    out.clear();
    try {
        for (const Json& s : (*doc)["sounds"]) {
            SoundDesc d;
            d.Path = s.value("path", "");
            // A sound is appended only once it is complete, so the size of out is the zero-based
            // index of the one being read.
            const std::string place = "sound " + std::to_string(out.size()) + " (" + d.Path + "): ";
            // The path is appended to the content folder later on, so a leading slash is refused,
            // and so is ".." anywhere, even inside a name such as "a..b".
            if (d.Path.empty() || d.Path.find("..") != std::string::npos || d.Path.front() == '/')
                return fail(place + "a path inside the content folder is needed");
            d.Rate = static_cast<int>(Num(s, "rate", d.Rate));
            d.Length = Num(s, "length", d.Length);
            d.Peak = Num(s, "peak", d.Peak);
            d.Loop = s.value("loop", false);
            d.Bpm = Num(s, "bpm", 0.0);
            d.Beats = Num(s, "beats", 0.0);
            // Sweep serves as a reader of pairs here: [0.25, 0.3] is a delay of 0.25 s with
            // feedback 0.3, while a lone number would set both.
            Sweep(s, "echo", d.EchoDelay, d.EchoFeedback);
            if (d.Rate < kMinRate || d.Rate > kMaxRate) return fail(place + "rate out of range");
            if (d.Frames() <= 0 || d.Frames() > kMaxSeconds * d.Rate)
                return fail(place + "length out of range");
            if (!(d.Peak > 0.0 && d.Peak <= 1.0)) return fail(place + "peak must be in (0, 1]");
            // Feedback under 1 makes each repeat quieter than the one before; at 1 the echo would
            // never die away.
            if (d.EchoFeedback < 0.0 || d.EchoFeedback >= 1.0)
                return fail(place + "echo feedback must be in [0, 1)");
            auto voices = s.find("voices");
            if (voices == s.end() || !voices->is_array() || voices->empty()) return fail(place + "no voices");
            for (const Json& vj : *voices) {
                VoiceDesc v;
                std::string fault;
                if (!ReadVoice(vj, v, fault)) return fail(place + fault);
                // Without a tempo a beat lasts 0 s, so the whole melody would collapse onto the
                // voice's start.
                if (!v.Notes.empty() && d.Bpm <= 0.0) return fail(place + "notes need a bpm");
                d.Voices.push_back(std::move(v));
            }
            out.push_back(std::move(d));
        }
    } catch (const Json::exception& e) {
        return fail(std::string("a value of the wrong type: ") + e.what());
    }
    return true;
}

}  // namespace sfx
