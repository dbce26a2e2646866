/*
 * Holds the sources and the mixer, and moves them on at two rates: Update gives the device each
 * frame's unscaled time, while LogicUpdate steps the fades and ends voices on the manager's slower
 * tick. Music changes source with each new tune so that old and new can overlap, and interface and
 * effect clips are one-shots on a source of their own. Channel volumes are mixer parameters, which
 * leaves the Volume of the music sources free for fades. TakeSources must run before any playing,
 * from Awake or Initialize, since it fills empty slots and makes the mixer.
 */
#include "audio/audio_worker.h"

#include <algorithm>

#include "audio/audio_channel_type.h"
#include "audio/audio_clip_loader.h"
#include "engine/audio/audio_components.h"
#include "engine/audio/audio_device.h"
#include "engine/core/clock.h"
#include "engine/prefab/component_registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace audio {

namespace {

constexpr float kFullVolume = 1.0f;
// Steps of 0.2 in floats do not land on 0 exactly; what is left below this is silence.
constexpr float kFadeFloor = 1e-4f;

// The source a worker slot names, when the prefab left the slot empty: a child of that name.
void FromChild(engine::GameObject& root, const char* name, engine::Ref<engine::AudioSource>& slot) {
    // A filled slot is kept, so running this again from Initialize after Awake does not replace
    // it.
    if (slot) return;
    engine::Transform* child = root.GetTransform()->Find(name);
    if (child == nullptr) return;
    slot = child->GetGameObject()->GetComponent<engine::AudioSource>();
}

}  // namespace

void RegisterAudioComponents() {
    engine::RegisterAudioPrefabComponents();
    auto& reg = engine::prefab::ComponentRegistry::Instance();
    reg.Register<AudioWorker>("AudioWorker")
        .Field("M1", &AudioWorker::M1)
        .Field("M2", &AudioWorker::M2)
        .Field("UI", &AudioWorker::UI)
        .Field("EF", &AudioWorker::EF)
        .Field("VO", &AudioWorker::VO);
}

// Linear in decibels, not in amplitude: 0.9 gives 80 * 0.9 - 80 = -8 dB. The clamp keeps the
// result between -80 and 0, so nothing is boosted.
float AudioWorker::ResetV2DB(float vv) { return 80.0f * std::clamp(vv, 0.0f, 1.0f) - 80.0f; }

void AudioWorker::Awake() { TakeSources(); }

void AudioWorker::Update() { engine::AudioDevice::Update(engine::Time::UnscaledDeltaTime()); }

void AudioWorker::TakeSources() {
    engine::GameObject* go = GetGameObject();
    if (go == nullptr) return;
    FromChild(*go, "M1", M1);
    FromChild(*go, "M2", M2);
    FromChild(*go, "UI", UI);
    FromChild(*go, "EF", EF);
    FromChild(*go, "VO", VO);
    // Made once: a second mixer would lose the volumes already set on the first. The group names
    // are the same strings SetChannelVolume uses as parameter names.
    if (!Mixer) {
        Mixer = std::make_shared<engine::AudioMixer>(
            std::vector<std::string>{ChannelName(static_cast<std::uint32_t>(AudioChannelType::MUSIC)),
                                     ChannelName(static_cast<std::uint32_t>(AudioChannelType::UI)),
                                     ChannelName(static_cast<std::uint32_t>(AudioChannelType::EF)),
                                     ChannelName(static_cast<std::uint32_t>(AudioChannelType::VOICE))});
    }
    const auto route = [this](engine::AudioSource* s, AudioChannelType channel) {
        if (s == nullptr) return;
        s->Mixer = Mixer;
        s->OutputGroup = ChannelName(static_cast<std::uint32_t>(channel));
    };
    route(M1.Get(), AudioChannelType::MUSIC);
    route(M2.Get(), AudioChannelType::MUSIC);
    route(UI.Get(), AudioChannelType::UI);
    route(EF.Get(), AudioChannelType::EF);
    route(VO.Get(), AudioChannelType::VOICE);
}

void AudioWorker::Initialize(float mV, float uiV, float efV, float voV) {
    TakeSources();
    OpenAll(mV, uiV, efV, voV);
}

void AudioWorker::Uninitialize() {
    Clear(M1.Get());
    Clear(M2.Get());
    Clear(VO.Get());
    _lastMusicAsset.reset();
    _curMusicAsset.reset();
    _curVoiceAsset.reset();
    _lastMusicSource.Reset();
    _curMusicSource.Reset();
}

void AudioWorker::Clear(engine::AudioSource* source) {
    if (source == nullptr) return;
    source->Stop();
    // Sources are used again, so neither the loop flag nor the clip may carry over to the next
    // sound.
    source->Loop = false;
    source->Clip.reset();
}

void AudioWorker::PlayUI(const engine::AudioClipPtr& clip) {
    if (UI && clip) UI->PlayOneShot(clip);
}

void AudioWorker::PlayEF(const engine::AudioClipPtr& clip) {
    if (EF && clip) EF->PlayOneShot(clip);
}

void AudioWorker::StopFadingMusic() {
    if (engine::AudioSource* last = _lastMusicSource.Get()) {
        last->Volume = 0.0f;
        Clear(last);
    }
    _lastMusicAsset.reset();
    _lastMusicSource.Reset();
}

// Music alternates between the two sources. With A playing on M1, B starts on M2 while A fades; if
// C comes before A is gone, A is cut, B begins to fade from its present volume and C takes M1.
void AudioWorker::PlayMusic(const std::string& musicRes, bool isLoop) {
    engine::AudioSource* next = M1.Get();
    if (engine::AudioSource* cur = _curMusicSource.Get()) {
        // A third music while the first still fades out: that one stops at once.
        StopFadingMusic();
        _lastMusicSource = cur;
        _lastMusicAsset = std::move(_curMusicAsset);
        next = cur == M1.Get() ? M2.Get() : M1.Get();
    }
    // Let go before the load, so a tune that cannot be loaded leaves no current music and the old
    // one still fades out.
    _curMusicSource.Reset();
    _curMusicAsset.reset();
    engine::AudioClipPtr clip = AudioClipLoader::Load(musicRes, "Load Audio Music File Error:");
    if (!clip || next == nullptr) return;
    _curMusicAsset = clip;
    _curMusicSource = next;
    next->Clip = std::move(clip);
    // Starts silent; LogicUpdate adds 0.2 a tick, so full volume comes on about the fifth tick.
    next->Volume = 0.0f;
    next->Loop = isLoop;
    next->Play();
}

void AudioWorker::PlayVoice(const std::string& voiceRes) {
    if (!VO) return;
    StopVocie();
    engine::AudioClipPtr clip = AudioClipLoader::Load(voiceRes, "Load Audio Voice File Error:");
    if (!clip) return;
    // Taken from the clock the manager passes to LogicUpdate: a 3 second clip started at 10 is
    // released on the first tick after 13.
    _curVoiceEndTime = static_cast<float>(engine::Time::RealtimeSinceStartup()) + clip->Length();
    _curVoiceAsset = clip;
    VO->Clip = std::move(clip);
    VO->Play();
}

void AudioWorker::StopVocie() {
    Clear(VO.Get());
    _curVoiceAsset.reset();
}

void AudioWorker::PauseMusic() {
    if (engine::AudioSource* cur = _curMusicSource.Get()) cur->Pause();
}

void AudioWorker::UnPauseMusic() {
    if (engine::AudioSource* cur = _curMusicSource.Get()) cur->UnPause();
}

void AudioWorker::SetChannelVolume(std::uint32_t eChannelType, float vv) {
    const char* name = ChannelName(eChannelType);
    if (name != nullptr && Mixer) Mixer->SetFloat(name, ResetV2DB(vv));
}

void AudioWorker::OpenAll(float mV, float uiV, float efV, float voV) {
    if (!Mixer) return;
    Mixer->SetFloat(kMasterParam, ResetV2DB(kFullVolume));
    SetChannelVolume(static_cast<std::uint32_t>(AudioChannelType::MUSIC), mV);
    SetChannelVolume(static_cast<std::uint32_t>(AudioChannelType::UI), uiV);
    SetChannelVolume(static_cast<std::uint32_t>(AudioChannelType::EF), efV);
    SetChannelVolume(static_cast<std::uint32_t>(AudioChannelType::VOICE), voV);
}

// Only the master goes down, to -80 dB. The sources are not stopped and the channel parameters
// keep their values.
void AudioWorker::CloseAll() {
    if (Mixer) Mixer->SetFloat(kMasterParam, ResetV2DB(0.0f));
}

void AudioWorker::LogicUpdate(float curTime) {
    // Also when the source already ran out by itself: the voice asset is let go all the same.
    if (_curVoiceAsset && curTime > _curVoiceEndTime) StopVocie();
    if (engine::AudioSource* last = _lastMusicSource.Get()) {
        if (last->Volume > 0.0f) {
            // From full volume the steps are 0.8, 0.6, 0.4, 0.2 and 0; the tick after that finds 0
            // and stops the source.
            const float lowered = last->Volume - MusicFadeInterval;
            last->Volume = lowered < kFadeFloor ? 0.0f : lowered;
        } else {
            StopFadingMusic();
        }
    }
    if (engine::AudioSource* cur = _curMusicSource.Get(); cur != nullptr && cur->IsPlaying()) {
        if (cur->Volume < kFullVolume) cur->Volume = std::min(kFullVolume, cur->Volume + MusicFadeInterval);
    }
}

}  // namespace audio
