#pragma once
// Every sound of the game, on four channels (music, interface, effects, voice) whose volumes
// are kept between runs. Music cross-fades, short clips are cached (the button click always),
// everything is muted while the application is paused. Without the worker asset or a sound
// device nothing is heard, and volumes are still kept and stored.

#include <cstdint>
#include <string>

#include "audio/audio_channel_type.h"
#include "audio/audio_res.h"
#include "audio/audio_worker.h"
#include "engine/audio/audio_clip.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "framework/base/singleton.h"
#include "framework/base/varn_obj_dictionary.h"
#include "framework/schedule/i_schedule_handler.h"

namespace audio {

class AudioMgr : public fw::Singleton<AudioMgr>, public fw::IScheduleHandler {
public:
    static constexpr const char* kWorkerAsset = "Fixed/AudioWorker";
    static constexpr const char* kWorkerName = "AudioWorker";
    // The button click stays cached through the periodic clearing.
    static constexpr const char* kClickClip = AudioRes::kBtnClick;
    static constexpr int kTickMs = 250;
    // The cache is emptied on the tick after this many.
    static constexpr int kReleaseTicks = 100;
    static constexpr int kClipCacheCapacity = 10;
    // Volumes of a first start, before the player chose any.
    static constexpr float kFirstMusicVolume = 0.9f;
    static constexpr float kFirstUIVolume = 0.8f;
    static constexpr float kFirstEFVolume = 1.0f;
    static constexpr float kFirstVoiceVolume = 0.8f;

    bool Initialize() override;
    void Uninitialize() override;

    // loop matters for music only. Nothing plays without a worker.
    void Play(AudioChannelType tt, const std::string& resName, bool loop);
    // The click sound of buttons: a one-shot of the cached clip on the interface source.
    void PlayUIAudio(const std::string& resName);
    // From the cache, else loaded and cached; nullptr (reported once) when it cannot load.
    engine::AudioClipPtr AcquireAudioClip(const std::string& assetPath);
    // Forgets every cached clip except the one cached under exclusive.
    void UnloadAudioClipCache(const std::string& exclusive);

    // The volume in force of channel 1 to 4; 1 for any other value.
    float GetVolumeByChannel(std::uint32_t eChannelType) const;
    // Clamped to 0..1, set on the mixer, kept and stored; the store is saved for any value.
    void SetVolumeByChannel(std::uint32_t eChannelType, float in_value);
    // Mute for a pause, and restore on resume; a second pause changes nothing.
    void CloseAll();
    void OpenAll();

    AudioWorker* Worker() const { return _worker.Get(); }
    bool IsMuted() const { return _lock; }
    int CachedClipCount() const { return _clipCacheDic.Count(); }
    bool IsClipCached(const std::string& assetPath) const { return _clipCacheDic.ContainsKey(assetPath); }

    // The click-sound handler buttons call: the live manager's PlayUIAudio, or nothing.
    static void PlayClickAudio(const std::string& resName);

    void OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) override;

private:
    void LoadWorker();
    float& CurVolume(std::uint32_t channel);
    float& LastVolume(std::uint32_t channel);

    float _curMusicVolume = kFirstMusicVolume;
    float _curUIVolume = kFirstUIVolume;
    float _curEFVolume = kFirstEFVolume;
    float _curVoiceVolume = kFirstVoiceVolume;
    float _lastMusicVolume = kFirstMusicVolume;
    float _lastUIVolume = kFirstUIVolume;
    float _lastEFVolume = kFirstEFVolume;
    float _lastVoiceVolume = kFirstVoiceVolume;
    bool _lock = false;
    fw::VarnObjDictionary<std::string, engine::AudioClipPtr, fw::OrdinalIgnoreCaseHash,
                          fw::OrdinalIgnoreCaseEqual>
        _clipCacheDic;
    engine::Ref<AudioWorker> _worker;
    engine::Ref<engine::GameObject> _workAsset;
    std::uint32_t _timer = 0;
    int releaseCnt = 0;
};

}  // namespace audio
