#pragma once
// The host's console: every engine and framework line ends here. Lines go to stdout (Log) or
// stderr (Warning, Error); a capture hook lets tests read them, and a log callback lets the
// framework logger mirror engine messages into its files.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class ConsoleLevel { Log, Warning, Error };

class Console {
public:
    using Sink = std::function<void(ConsoleLevel, std::string_view)>;

    static void Write(ConsoleLevel level, std::string_view message);
    static void Log(std::string_view message) { Write(ConsoleLevel::Log, message); }
    static void Warning(std::string_view message) { Write(ConsoleLevel::Warning, message); }
    static void Error(std::string_view message) { Write(ConsoleLevel::Error, message); }

    // Called with every line written (from any thread, never re-entered from inside itself).
    // Empty function removes it.
    static void SetLogCallback(Sink callback);
    // Replaces the stdout/stderr output (tests). Empty function restores it.
    static void SetOutput(Sink output);
    // Turns the stdout/stderr output off and on (a quiet headless run).
    static void SetMuted(bool muted);

    // A line as the terminal shows it: <color=NAME>...</color> tags become terminal colours
    // (colours true) or are dropped (output that is not a terminal). Capture and the log
    // callback always get the line as written.
    static std::string ForTerminal(std::string_view message, bool colours);
};

// Collects console lines for as long as it lives; the lines are not printed meanwhile.
class ConsoleCapture {
public:
    struct Line {
        ConsoleLevel Level;
        std::string Text;
    };
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<Line> Lines() const;
    // True when a line of that level (any level when omitted) contains the text.
    bool Contains(std::string_view text) const;
    bool Contains(ConsoleLevel level, std::string_view text) const;
    int Count(ConsoleLevel level) const;
    void Clear();

private:
    struct Impl;
    Impl* _impl;
};

}  // namespace engine
