/*
 * Drives AudioMgr and its worker over generated WAV clips and checks volumes, muting, music fades,
 * voice length, the clip cache and load failures. The fixture builds a content folder for each
 * test, points the engine's paths and clock at it, and undoes this afterwards. Time moves only
 * through Frame, which steps a virtual clock, then the scene, then the scheduler, so fades and
 * timeouts can be checked to the tick. A last test, outside the fixture, loads the packaged sounds
 * instead.
 */
#include "audio/audio_mgr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/audio_clip_loader.h"
#include "engine/audio/audio_device.h"
#include "engine/core/clock.h"
#include "engine/core/console.h"
#include "engine/core/paths.h"
#include "engine/core/settings.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "framework/base/lum_log.h"
#include "framework/schedule/schedule_mgr.h"
#include "wav_bytes.h"

namespace {

namespace fs = std::filesystem;
using audio::AudioChannelType;
using audio::AudioMgr;
using audio::AudioWorker;

// The volume calls take the channel as a plain number, while Play takes the enum itself.
constexpr auto kMusic = static_cast<std::uint32_t>(AudioChannelType::MUSIC);
constexpr auto kUI = static_cast<std::uint32_t>(AudioChannelType::UI);
constexpr auto kEF = static_cast<std::uint32_t>(AudioChannelType::EF);
constexpr auto kVoice = static_cast<std::uint32_t>(AudioChannelType::VOICE);
// A low rate keeps the files small and the lengths easy to follow: 0.2 s is 200 frames, 3 s is
// 3000.
constexpr int kClipRate = 1000;
constexpr int kFramesPerTick = 15;  // 250 ms at 60 frames per second

// The real worker asset beside a few clips of known length, on a virtual clock.
class AudioMgrTest : public ::testing::Test {
protected:
    // Files come first, then the paths, then the reloads that read them: Rebuild has to see the
    // finished folder, and Settings has to be reloaded after its folder has changed.
    void SetUp() override {
        // The process id and the test name keep parallel runs out of each other's folders.
        _dir = fs::temp_directory_path() / ("mt_audio_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir / "Fixed");
        fs::copy_file(fs::path(MT_TEST_SOURCE_DIR) / "content" / "Fixed" / "AudioWorker.prefab",
                      _dir / "Fixed" / "AudioWorker.prefab");
        Clip("Common/Audio/Ef_Btn_Click", 0.1f);
        for (const char* name : {"Test/MusicA", "Test/MusicB", "Test/MusicC"}) Clip(name, 2.0f);
        Clip("Test/Voice3", 3.0f);
        Clip("Test/Hit", 0.2f);
        engine::Paths::SetContentDir(_dir.string());
        // Stored volumes of the test's own: tests run in parallel processes.
        engine::Paths::SetConfigDir((_dir / "config").string());
        engine::Settings::Reload();
        engine::Resources::Rebuild();
        engine::Time::SetClock(&_clock);
        // Failures are remembered outside the fixture, and the test that counts error reports
        // needs to start with none.
        audio::AudioClipLoader::ForgetFailures();
        fw::LumLog::LogLevel = fw::LumLog::Type::Error;
        fw::ScheduleMgr::GetInstance();
    }
    // The manager goes first, while the scheduler and the scene it works with are still there. The
    // clock is a member of the fixture, so the engine must let go of it before the fixture is
    // destroyed.
    void TearDown() override {
        AudioMgr::DestroyInstance();
        fw::ScheduleMgr::DestroyInstance();
        fw::LumLog::LogLevel = fw::LumLog::Type::None;
        fw::LumLog::DestroyInstance();
        engine::Scene::Current().Reset();
        engine::Time::SetClock(nullptr);
        engine::Paths::SetConfigDir("");
        engine::Settings::Reload();
        engine::Paths::SetContentDir("");
        engine::Resources::Rebuild();
        fs::remove_all(_dir);
    }
    // Writes a mono 16-bit clip of constant level, creating the folders in its path. The path
    // carries no extension, just as it is later passed to Play.
    void Clip(const std::string& path, float seconds) {
        fs::create_directories((_dir / path).parent_path());
        const auto frames = static_cast<size_t>(seconds * kClipRate);
        std::ofstream(_dir / (path + ".wav"), std::ios::binary)
            << audiotest::WavBytes(std::vector<float>(frames, 0.25f), kClipRate, 1, 16);
    }
    // One frame of the loop: the scene (the worker moves the sounds on), then the scheduler.
    void Frame() {
        // The clock moves before the scene and the scheduler, so both work with the new frame's
        // time.
        _clock.Step();
        engine::Scene::Current().Tick();
        fw::ScheduleMgr::GetInstance()->Update(engine::Time::DeltaTime());
    }
    // One tick is 15 frames of 1/60 s, so Ticks(5) runs 75 frames, or 1.25 s.
    void Ticks(int ticks) {
        for (int i = 0; i < ticks * kFramesPerTick; ++i) Frame();
    }
    static float Db(const AudioWorker* w, const char* param) {
        // The starting value lies outside the -80 to 0 range of the levels expected here, so it
        // cannot pass for a real reading.
        float db = 1.0f;
        EXPECT_TRUE(w->Mixer->GetFloat(param, db)) << param;
        return db;
    }

    fs::path _dir;
    engine::VirtualClock _clock{1.0f / 60.0f};
};

TEST_F(AudioMgrTest, FirstStartHearsEveryChannelAndStoredVolumesWin) {
    AudioMgr* mgr = AudioMgr::GetInstance();
    ASSERT_NE(mgr->Worker(), nullptr);
    EXPECT_FLOAT_EQ(mgr->GetVolumeByChannel(kMusic), 0.9f);
    EXPECT_FLOAT_EQ(mgr->GetVolumeByChannel(kUI), 0.8f);
    EXPECT_FLOAT_EQ(mgr->GetVolumeByChannel(kEF), 1.0f);
    EXPECT_FLOAT_EQ(mgr->GetVolumeByChannel(kVoice), 0.8f);
    // A volume v maps to 80 * v - 80 decibels, so 0.9 gives -8 and 1.0 gives 0.
    EXPECT_FLOAT_EQ(Db(mgr->Worker(), "MUSIC"), 80.0f * 0.9f - 80.0f);
    EXPECT_FLOAT_EQ(Db(mgr->Worker(), "MASTER"), 0.0f);
    // A channel number that is not known reads as full volume.
    EXPECT_FLOAT_EQ(mgr->GetVolumeByChannel(7), 1.0f);

    // Zero is the telling case: it must come back as a stored 0 and not be taken for a missing
    // value, which would bring back the default 0.9.
    mgr->SetVolumeByChannel(kMusic, 0.0f);
    mgr->SetVolumeByChannel(kEF, 0.5f);
    AudioMgr::DestroyInstance();
    engine::Settings::Reload();  // what the next run reads from disk
    mgr = AudioMgr::GetInstance();
    EXPECT_FLOAT_EQ(mgr->GetVolumeByChannel(kMusic), 0.0f);
    EXPECT_FLOAT_EQ(mgr->GetVolumeByChannel(kEF), 0.5f);
    EXPECT_FLOAT_EQ(mgr->GetVolumeByChannel(kUI), 0.8f);
    EXPECT_FLOAT_EQ(Db(mgr->Worker(), "EF"), -40.0f);
}

// Each row runs one request through the three places it must reach: the manager's own value, the
// stored setting and the mixer. Asking for 1.5 keeps 1.0 at 0 dB, and asking for -1 keeps 0 at -80
// dB.
TEST_F(AudioMgrTest, VolumesAreClampedStoredAndSetInDecibels) {
    struct Case {
        std::uint32_t channel;
        float asked, kept, db;
        const char* param;
    };
    const Case cases[] = {
        {kMusic, 1.5f, 1.0f, 0.0f, "MUSIC"},
        {kUI, -1.0f, 0.0f, -80.0f, "UI"},
        {kEF, 0.5f, 0.5f, -40.0f, "EF"},
        {kVoice, 0.25f, 0.25f, -60.0f, "VOICE"},
    };
    AudioMgr* mgr = AudioMgr::GetInstance();
    for (const Case& c : cases) {
        mgr->SetVolumeByChannel(c.channel, c.asked);
        EXPECT_FLOAT_EQ(mgr->GetVolumeByChannel(c.channel), c.kept) << c.param;
        // The fallback of -1 tells a missing key from the stored 0 of the UI row.
        EXPECT_FLOAT_EQ(engine::Settings::GetFloat(c.param, -1.0f), c.kept) << c.param;
        EXPECT_FLOAT_EQ(Db(mgr->Worker(), c.param), c.db) << c.param;
    }
    // An unknown channel is ignored: no setting appears under its number, and music stays at the
    // 1.0 kept from the first row.
    mgr->SetVolumeByChannel(9, 0.3f);
    EXPECT_FALSE(engine::Settings::HasKey("9"));
    EXPECT_FLOAT_EQ(mgr->GetVolumeByChannel(kMusic), 1.0f);
}

TEST_F(AudioMgrTest, PausingTwiceAndResumingOnceRestoresTheVolumesOfBefore) {
    AudioMgr* mgr = AudioMgr::GetInstance();
    mgr->SetVolumeByChannel(kMusic, 0.6f);
    mgr->CloseAll();
    // The second close finds the game already muted. If it saved the volumes again it would save
    // zeros, and one OpenAll could not bring back 0.6.
    mgr->CloseAll();
    EXPECT_TRUE(mgr->IsMuted());
    EXPECT_EQ(mgr->GetVolumeByChannel(kMusic), 0.0f);
    EXPECT_EQ(Db(mgr->Worker(), "MASTER"), -80.0f);
    // Muting works through MASTER alone, so MUSIC still stands at 80 * 0.6 - 80 = -32.
    EXPECT_FLOAT_EQ(Db(mgr->Worker(), "MUSIC"), 80.0f * 0.6f - 80.0f) << "channels stay while muted";
    mgr->OpenAll();
    EXPECT_FALSE(mgr->IsMuted());
    EXPECT_FLOAT_EQ(mgr->GetVolumeByChannel(kMusic), 0.6f);
    EXPECT_FLOAT_EQ(mgr->GetVolumeByChannel(kUI), 0.8f);
    EXPECT_EQ(Db(mgr->Worker(), "MASTER"), 0.0f);
}

// Two sources take turns: the new tune starts at 0 on one while the old one sinks on the other.
// The volume moves by 0.2 a tick, which makes five ticks for a full fade.
TEST_F(AudioMgrTest, MusicCrossFadesInFiveTicksAndAThirdStopsTheFadingOneAtOnce) {
    AudioMgr* mgr = AudioMgr::GetInstance();
    AudioWorker* w = mgr->Worker();
    mgr->Play(AudioChannelType::MUSIC, "Test/MusicA", true);
    engine::AudioSource* a = w->CurMusicSource();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, w->M1.Get());
    EXPECT_EQ(a->Volume, 0.0f);
    Ticks(5);
    EXPECT_FLOAT_EQ(a->Volume, 1.0f);

    mgr->Play(AudioChannelType::MUSIC, "Test/MusicB", true);
    engine::AudioSource* b = w->CurMusicSource();
    EXPECT_EQ(b, w->M2.Get());
    EXPECT_EQ(w->LastMusicSource(), a);
    Ticks(5);
    EXPECT_EQ(a->Volume, 0.0f);
    EXPECT_FLOAT_EQ(b->Volume, 1.0f);
    EXPECT_TRUE(a->IsPlaying()) << "stopped on the tick after reaching silence";
    Ticks(1);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_EQ(w->LastMusicSource(), nullptr);
    EXPECT_TRUE(b->IsPlaying()) << "looping past its two seconds";

    // M1 is free again, so A takes it and B becomes the fading one. Two ticks bring B from 1.0 to
    // 0.6, and the next Play then finds both sources in use.
    mgr->Play(AudioChannelType::MUSIC, "Test/MusicA", true);
    Ticks(2);
    EXPECT_NEAR(b->Volume, 0.6f, 1e-5f);
    mgr->Play(AudioChannelType::MUSIC, "Test/MusicC", false);
    // B, still fading out, stopped at once and its source starts C from silence.
    EXPECT_EQ(w->LastMusicSource(), w->M1.Get());
    EXPECT_EQ(w->CurMusicSource(), b);
    EXPECT_EQ(b->Clip->Name(), "Test/MusicC");
    EXPECT_EQ(b->Volume, 0.0f);
    EXPECT_FALSE(b->Loop);
}

TEST_F(AudioMgrTest, VoiceStopsOnTheFirstTickAfterItsLength) {
    AudioMgr* mgr = AudioMgr::GetInstance();
    AudioWorker* w = mgr->Worker();
    Frame();
    mgr->Play(AudioChannelType::VOICE, "Test/Voice3", false);
    ASSERT_NE(w->CurVoiceAsset(), nullptr);
    // The length is checked on 250 ms ticks, so a clip of 3 s ends after more than 3.0 s and by
    // 3.25 s at the latest. The limit of 5 s ends the loop if the voice is never stopped.
    const double started = engine::Time::RealtimeSinceStartup();
    while (w->VO->Clip != nullptr && engine::Time::RealtimeSinceStartup() < started + 5.0) Frame();
    const double stoppedAfter = engine::Time::RealtimeSinceStartup() - started;
    EXPECT_GT(stoppedAfter, 3.0);
    EXPECT_LE(stoppedAfter, 3.25 + 1e-6);
    EXPECT_EQ(w->CurVoiceAsset(), nullptr);
}

TEST_F(AudioMgrTest, ClickClipSurvivesTheCacheClearingAndOthersLoadAgain) {
    AudioMgr* mgr = AudioMgr::GetInstance();
    AudioWorker* w = mgr->Worker();
    mgr->PlayUIAudio(AudioMgr::kClickClip);
    mgr->Play(AudioChannelType::EF, "Test/Hit", false);
    EXPECT_EQ(w->UI->OneShotCount(), 1);
    EXPECT_EQ(w->EF->OneShotCount(), 1);
    // Both channels draw on one cache, so the UI click and the effect count together.
    EXPECT_EQ(mgr->CachedClipCount(), 2);
    // The clearing comes one tick after kReleaseTicks; both sides of that edge are checked.
    Ticks(AudioMgr::kReleaseTicks);
    EXPECT_EQ(mgr->CachedClipCount(), 2) << "not yet";
    Ticks(1);
    EXPECT_TRUE(mgr->IsClipCached(AudioMgr::kClickClip));
    EXPECT_FALSE(mgr->IsClipCached("Test/Hit"));
    // A cleared clip is not lost: asking for it loads the file again and puts it back in the
    // cache.
    EXPECT_NE(mgr->AcquireAudioClip("Test/Hit"), nullptr);
    EXPECT_TRUE(mgr->IsClipCached("Test/Hit"));
}

TEST_F(AudioMgrTest, SoundThatCannotLoadIsReportedOnceAndNothingPlays) {
    AudioMgr* mgr = AudioMgr::GetInstance();
    engine::ConsoleCapture capture;
    for (int i = 0; i < 3; ++i) {
        mgr->PlayUIAudio("Test/Nothing");
        mgr->Play(AudioChannelType::MUSIC, "Test/NoMusic", true);
        mgr->Play(AudioChannelType::VOICE, "Test/NoVoice", false);
    }
    // Nine attempts in three rounds give three reports, one for each path. The wording differs by
    // route: one-shot, music and voice.
    EXPECT_EQ(capture.Count(engine::ConsoleLevel::Error), 3);
    EXPECT_TRUE(capture.Contains("Load Audio Clip File Failed:Test/Nothing"));
    EXPECT_TRUE(capture.Contains("Load Audio Music File Error:Test/NoMusic"));
    EXPECT_TRUE(capture.Contains("Load Audio Voice File Error:Test/NoVoice"));
    EXPECT_EQ(mgr->Worker()->UI->OneShotCount(), 0);
    EXPECT_EQ(mgr->Worker()->CurMusicSource(), nullptr);
    EXPECT_EQ(mgr->CachedClipCount(), 0);
}

TEST_F(AudioMgrTest, WithoutTheWorkerNothingPlaysAndVolumesAreStillKept) {
    fs::remove(_dir / "Fixed" / "AudioWorker.prefab");
    // SetUp has already indexed the prefab, so the index is rebuilt after the file is removed and
    // before the manager is created.
    engine::Resources::Rebuild();
    AudioMgr* mgr = AudioMgr::GetInstance();
    EXPECT_EQ(mgr->Worker(), nullptr);
    mgr->Play(AudioChannelType::MUSIC, "Test/MusicA", true);
    mgr->PlayUIAudio(AudioMgr::kClickClip);
    AudioMgr::PlayClickAudio(AudioMgr::kClickClip);
    // The scheduler runs on as well, to show that the manager's ticks cope without a worker.
    Ticks(2);
    mgr->SetVolumeByChannel(kUI, 0.3f);
    EXPECT_FLOAT_EQ(mgr->GetVolumeByChannel(kUI), 0.3f);
    EXPECT_FLOAT_EQ(engine::Settings::GetFloat("UI"), 0.3f);
    mgr->CloseAll();
    mgr->OpenAll();
    EXPECT_FLOAT_EQ(mgr->GetVolumeByChannel(kUI), 0.3f);
}

}  // namespace

namespace {

// The game's named sounds are packaged, play as clips, and the tunes loop.
TEST(AudioResTest, EveryNamedSoundLoadsAndTheTunesAreLongEnoughToLoop) {
    engine::Paths::SetContentDir("");
    engine::Resources::Rebuild();
    for (const char* path : audio::AudioRes::kAll) {
        std::string why;
        auto clip = engine::AudioClip::Load(path, &why);
        ASSERT_NE(clip, nullptr) << path << ": " << why;
        // The bounds catch an empty or cut-off clip at one end and an oversized one at the other.
        EXPECT_GT(clip->Length(), 0.05f) << path;
        EXPECT_LT(clip->Length(), 15.0f) << path;
    }
    // CrushOf counts from 1, so 1 gives entry 0 of the array, and 6 lies past the last sound and
    // gives null.
    EXPECT_EQ(audio::AudioRes::CrushOf(1), audio::AudioRes::kCrush[0]);
    EXPECT_EQ(audio::AudioRes::CrushOf(6), nullptr);
    EXPECT_GT(engine::AudioClip::Load(audio::AudioRes::kMusicLobby)->Length(), 5.0f);
}

}  // namespace
