/*
 * Keeps the program's arguments in one process-wide list and looks flags up in it by a linear
 * scan. Either Set replaces the whole list, so it has to run before the lookups that depend on it.
 */
#include "engine/core/command_line.h"

namespace engine {

namespace {
std::vector<std::string>& ArgList() {
    static std::vector<std::string> args;
    return args;
}
}  // namespace

void CommandLine::Set(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // Starts at 1 to leave out the program name. A null argv gives an empty list.
    for (int i = 1; i < argc && argv; ++i) {
        if (argv[i]) args.emplace_back(argv[i]);
    }
    Set(std::move(args));
}

void CommandLine::Set(std::vector<std::string> args) { ArgList() = std::move(args); }

bool CommandLine::Has(std::string_view flag) {
    for (const auto& a : ArgList()) {
        if (a == flag) return true;
        // The '=' must follow the name directly, so "--frames" matches "--frames=3" but not
        // "--frames-max=3".
        if (a.size() > flag.size() && a.compare(0, flag.size(), flag) == 0 && a[flag.size()] == '=')
            return true;
    }
    return false;
}

std::optional<std::string> CommandLine::Value(std::string_view name) {
    const auto& args = ArgList();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == name) {
            // The next flag is not a value: "--cache-dir --frames 3" has no cache folder.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) return args[i + 1];
            // The first occurrence settles the answer, even when it has no value.
            return std::nullopt;
        }
        if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
            // "--name=" gives an empty string, which is distinct from nullopt.
            return a.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

const std::vector<std::string>& CommandLine::Args() { return ArgList(); }

}  // namespace engine
