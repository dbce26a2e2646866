/*
 * Keeps the sound state of the process in one static DeviceState, reached through State(). Update
 * turns elapsed time into a whole number of output frames, has Render advance the registered
 * sources by that many, and submits the mix when the backend wants samples. Open tries the
 * factory's backend first and falls back to the silent one, so a factory has to be set before Open
 * to be used. The source list is independent of Open and Close.
 */
#include "engine/audio/audio_device.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/core/command_line.h"
#include "engine/core/console.h"

namespace engine {

namespace {

// At most this much sound is mixed per update, so a long stall never builds a burst.
constexpr float kMaxUpdateSeconds = 0.25f;

struct DeviceState {
    AudioBackendFactory Factory = nullptr;
    std::unique_ptr<AudioBackend> Backend;
    bool Silent = true;
    bool Reported = false;
    // Not owned: a source has to unregister before it is destroyed, or Render would call through a
    // dangling pointer.
    std::vector<AudioSource*> Sources;
    std::vector<float> Buffer;
    double FrameCarry = 0.0;
    int64_t Rendered = 0;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

bool SilenceAsked() {
    const char* env = std::getenv("MT_AUDIO");
    if (env != nullptr && std::string(env) == "silent") return true;
    return CommandLine::Has("--headless") || CommandLine::Has("--mute");
}

}  // namespace

void AudioDevice::SetBackendFactory(AudioBackendFactory factory) { State().Factory = factory; }

void AudioDevice::Open() {
    DeviceState& s = State();
    if (s.Backend) return;
    if (s.Factory != nullptr && !SilenceAsked()) {
        std::unique_ptr<AudioBackend> real = s.Factory();
        std::string error;
        if (real && real->Open(&error)) {
            // Ownership moves only after a successful open; otherwise Backend stays empty, which
            // selects the silent fallback below.
            s.Backend = std::move(real);
            s.Silent = false;
        } else if (!s.Reported) {
            // Stays set across Close, so reopening does not repeat the warning.
            s.Reported = true;
            Console::Warning("No sound device (" + error + "): the game plays on silently.");
        }
    }
    if (!s.Backend) {
        s.Backend = std::make_unique<SilentAudioBackend>();
        s.Backend->Open(nullptr);
        s.Silent = true;
    }
    s.FrameCarry = 0.0;
    s.Rendered = 0;
}

void AudioDevice::Close() {
    DeviceState& s = State();
    if (s.Backend) s.Backend->Close();
    s.Backend.reset();
    s.Silent = true;
}

bool AudioDevice::IsOpen() { return State().Backend != nullptr; }

bool AudioDevice::IsSilent() { return State().Silent; }

int AudioDevice::OutputRate() {
    const DeviceState& s = State();
    return s.Backend ? s.Backend->OutputRate() : SilentAudioBackend::kOutputRate;
}

void AudioDevice::Update(float deltaSeconds) {
    DeviceState& s = State();
    if (!s.Backend || deltaSeconds <= 0.0f) return;
    // At 44100 frames per second, 0.0167 s wants 736.47 frames: 736 are rendered now and 0.47 is
    // carried over. Without the carry, playback would fall behind real time.
    const double wanted = std::min(deltaSeconds, kMaxUpdateSeconds) * OutputRate() + s.FrameCarry;
    const int count = static_cast<int>(std::floor(wanted));
    s.FrameCarry = wanted - count;
    if (count <= 0) return;
    if (!s.Backend->WantsSamples()) {
        Render(nullptr, count);
        return;
    }
    s.Buffer.resize(static_cast<size_t>(count));
    Mix(s.Buffer.data(), count);
    s.Backend->Submit(s.Buffer.data(), count);
}

void AudioDevice::Mix(float* out, int count) {
    if (out == nullptr || count <= 0) return;
    // Sources add into the buffer, so it has to start at zero.
    std::fill(out, out + count, 0.0f);
    Render(out, count);
}

void AudioDevice::Render(float* out, int count) {
    DeviceState& s = State();
    const int rate = OutputRate();
    for (size_t i = 0; i < s.Sources.size(); ++i) s.Sources[i]->Render(out, count, rate);
    s.Rendered += count;
}

void AudioDevice::Register(AudioSource* source) {
    auto& list = State().Sources;
    // A source listed twice would be advanced twice per update and run at double speed.
    if (source != nullptr && std::find(list.begin(), list.end(), source) == list.end())
        list.push_back(source);
}

void AudioDevice::Unregister(AudioSource* source) { std::erase(State().Sources, source); }

int AudioDevice::SourceCount() { return static_cast<int>(State().Sources.size()); }

int64_t AudioDevice::FramesRendered() { return State().Rendered; }

}  // namespace engine
