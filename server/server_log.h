#pragma once
// The server's log: one line per event on stderr, "[HH:MM:SS]W:" style like the game's own, or
// one JSON object per line.
// Lines never carry tokens, signatures, keys or request bodies.
//
// A line repeated within a few seconds (a storage outage fails every request alike) is written
// once; when its window has passed, one more line says how many times it came again.

#include <string_view>

#include "engine/core/json_record.h"

namespace server {

class ServerLog {
public:
    enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3, None = 4 };
    // Repeats of a line within this many seconds of its first writing are counted, not written.
    static constexpr double S_FoldSeconds = 10.0;

    // Text lines for people, or one JSON object per line for log collectors.
    enum class Format { Text, Json };
    static void SetLevel(Level level);
    static void SetFormat(Format format);
    // Whether a line of this level is written, so a caller builds a line's values only then.
    static bool Writes(Level level);
    // A line with named values: " name=value" after the text, or members of the JSON object.
    static void Info(std::string_view line, const engine::json::Json& fields);
    static void Debug(std::string_view line);
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    // Writes the counts of lines folded so far (also done when the process ends).
    static void Flush();
    // Tests: a clock in seconds instead of the steady clock (nullptr restores it); what was
    // folded so far is written out first.
    static void SetClockForTests(double (*clock)());
};

}  // namespace server
