/*
 * Routes play, volume and mute requests to one AudioWorker, which holds the sources and the mixer.
 * Initialize opens the device, builds the worker, reads the stored volumes and starts the timer
 * whose ticks drive the worker's fades and the clearing of the clip cache. Interface and effect
 * clips come from that cache, while music and voice go to the worker by name and are loaded there.
 * Each channel has two volumes, the one in force and the one to return to after a mute.
 */
#include "audio/audio_mgr.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "audio/audio_clip_loader.h"
#include "engine/audio/audio_device.h"
#include "engine/core/clock.h"
#include "engine/core/settings.h"
#include "engine/prefab/prefab.h"
#include "engine/resources/resources.h"
#include "framework/base/lum_log.h"
#include "framework/schedule/schedule_mgr.h"

namespace audio {

namespace {

constexpr std::uint32_t kChannels[] = {
    static_cast<std::uint32_t>(AudioChannelType::MUSIC), static_cast<std::uint32_t>(AudioChannelType::UI),
    static_cast<std::uint32_t>(AudioChannelType::EF), static_cast<std::uint32_t>(AudioChannelType::VOICE)};
constexpr float kUnknownChannelVolume = 1.0f;

}  // namespace

bool AudioMgr::Initialize() {
    engine::AudioDevice::Open();
    LoadWorker();
    _clipCacheDic = decltype(_clipCacheDic)(kClipCacheCapacity);
    for (std::uint32_t channel : kChannels) {
        const char* key = ChannelName(channel);
        if (engine::Settings::HasKey(key))
            CurVolume(channel) = std::clamp(engine::Settings::GetFloat(key), 0.0f, 1.0f);
    }
    // Both sets must agree from the start: OpenAll copies the last volumes over the current ones,
    // so a resume with no pause before it would bring back the defaults.
    for (std::uint32_t channel : kChannels) LastVolume(channel) = CurVolume(channel);
    if (AudioWorker* w = _worker.Get())
        w->Initialize(_curMusicVolume, _curUIVolume, _curEFVolume, _curVoiceVolume);
    _timer = fw::ScheduleMgr::GetInstance()->AddTimer(kTickMs, true, this);
    return true;
}

// Each step passes null on when the one before failed, so a single check covers a missing asset,
// an unreadable prefab and an object without the component. The members are set only on full
// success.
void AudioMgr::LoadWorker() {
    RegisterAudioComponents();
    std::shared_ptr<engine::ResourceData> data = engine::Resources::Load(kWorkerAsset);
    std::shared_ptr<engine::prefab::Prefab> prefab =
        data ? engine::prefab::Prefab::Parse(data->Bytes, kWorkerAsset) : nullptr;
    engine::GameObject* go = prefab ? prefab->Instantiate(nullptr, false) : nullptr;
    AudioWorker* worker = go ? go->GetComponent<AudioWorker>() : nullptr;
    if (worker == nullptr) {
        fw::LumLog::LogE(std::string("AudioMgr : no audio worker in ") + kWorkerAsset + ", playing nothing");
        if (go != nullptr) engine::Object::DestroyImmediate(go);
        return;
    }
    go->SetName(kWorkerName);
    go->SetParent(nullptr);
    engine::Object::DontDestroyOnLoad(go);
    go->SetActive(true);
    _workAsset = go;
    _worker = worker;
}

// The timer goes first so that no tick reaches a dying worker, then the worker while its object
// still exists, and the device last.
void AudioMgr::Uninitialize() {
    if (_timer != 0 && fw::ScheduleMgr::IsValidate()) fw::ScheduleMgr::GetInstance()->RemoveTimer(_timer);
    _timer = 0;
    if (AudioWorker* w = _worker.Get()) w->Uninitialize();
    _worker.Reset();
    if (engine::GameObject* go = _workAsset.Get()) engine::Object::DestroyImmediate(go);
    _workAsset.Reset();
    _clipCacheDic.Clear();
    engine::AudioDevice::Close();
}

// An empty or failed music name still reaches the worker, which fades out the current tune and
// starts none.
void AudioMgr::Play(AudioChannelType tt, const std::string& resName, bool loop) {
    AudioWorker* w = _worker.Get();
    if (w == nullptr) return;
    switch (tt) {
        case AudioChannelType::MUSIC:
            w->PlayMusic(resName, loop);
            break;
        case AudioChannelType::UI:
            w->PlayUI(AcquireAudioClip(resName));
            break;
        case AudioChannelType::EF:
            w->PlayEF(AcquireAudioClip(resName));
            break;
        case AudioChannelType::VOICE:
            w->PlayVoice(resName);
            break;
    }
}

void AudioMgr::PlayUIAudio(const std::string& resName) {
    if (resName.empty() || !_worker) return;
    _worker->PlayUI(AcquireAudioClip(resName));
}

void AudioMgr::PlayClickAudio(const std::string& resName) {
    if (IsValidate()) GetInstance()->PlayUIAudio(resName);
}

engine::AudioClipPtr AudioMgr::AcquireAudioClip(const std::string& assetPath) {
    if (engine::AudioClipPtr* cached = _clipCacheDic.Find(assetPath)) return *cached;
    engine::AudioClipPtr clip = AudioClipLoader::Load(assetPath, "Load Audio Clip File Failed:");
    // A failed load is not stored, so the next call asks the loader again.
    if (clip) _clipCacheDic.Set(assetPath, clip);
    return clip;
}

void AudioMgr::UnloadAudioClipCache(const std::string& exclusive) {
    for (const std::string& key : _clipCacheDic.Keys()) {
        // Must ignore case as the dictionary does, or the click clip cached under another spelling
        // would be dropped.
        if (!fw::OrdinalIgnoreCaseEqual{}(key, exclusive)) _clipCacheDic.Remove(key);
    }
}

// Anything but the first three channels lands on the voice volume, so callers pass only values
// from kChannels or ones that ChannelName knows.
float& AudioMgr::CurVolume(std::uint32_t channel) {
    switch (static_cast<AudioChannelType>(channel)) {
        case AudioChannelType::MUSIC:
            return _curMusicVolume;
        case AudioChannelType::UI:
            return _curUIVolume;
        case AudioChannelType::EF:
            return _curEFVolume;
        default:
            return _curVoiceVolume;
    }
}

float& AudioMgr::LastVolume(std::uint32_t channel) {
    switch (static_cast<AudioChannelType>(channel)) {
        case AudioChannelType::MUSIC:
            return _lastMusicVolume;
        case AudioChannelType::UI:
            return _lastUIVolume;
        case AudioChannelType::EF:
            return _lastEFVolume;
        default:
            return _lastVoiceVolume;
    }
}

float AudioMgr::GetVolumeByChannel(std::uint32_t eChannelType) const {
    switch (eChannelType) {
        case static_cast<std::uint32_t>(AudioChannelType::MUSIC):
            return _curMusicVolume;
        case static_cast<std::uint32_t>(AudioChannelType::UI):
            return _curUIVolume;
        case static_cast<std::uint32_t>(AudioChannelType::EF):
            return _curEFVolume;
        case static_cast<std::uint32_t>(AudioChannelType::VOICE):
            return _curVoiceVolume;
        default:
            return kUnknownChannelVolume;
    }
}

void AudioMgr::SetVolumeByChannel(std::uint32_t eChannelType, float in_value) {
    const float v = std::clamp(in_value, 0.0f, 1.0f);
    if (AudioWorker* w = _worker.Get()) w->SetChannelVolume(eChannelType, v);
    if (const char* key = ChannelName(eChannelType)) {
        CurVolume(eChannelType) = v;
        // Written as well so that a volume chosen during a mute is the one OpenAll restores.
        LastVolume(eChannelType) = v;
        engine::Settings::SetFloat(key, v);
    }
    engine::Settings::Save();
}

void AudioMgr::CloseAll() {
    // A second pass would save the zeros as the volumes to return to: music at 0.9 becomes last
    // 0.9 and current 0, then last 0 as well, and OpenAll would restore silence.
    if (_lock) return;
    for (std::uint32_t channel : kChannels) {
        LastVolume(channel) = CurVolume(channel);
        CurVolume(channel) = 0.0f;
    }
    if (AudioWorker* w = _worker.Get()) w->CloseAll();
    _lock = true;
}

void AudioMgr::OpenAll() {
    for (std::uint32_t channel : kChannels) CurVolume(channel) = LastVolume(channel);
    if (AudioWorker* w = _worker.Get())
        w->OpenAll(_curMusicVolume, _curUIVolume, _curEFVolume, _curVoiceVolume);
    _lock = false;
}

void AudioMgr::OnScheduleHandle(fw::ScheduleType type, std::uint32_t id) {
    if (type != fw::ScheduleType::Timer || id != _timer) return;
    if (AudioWorker* w = _worker.Get())
        w->LogicUpdate(static_cast<float>(engine::Time::RealtimeSinceStartup()));
    // The count passes 100 on tick 101, so at 250 ms a tick the cache is cleared about every 25
    // seconds.
    if (++releaseCnt > kReleaseTicks) {
        releaseCnt = 0;
        UnloadAudioClipCache(kClickClip);
    }
}

}  // namespace audio
