// A prefab file (the scene documents the game loads), parsed from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefab/prefab.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> faults;
    engine::prefab::Prefab::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.prefab",
                                  &faults);
    return 0;
}
