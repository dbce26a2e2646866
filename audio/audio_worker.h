#pragma once
// The player behind the audio manager, on the persistent object of "Fixed/AudioWorker": two
// music sources used in turn for cross-fades, one-shot sources for the interface and the
// effects, a voice source, and the mixer whose decibel parameters set the channel volumes.
// Fades and the voice's end move on LogicUpdate, which the manager calls every 250 ms.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace audio {

class AudioWorker : public engine::Component {
public:
    // The volume step of a music fade per tick.
    static constexpr float MusicFadeInterval = 0.2f;
    static constexpr const char* kMasterParam = "MASTER";

    engine::Ref<engine::AudioSource> M1;
    engine::Ref<engine::AudioSource> M2;
    engine::Ref<engine::AudioSource> UI;
    engine::Ref<engine::AudioSource> EF;
    engine::Ref<engine::AudioSource> VO;
    std::shared_ptr<engine::AudioMixer> Mixer;

    void Initialize(float mV, float uiV, float efV, float voV);
    void Uninitialize();

    void PlayUI(const engine::AudioClipPtr& clip);
    void PlayEF(const engine::AudioClipPtr& clip);
    void PlayMusic(const std::string& musicRes, bool isLoop);
    void PlayVoice(const std::string& voiceRes);
    void StopVocie();
    void PauseMusic();
    void UnPauseMusic();
    // Channels 1 to 4; other values change nothing.
    void SetChannelVolume(std::uint32_t eChannelType, float vv);
    void OpenAll(float mV, float uiV, float efV, float voV);
    void CloseAll();
    // curTime: game time in seconds.
    void LogicUpdate(float curTime);

    // 0..1 to decibels: 1 is 0 dB, 0.5 is -40 dB, 0 (and below) is -80 dB.
    static float ResetV2DB(float vv);

    engine::AudioSource* CurMusicSource() const { return _curMusicSource.Get(); }
    engine::AudioSource* LastMusicSource() const { return _lastMusicSource.Get(); }
    const engine::AudioClipPtr& CurMusicAsset() const { return _curMusicAsset; }
    const engine::AudioClipPtr& CurVoiceAsset() const { return _curVoiceAsset; }
    float CurVoiceEndTime() const { return _curVoiceEndTime; }

protected:
    void Awake() override;
    // Moves every sound on by the frame's real time.
    void Update() override;

private:
    void TakeSources();
    void StopFadingMusic();
    static void Clear(engine::AudioSource* source);

    engine::AudioClipPtr _lastMusicAsset;
    engine::Ref<engine::AudioSource> _lastMusicSource;
    engine::AudioClipPtr _curMusicAsset;
    engine::Ref<engine::AudioSource> _curMusicSource;
    engine::AudioClipPtr _curVoiceAsset;
    float _curVoiceEndTime = 0.0f;
};

// The prefab kind "AudioWorker" (and the host's "AudioSource"); registered before the worker
// asset is loaded.
void RegisterAudioComponents();

}  // namespace audio
