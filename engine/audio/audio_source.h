#pragma once
// A player of sounds on a scene object: one clip at a time that can loop, pause and stop, and
// any number of one-shots layered over it. Playback advances with the audio device, in the
// same steps whether the device makes sound or is silent, so the time of a clip, its end and
// its volume read the same in both.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/scene/component.h"

namespace engine {

class AudioSource : public Component {
public:
    AudioClipPtr Clip;
    // 0..1, applied to the clip and to the one-shots.
    float Volume = 1.0f;
    bool Loop = false;
    // The mixer group this source sends to (a parameter name of its mixer).
    std::string OutputGroup;
    std::shared_ptr<const AudioMixer> Mixer;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // Plays a clip once over whatever is playing; volumeScale multiplies Volume.
    void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);

    // The clip is playing and not paused (one-shots do not count).
    bool IsPlaying() const { return _playing && !_paused; }
    bool IsPaused() const { return _playing && _paused; }
    // Seconds into the clip.
    float Time() const;
    int OneShotCount() const { return static_cast<int>(_oneShots.size()); }
    // The gain this source plays at now (its volume through its mixer group).
    float EffectiveGain() const;

    // Advances playback by `frames` output frames at outputRate, adding the sound into mix when
    // it is not null (the silent device passes null and advances the same way).
    void Render(float* mix, int frames, int outputRate);

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct OneShot {
        AudioClipPtr Clip;
        double Cursor = 0.0;  // in clip frames
        float Scale = 1.0f;
    };

    // Returns false once a non-looping voice has run out.
    static bool Advance(const AudioClip& clip, double& cursor, bool loop, float gain, float* mix, int frames,
                        int outputRate);

    bool _playing = false;
    bool _paused = false;
    double _cursor = 0.0;
    std::vector<OneShot> _oneShots;
};

}  // namespace engine
