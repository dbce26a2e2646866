#pragma once
// The program's command line, readable from anywhere.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CommandLine {
public:
    static void Set(int argc, const char* const* argv);
    static void Set(std::vector<std::string> args);  // without the program name
    // "--flag" present (also as "--flag=value").
    static bool Has(std::string_view flag);
    // "--name value" or "--name=value".
    static std::optional<std::string> Value(std::string_view name);
    static const std::vector<std::string>& Args();
};

}  // namespace engine
