#pragma once
// Loads the game's sounds by asset path. A sound that cannot be loaded is reported once, with
// the caller's message, and not tried again: a button clicked fifty times logs one line.

#include <string>

#include "engine/audio/audio_clip.h"

namespace audio {

class AudioClipLoader {
public:
    // nullptr when the path is empty or the sound cannot be loaded.
    static engine::AudioClipPtr Load(const std::string& path, const char* errorPrefix);
    // Forgets which paths failed (tests, content reload).
    static void ForgetFailures();
};

}  // namespace audio
