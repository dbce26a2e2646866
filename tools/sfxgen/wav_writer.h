#pragma once
// Writes mono samples as a 16-bit PCM RIFF WAVE file image.

#include <string>
#include <vector>

namespace sfx {

std::string EncodeWav16(const std::vector<float>& samples, int rate);

}  // namespace sfx
