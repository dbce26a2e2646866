#pragma once
// A decoded sound: mono or stereo samples as floats in -1..1 at the clip's own rate.
// Clips are shared: sources keep them playing after the loader forgot them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
public:
    // samples: interleaved frames of `channels` values each.
    AudioClip(std::string name, int frequency, int channels, std::vector<float> samples);

    const std::string& Name() const { return _name; }
    int Frequency() const { return _frequency; }
    int Channels() const { return _channels; }
    int64_t SampleFrames() const { return _frames; }
    // Seconds of sound.
    float Length() const;
    const std::vector<float>& Samples() const { return _samples; }
    // The mono value of a frame (stereo frames are averaged); 0 past the end.
    float FrameValue(int64_t frame) const;

    // The packaged sound at a resource path (a WAV file); nullptr and a reason in *error when
    // it is missing or cannot be decoded.
    static std::shared_ptr<AudioClip> Load(std::string_view path, std::string* error = nullptr);

private:
    std::string _name;
    int _frequency;
    int _channels;
    int64_t _frames;
    std::vector<float> _samples;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
