#pragma once
// The backend of headless runs and of machines without a sound device: it keeps the output
// rate of a real device and discards the sound, so playback times stay the same.

#include "engine/audio/audio_backend.h"

namespace engine {

class SilentAudioBackend : public AudioBackend {
public:
    static constexpr int kOutputRate = 44100;

    bool Open(std::string*) override { return true; }
    void Close() override {}
    int OutputRate() const override { return kOutputRate; }
    bool WantsSamples() const override { return false; }
    void Submit(const float*, int) override {}
    std::string Name() const override { return "silent"; }
};

}  // namespace engine
