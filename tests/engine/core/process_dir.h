#pragma once
// A folder of this test process alone. ctest runs the tests of one binary as many processes at
// once (and other checkouts may run theirs on the same machine), so a fixed folder under the
// system's temp folder would let one test's files reach, or vanish under, another. It lies below
// the cache folder the test entry gives each process, which goes when the process ends.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testutil {

inline std::filesystem::path ProcessDir(const std::string& name) {
    const char* base = std::getenv("MT_CACHE_DIR");
    const std::filesystem::path root =
        base != nullptr && *base != '\0'
            ? std::filesystem::path(base)
            : std::filesystem::temp_directory_path() / ("mt_test_" + std::to_string(::getpid()));
    return root / name;
}

}  // namespace testutil
