#pragma once
// Which build this program is: one version for the whole tree, from the build, and the commit
// when it was built from a git checkout. Every program answers --version with it, the server
// reports it in its metrics and the client writes it into its log.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class BuildInfo {
public:
    // "0.1.0".
    static std::string_view Version();
    // "3f2a9c1d0e", "3f2a9c1d0e-dirty", or empty when the tree was not a git checkout.
    static std::string_view Commit();
    // "0.1.0 (commit 3f2a9c1d0e)", or the bare version without a commit.
    static std::string Describe();
    // The line --version prints: "<program> 0.1.0 (commit 3f2a9c1d0e)".
    static std::string VersionLine(std::string_view program);
    // True when the arguments ask for the version (--version anywhere); prints the line then.
    static bool PrintIfAsked(const std::vector<std::string>& args, std::string_view program);
    static bool PrintIfAsked(int argc, char** argv, std::string_view program);
};

}  // namespace engine
