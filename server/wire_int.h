#pragma once
// The wire's counts are 32-bit ints while the server counts in 64 bits.

#include <algorithm>
#include <climits>
#include <cstdint>

namespace server {

inline int WireInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace server
