/*
 * Tests the sound generator at three depths: the packaged files against their descriptions, one
 * rendered tune sample by sample, and the arithmetic below it against the standard library. The
 * parser is tested with faulty descriptions, whose errors must point at the fault.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/sfxgen/sfx_desc.h"
#include "tools/sfxgen/sfx_gen.h"
#include "tools/sfxgen/synth.h"
#include "tools/sfxgen/synth_math.h"

namespace {

const std::string kSource = MT_TEST_SOURCE_DIR;
// Built from kSource, so it must stay below it: globals of one file are initialised in the order
// they are written.
const std::string kDesc = kSource + "/tools/sfxgen/sounds.json";

// Every packaged sound is what its description makes, byte for byte: a changed description
// (or synthesiser) without regenerated files fails here.
TEST(SfxGenTest, PackagedSoundsAreRegeneratedExactly) {
    sfx::GenResult r = sfx::Generate(kDesc, kSource + "/content", true);
    EXPECT_TRUE(r.Ok) << r.Error;
    // Adds a failure per file instead of stopping at the first, so one run lists them all.
    for (const std::string& f : r.Written) ADD_FAILURE() << "differs from its description: " << f;
}

// A looping tune rings over its end into its start, so the loop has no seam.
TEST(SfxGenTest, LoopingSoundsJoinTheirEndToTheirStart) {
    std::string error;
    std::vector<sfx::SoundDesc> sounds;
    // Four beats at 120 bpm last 2 seconds, 16000 samples at rate 8000. The note starts at beat 3
    // and lasts one beat, up to the very end, so its release of 0.5 seconds can only sound at the
    // start.
    ASSERT_TRUE(sfx::ParseSounds(R"({"sounds":[{"path":"a","rate":8000,"loop":true,"bpm":120,"beats":4,
        "voices":[{"kind":"tone","freq":440,"env":[0.01,0.1,0.8,0.5],"notes":[[3,1,69]]}]}]})",
                                 sounds, &error))
        << error;
    const std::vector<float> wave = sfx::Render(sounds[0]);
    ASSERT_EQ(wave.size(), 16000u) << "four beats at 120 bpm";
    float biggestStep = 0.0f;
    for (size_t i = 1; i < wave.size(); ++i)
        biggestStep = std::max(biggestStep, std::abs(wave[i] - wave[i - 1]));
    float startLevel = 0.0f;
    // 40 samples are 5 ms, a little over two periods of 440 Hz, enough to meet a peak of the wave.
    for (size_t i = 0; i < 40; ++i) startLevel = std::max(startLevel, std::abs(wave[i]));
    EXPECT_GT(startLevel, 0.1f) << "the release of the last note sounds at the start";
    // The jump from the last sample back to the first may be no larger than the largest step
    // inside the tune.
    EXPECT_LE(std::abs(wave.front() - wave.back()), biggestStep);
}

TEST(SfxGenTest, ArithmeticOfItsOwnFollowsTheLibrary) {
    // Covers two full cycles on either side of zero, so negative phases are tested too.
    for (double x = -2.0; x <= 2.0; x += 0.001)
        EXPECT_NEAR(sfx::SinCycles(x), std::sin(2.0 * sfx::kPi * x), 1e-6) << x;
    // Note 81 lies twelve semitones above 69, which is 440 Hz, so the frequency doubles; note 60
    // lies nine below, 440 * 2^(-9/12).
    EXPECT_NEAR(sfx::MidiToHz(81), 880.0, 1e-9);
    EXPECT_NEAR(sfx::MidiToHz(60), 261.6255653, 1e-6);
}

TEST(SfxGenTest, FaultyDescriptionsAreRefusedWithTheirPlace) {
    // Each pair holds a description and a fragment its error must contain.
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "\"sounds\" array"},
        {R"({"sounds":[{"path":"../x","voices":[{}]}]})", "inside the content folder"},
        {R"({"sounds":[{"path":"x","rate":100,"voices":[{}]}]})", "rate out of range"},
        {R"({"sounds":[{"path":"x","voices":[]}]})", "no voices"},
        {R"({"sounds":[{"path":"x","voices":[{"kind":"drum"}]}]})", "unknown voice kind"},
        {R"({"sounds":[{"path":"x","voices":[{"env":[1,2]}]}]})", "env is not"},
        {R"({"sounds":[{"path":"x","voices":[{"notes":[[0,1,60]]}]}]})", "notes need a bpm"},
        {R"({"sounds":[{"path":"x","voices":[{"chord":["C"]}]}]})", "wrong type"},
    };
    for (const auto& [text, message] : cases) {
        std::vector<sfx::SoundDesc> sounds;
        std::string error;
        EXPECT_FALSE(sfx::ParseSounds(text, sounds, &error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
    }
}

}  // namespace
