#pragma once
// Where the mixed sound goes. The device renders every source itself; a backend only takes
// finished mono frames (or, when silent, none at all).

#include <memory>
#include <string>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // False and a reason when there is no sound device.
    virtual bool Open(std::string* error) = 0;
    virtual void Close() = 0;
    // Frames per second of the output.
    virtual int OutputRate() const = 0;
    // False for a backend that discards sound: the device then only advances playback.
    virtual bool WantsSamples() const = 0;
    virtual void Submit(const float* frames, int count) = 0;
    virtual std::string Name() const = 0;
};

using AudioBackendFactory = std::unique_ptr<AudioBackend> (*)();

}  // namespace engine
