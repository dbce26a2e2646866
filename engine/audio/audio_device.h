#pragma once
// The sound output of the process and every live audio source. Update advances all sources by
// the frame's time (in output frames, the fraction carried to the next frame) and hands the
// mix to the backend. Without a real backend, or when it cannot open, the device is silent and
// says so once; playback, ends and volumes behave the same either way.

#include <cstdint>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

class AudioSource;

class AudioDevice {
public:
    // The backend the next Open tries (the client installs the sound card's); none: silent.
    static void SetBackendFactory(AudioBackendFactory factory);
    // Opens the output once; a missing device is reported and leaves the device silent.
    // --headless, --mute or MT_AUDIO=silent ask for silence from the start.
    static void Open();
    static void Close();
    static bool IsOpen();
    static bool IsSilent();
    static int OutputRate();

    // deltaSeconds of real time: playback moves on and the sound of that time is mixed.
    static void Update(float deltaSeconds);
    // Mixes `count` frames of every live source into out (cleared first), advancing them.
    static void Mix(float* out, int count);

    static void Register(AudioSource* source);
    static void Unregister(AudioSource* source);
    static int SourceCount();
    // Output frames rendered since the device opened.
    static int64_t FramesRendered();

private:
    static void Render(float* out, int count);
};

}  // namespace engine
