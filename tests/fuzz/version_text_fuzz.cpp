// The packaged version text (the version on the first line, the build number on the second),
// read from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/version_info.h"

namespace {
bool HasEdgeSpace(const std::string& line) {
    const std::string ws = " \t\r\n";
    return !line.empty() &&
           (ws.find(line.front()) != std::string::npos || ws.find(line.back()) != std::string::npos);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string version = "stale", build = "stale";
    game::VersionInfo::Parse(text, version, build);
    // Each value is one trimmed line: what the title screen and the login show.
    if (version.find('\n') != std::string::npos || build.find('\n') != std::string::npos) std::abort();
    if (HasEdgeSpace(version) || HasEdgeSpace(build)) std::abort();
    return 0;
}
