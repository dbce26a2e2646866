#pragma once
// The server's log: one line per event on stderr, "[HH:MM:SS]W:" style like the game's own.
// Lines never carry tokens, signatures, keys or request bodies.

#include <string_view>

namespace server {

class ServerLog {
public:
    enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3, None = 4 };
    static void SetLevel(Level level);
    static void Debug(std::string_view line);
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
};

}  // namespace server
