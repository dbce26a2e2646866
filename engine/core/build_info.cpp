#include "engine/core/build_info.h"

#include <algorithm>
#include <cstdio>

#include "mt_build_version.h"

namespace engine {

std::string_view BuildInfo::Version() { return MT_BUILD_VERSION; }

std::string_view BuildInfo::Commit() { return MT_BUILD_COMMIT; }

std::string BuildInfo::Describe() {
    std::string text(Version());
    if (!Commit().empty()) text += " (commit " + std::string(Commit()) + ")";
    return text;
}

std::string BuildInfo::VersionLine(std::string_view program) {
    return std::string(program) + " " + Describe();
}

bool BuildInfo::PrintIfAsked(const std::vector<std::string>& args, std::string_view program) {
    if (std::find(args.begin(), args.end(), "--version") == args.end()) return false;
    std::printf("%s\n", VersionLine(program).c_str());
    return true;
}

bool BuildInfo::PrintIfAsked(int argc, char** argv, std::string_view program) {
    return PrintIfAsked(std::vector<std::string>(argv + 1, argv + argc), program);
}

}  // namespace engine
