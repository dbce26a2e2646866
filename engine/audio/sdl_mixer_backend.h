#pragma once
// The sound card through SDL2_mixer: the device's mono mix is queued in a short ring that the
// mixer's callback drains, so playback keeps the main thread's timing and an empty ring (a
// paused or stalled game) plays silence.

#include <memory>

#include "engine/audio/audio_backend.h"

namespace engine {

std::unique_ptr<AudioBackend> MakeSdlMixerBackend();

}  // namespace engine
