// The mixer's work per frame: sources playing looped clips and one-shots through mixer groups,
// mixed into one frame of output (1/60 s at the output rate), and the silent device's advance.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace {

constexpr int kClipRate = 22050;
constexpr float kFrameSeconds = 1.0f / 60.0f;

// Fills the clip with a fixed pattern, the same on each run, so timings can be compared: samples
// 0, 1 and 2 are -1, -0.63 and -0.26. The sample count is cut to a whole number, 5512 for a
// quarter second.
engine::AudioClipPtr Tone(float seconds) {
    std::vector<float> samples(static_cast<size_t>(seconds * kClipRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>((i * 37) % 200) / 100.0f - 1.0f;
    return std::make_shared<engine::AudioClip>("tone", kClipRate, 1, std::move(samples));
}

// n sources: half play a looping two-second clip, half keep a quarter-second one-shot going.
struct Band {
    explicit Band(int n) {
        engine::AudioDevice::Open();
        mixer = std::make_shared<engine::AudioMixer>(std::vector<std::string>{"MUSIC", "EF"});
        mixer->SetFloat("MUSIC", -6.0f);
        // Sources with an even index loop at once and the odd ones wait for KeepOneShotsGoing; 16
        // gives eight of each.
        for (int i = 0; i < n; ++i) {
            auto* s =
                engine::GameObject::Create("s" + std::to_string(i))->AddComponent<engine::AudioSource>();
            s->Mixer = mixer;
            s->OutputGroup = i % 2 == 0 ? "MUSIC" : "EF";
            s->Volume = 0.5f;
            if (i % 2 == 0) {
                s->Clip = loop;
                s->Loop = true;
                s->Play();
            }
            sources.push_back(s);
        }
    }
    ~Band() {
        // Clears the scene's sources before the device is closed; the pointers in sources must not
        // be used after this.
        engine::Scene::Current().Reset();
        engine::AudioDevice::Close();
    }
    void KeepOneShotsGoing() {
        for (size_t i = 1; i < sources.size(); i += 2) {
            // Started again only when none is left, so an odd source has one shot at a time; at
            // 1/60 s a frame that is about every 15 frames.
            if (sources[i]->OneShotCount() == 0) sources[i]->PlayOneShot(shot);
        }
    }
    std::shared_ptr<engine::AudioMixer> mixer;
    // Member initialisers run before the constructor body, so this clip is ready when the looping
    // sources take it.
    engine::AudioClipPtr loop = Tone(2.0f);
    engine::AudioClipPtr shot = Tone(0.25f);
    std::vector<engine::AudioSource*> sources;
};

void BM_MixFrame(benchmark::State& state) {
    Band band(static_cast<int>(state.range(0)));
    // Cut to whole frames: an output rate of 48000 would give 800.
    const int frames = static_cast<int>(engine::AudioDevice::OutputRate() * kFrameSeconds);
    std::vector<float> out(static_cast<size_t>(frames));
    for (auto _ : state) {
        band.KeepOneShotsGoing();
        engine::AudioDevice::Mix(out.data(), frames);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(std::to_string(frames) + " output frames per game frame");
}
BENCHMARK(BM_MixFrame)->Arg(16)->Unit(benchmark::kMicrosecond);

// Uses the same band and refill as BM_MixFrame, so the two timings differ by Update against Mix.
void BM_SilentFrame(benchmark::State& state) {
    Band band(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        band.KeepOneShotsGoing();
        engine::AudioDevice::Update(kFrameSeconds);
    }
}
BENCHMARK(BM_SilentFrame)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
