/*
 * Holds decoded samples and answers in whole frames: the constructor fixes the frame count once,
 * and Length and FrameValue work from it. Load fetches the resource bytes and leaves the parsing
 * to DecodeWav, which builds the clip.
 */
#include "engine/audio/audio_clip.h"

#include "engine/audio/wav_reader.h"
#include "engine/resources/resources.h"

namespace engine {

// A rate or channel count of zero or less becomes 1, so the divisions by them stay defined.
// _frames is computed before samples is moved from, which relies on the member order in the class.
AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<float> samples)
    : _name(std::move(name)),
      _frequency(frequency > 0 ? frequency : 1),
      _channels(channels > 0 ? channels : 1),
      _frames(static_cast<int64_t>(samples.size()) / _channels),
      _samples(std::move(samples)) {}

float AudioClip::Length() const { return static_cast<float>(static_cast<double>(_frames) / _frequency); }

float AudioClip::FrameValue(int64_t frame) const {
    if (frame < 0 || frame >= _frames) return 0.0f;
    const size_t at = static_cast<size_t>(frame) * static_cast<size_t>(_channels);
    if (_channels == 1) return _samples[at];
    float sum = 0.0f;
    for (int c = 0; c < _channels; ++c) sum += _samples[at + static_cast<size_t>(c)];
    return sum / static_cast<float>(_channels);
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view path, std::string* error) {
    std::shared_ptr<ResourceData> data = Resources::Load(path);
    if (!data) {
        if (error) *error = "no such resource";
        return nullptr;
    }
    return DecodeWav(data->Bytes, std::string(path), error);
}

}  // namespace engine
