/*
 * Plays a clip and its one-shots by moving a fractional cursor through the frames of each. Play,
 * Stop and Pause only change state; Render, called by the audio device, moves the cursors and
 * mixes through Advance. Awake registers the source with the device, OnDisable stops its voices
 * and OnDestroy unregisters it.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_device.h"

namespace engine {

void AudioSource::Play() {
    _cursor = 0.0;
    _paused = false;
    _playing = Clip != nullptr && Clip->SampleFrames() > 0;
}

void AudioSource::Stop() {
    _playing = false;
    _paused = false;
    _cursor = 0.0;
    _oneShots.clear();
}

void AudioSource::Pause() {
    if (_playing) _paused = true;
}

void AudioSource::UnPause() { _paused = false; }

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip || clip->SampleFrames() == 0) return;
    _oneShots.push_back({std::move(clip), 0.0, volumeScale});
}

float AudioSource::Time() const {
    if (!Clip || !_playing) return 0.0f;
    return static_cast<float>(_cursor / Clip->Frequency());
}

float AudioSource::EffectiveGain() const {
    const float volume = std::clamp(Volume, 0.0f, 1.0f);
    return Mixer ? volume * Mixer->GroupGain(OutputGroup) : volume;
}

bool AudioSource::Advance(const AudioClip& clip, double& cursor, bool loop, float gain, float* mix,
                          int frames, int outputRate) {
    // A 22050 Hz clip on a 44100 Hz output steps by 0.5, so each clip frame is used twice, without
    // interpolation.
    const double step = static_cast<double>(clip.Frequency()) / outputRate;
    const auto length = static_cast<double>(clip.SampleFrames());
    const double start = cursor;
    if (mix != nullptr && gain > 0.0f) {
        for (int i = 0; i < frames; ++i) {
            // Computed from start rather than summed up, so rounding errors do not build up over
            // the block.
            double at = start + step * i;
            if (at >= length) {
                if (!loop) break;
                at = std::fmod(at, length);
            }
            mix[i] += gain * clip.FrameValue(static_cast<int64_t>(at));
        }
    }
    cursor = start + step * frames;
    if (cursor < length) return true;
    if (!loop) return false;
    // Keeps the overshoot so the loop stays in time: a cursor of 1003.5 in a 1000-frame clip goes
    // on at 3.5.
    cursor = std::fmod(cursor, length);
    return true;
}

void AudioSource::Render(float* mix, int frames, int outputRate) {
    if (frames <= 0 || outputRate <= 0) return;
    const float gain = EffectiveGain();
    // A pause holds back only the clip; the one-shots below play on.
    if (_playing && !_paused && Clip) {
        if (!Advance(*Clip, _cursor, Loop, gain, mix, frames, outputRate)) {
            _playing = false;
            _cursor = 0.0;
        }
    }
    for (OneShot& shot : _oneShots) {
        // A finished shot drops its clip as a mark and is erased after the loop, since erasing
        // here would invalidate the iteration.
        if (!Advance(*shot.Clip, shot.Cursor, false, gain * shot.Scale, mix, frames, outputRate))
            shot.Clip.reset();
    }
    std::erase_if(_oneShots, [](const OneShot& s) { return s.Clip == nullptr; });
}

void AudioSource::Awake() { AudioDevice::Register(this); }

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { AudioDevice::Unregister(this); }

}  // namespace engine
