// A prefab file (the scene documents the game loads), parsed from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/console.h"
#include "engine/prefab/prefab.h"

// A damaged field is reported on the console; that text is not what is tested, and writing it
// would take most of the time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Console::SetMuted(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> faults;
    engine::prefab::Prefab::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.prefab",
                                  &faults);
    return 0;
}
