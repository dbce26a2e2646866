#pragma once
// The server's log: one line per event on stderr, "[HH:MM:SS]W:" style like the game's own.
// Lines never carry tokens, signatures, keys or request bodies.
//
// A line repeated within a few seconds (a storage outage fails every request alike) is written
// once; when its window has passed, one more line says how many times it came again.

#include <string_view>

namespace server {

class ServerLog {
public:
    enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3, None = 4 };
    // Repeats of a line within this many seconds of its first writing are counted, not written.
    static constexpr double S_FoldSeconds = 10.0;

    static void SetLevel(Level level);
    static void Debug(std::string_view line);
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    // Writes the counts of lines folded so far (also done when the process ends).
    static void Flush();
    // Tests: a clock in seconds instead of the steady clock (nullptr restores it).
    static void SetClockForTests(double (*clock)());
};

}  // namespace server
