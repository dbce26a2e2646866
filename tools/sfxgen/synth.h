#pragma once
// Renders a sound description into samples in -1..1, normalised to the sound's peak.

#include <vector>

#include "tools/sfxgen/sfx_desc.h"

namespace sfx {

std::vector<float> Render(const SoundDesc& sound);

}  // namespace sfx
