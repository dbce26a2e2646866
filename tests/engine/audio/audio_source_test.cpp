/*
 * Checks WAV decoding, mixer gains and sound playback by calling the decoder, mixer and device
 * directly. Sources are driven either one by one through Render or all together through
 * AudioDevice::Update and Mix. The fixture opens the static device before each test and empties
 * the scene before closing it. Playback clips hold one constant value, so the expected output can
 * be worked out by hand.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/wav_reader.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "wav_bytes.h"

namespace {

using engine::AudioClip;
using engine::AudioDevice;
using engine::AudioSource;

TEST(WavReaderTest, ReadsEverySupportedSampleFormat) {
    const std::vector<float> values{0.5f, -0.5f, 0.25f, -0.25f};
    for (int bits : {8, 16, 24, 32}) {
        for (int channels : {1, 2}) {
            std::string error;
            auto clip = engine::DecodeWav(audiotest::WavBytes(values, 8000, channels, bits), "c", &error);
            ASSERT_NE(clip, nullptr) << bits << " bits: " << error;
            EXPECT_EQ(clip->SampleFrames(), 4 / channels);
            EXPECT_FLOAT_EQ(clip->Length(), static_cast<float>(4 / channels) / 8000.0f);
            // Stereo averages the first frame's 0.5 and -0.5 to 0. The tolerance covers 8-bit
            // samples, where 0.5 is stored as 191, which is 63 steps above the midpoint 128.
            EXPECT_NEAR(clip->FrameValue(0), channels == 1 ? 0.5f : 0.0f, 0.01f) << bits << " bits";
        }
    }
}

TEST(WavReaderTest, RefusesWhatItCannotPlay) {
    const std::string good = audiotest::WavBytes({0.1f, 0.2f}, 8000, 1, 16);
    // The header has 12 bytes of RIFF and WAVE, then 24 of format, so 36 bytes end just before the
    // data chunk.
    std::string noData = good.substr(0, 36);
    std::string overrun = good;
    // This is the low byte of the size, so 4 becomes 127 while only 4 bytes follow.
    overrun[40] = '\x7f';  // data size far past the end
    std::string twelveBits = good;
    // Bytes 34 and 22 are the low bytes of the little-endian bit depth and channel count.
    twelveBits[34] = 12;
    std::string sixChannels = good;
    sixChannels[22] = 6;
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not riff", "RIFX" + good.substr(4)},
        {"no data chunk", noData},
        {"overrun", overrun},
        {"12 bits", twelveBits},
        {"6 channels", sixChannels},
    };
    for (const auto& [name, bytes] : cases) {
        std::string error;
        EXPECT_EQ(engine::DecodeWav(bytes, name, &error), nullptr) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

TEST(AudioMixerTest, DecibelsBecomeGainsThroughMasterAndGroup) {
    engine::AudioMixer mixer({"MUSIC", "EF"});
    EXPECT_FLOAT_EQ(mixer.GroupGain("MUSIC"), 1.0f);
    ASSERT_TRUE(mixer.SetFloat("MUSIC", -20.0f));
    EXPECT_NEAR(mixer.GroupGain("MUSIC"), 0.1f, 1e-6f);
    EXPECT_FLOAT_EQ(mixer.GroupGain("EF"), 1.0f);
    // At -80 dB the gain is exactly 0, where the formula that turns -20 dB into 0.1 would give
    // 0.0001.
    ASSERT_TRUE(mixer.SetFloat("MASTER", -80.0f));
    EXPECT_EQ(mixer.GroupGain("EF"), 0.0f);
    EXPECT_FALSE(mixer.SetFloat("VOICE", 0.0f));
    float db = 1.0f;
    EXPECT_FALSE(mixer.GetFloat("VOICE", db));
    EXPECT_TRUE(mixer.GetFloat("MUSIC", db));
    // GetFloat returns the group's own decibels, untouched by the master.
    EXPECT_EQ(db, -20.0f);
}

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override { AudioDevice::Open(); }
    void TearDown() override {
        // Sources go first, while the device that counts them is still open.
        engine::Scene::Current().Reset();
        AudioDevice::Close();
    }
    AudioSource* NewSource() {
        engine::GameObject* go = engine::GameObject::Create("source");
        return go->AddComponent<AudioSource>();
    }
    static engine::AudioClipPtr Constant(float value, int frames, int rate) {
        return std::make_shared<AudioClip>("constant", rate, 1,
                                           std::vector<float>(static_cast<size_t>(frames), value));
    }
};

// The device renders the same playback whether it mixes or only advances.
TEST_F(AudioSourceTest, ClipEndsAfterItsLengthWhetherMixedOrSilent) {
    AudioSource* silent = NewSource();
    AudioSource* mixed = NewSource();
    for (AudioSource* s : {silent, mixed}) {
        s->Clip = Constant(0.5f, 11025, 22050);  // half a second
        s->Play();
    }
    // 735 samples at 44100 per second are 1/60 s, so the half-second clip takes 30 renders,
    // although its own rate is 22050.
    std::vector<float> buffer(735);
    int frames = 0;
    // The cap of 100 ends the loop if a source never stops.
    while (silent->IsPlaying() && frames < 100) {
        silent->Render(nullptr, 735, 44100);
        mixed->Render(buffer.data(), 735, 44100);
        EXPECT_EQ(silent->IsPlaying(), mixed->IsPlaying());
        EXPECT_FLOAT_EQ(silent->Time(), mixed->Time());
        ++frames;
    }
    EXPECT_EQ(frames, 30) << "0.5 s at 60 frames per second";
    EXPECT_FALSE(mixed->IsPlaying());
}

TEST_F(AudioSourceTest, DeviceUpdateMovesEverySourceByTheFrameTime) {
    AudioSource* looped = NewSource();
    looped->Clip = Constant(0.5f, 1000, 1000);  // one second
    looped->Loop = true;
    looped->Play();
    AudioSource* once = NewSource();
    once->PlayOneShot(Constant(0.5f, 250, 1000));
    EXPECT_EQ(AudioDevice::SourceCount(), 2);
    // The one-second loop wraps once and stands at 0.5 s.
    for (int i = 0; i < 90; ++i) AudioDevice::Update(1.0f / 60.0f);  // 1.5 s
    EXPECT_TRUE(looped->IsPlaying());
    EXPECT_NEAR(looped->Time(), 0.5f, 0.002f);
    EXPECT_EQ(once->OneShotCount(), 0) << "a quarter-second one-shot is over";
    looped->Pause();
    for (int i = 0; i < 60; ++i) AudioDevice::Update(1.0f / 60.0f);
    EXPECT_TRUE(looped->IsPaused());
    EXPECT_NEAR(looped->Time(), 0.5f, 0.002f) << "paused time stands still";
    engine::Object::DestroyImmediate(looped->GetGameObject());
    EXPECT_EQ(AudioDevice::SourceCount(), 1);
}

TEST_F(AudioSourceTest, MixAddsEachSoundAtItsVolumeThroughTheMixer) {
    auto mixer = std::make_shared<engine::AudioMixer>(std::vector<std::string>{"MUSIC", "EF"});
    // About -6 dB, a gain of 0.5. Music then adds 0.8 * 0.5 * 0.5 = 0.2 and the effect 0.1 * 0.5 =
    // 0.05, so sample 10 is 0.25 and sample 40 is 0.2.
    mixer->SetFloat("MUSIC", 20.0f * std::log10(0.5f));
    AudioSource* music = NewSource();
    music->Mixer = mixer;
    music->OutputGroup = "MUSIC";
    music->Volume = 0.5f;
    music->Clip = Constant(0.8f, 44100, 44100);
    music->Play();
    AudioSource* effect = NewSource();
    effect->Mixer = mixer;
    effect->OutputGroup = "EF";
    effect->PlayOneShot(Constant(0.1f, 32, 44100), 0.5f);
    // Filled with 9 so that the check fails if Mix adds to the old contents instead of overwriting
    // them.
    std::vector<float> out(64, 9.0f);
    AudioDevice::Mix(out.data(), 64);
    EXPECT_NEAR(out[10], 0.8f * 0.5f * 0.5f + 0.1f * 0.5f, 1e-5f);
    EXPECT_NEAR(out[40], 0.8f * 0.5f * 0.5f, 1e-5f) << "the one-shot ended after 32 frames";
    mixer->SetFloat("MASTER", -80.0f);
    AudioDevice::Mix(out.data(), 64);
    EXPECT_EQ(out[10], 0.0f);
}

}  // namespace
