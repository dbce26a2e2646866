#pragma once
// Reads RIFF WAVE files: PCM of 8, 16 or 24 bits or 32-bit floats, one or two channels.

#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace engine {

// nullptr and a reason in *error for anything else or a damaged file.
std::shared_ptr<AudioClip> DecodeWav(std::string_view bytes, std::string name, std::string* error = nullptr);

}  // namespace engine
