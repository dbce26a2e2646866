#pragma once
// Small PNG and JPEG files made on the spot, for the tests of decoding and of the image cache.

#include <cstdint>
#include <string>
#include <vector>

namespace nettest {

// A width x height PNG whose texel (x, y) is rgba(x * 16, y * 16, 128, alpha).
std::string MakePng(int width, int height, uint8_t alpha = 255);
// A width x height JPEG of one grey value.
std::string MakeJpeg(int width, int height, uint8_t grey = 128);

}  // namespace nettest
