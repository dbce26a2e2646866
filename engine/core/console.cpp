/*
 * Sends each console line to a replaceable output, or to stdout or stderr, and then to an optional
 * log callback. The settings live in one mutex-guarded state, which Write copies before it calls
 * out. ForTerminal turns colour tags into escape codes or strips them for the standard streams.
 * ConsoleCapture works by installing itself as the output and putting the previous one back when
 * it is destroyed.
 */
#include "engine/core/console.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <utility>

namespace engine {

namespace {
// The mutex guards the settings and also keeps printed lines whole.
struct ConsoleState {
    std::mutex Mutex;
    Console::Sink Output;
    Console::Sink Callback;
    bool Muted = false;
};
ConsoleState& State() {
    static ConsoleState s;
    return s;
}
// The callback may log itself (the framework logger writing through the console); those lines
// must not come back into it.
thread_local bool t_inCallback = false;
}  // namespace

void Console::Write(ConsoleLevel level, std::string_view message) {
    ConsoleState& s = State();
    Sink output;
    Sink callback;
    bool muted;
    {
        // The sinks are copied under the lock and called without it. A sink that writes a line or
        // changes a setting would otherwise deadlock, as the mutex is not recursive.
        std::lock_guard<std::mutex> lock(s.Mutex);
        output = s.Output;
        callback = s.Callback;
        muted = s.Muted;
    }
    if (output) {
        output(level, message);
    } else if (!muted) {
        // The terminal check below is made on the chosen stream, because stdout may go to a file
        // while stderr is still a terminal.
        std::FILE* f = level == ConsoleLevel::Log ? stdout : stderr;
        std::string shown;
        if (message.find("<color=") != std::string_view::npos) {
            shown = ForTerminal(message, ::isatty(::fileno(f)) == 1);
            message = shown;
        }
        // Held across text and newline so that lines from different threads do not mix.
        std::lock_guard<std::mutex> lock(s.Mutex);
        std::fwrite(message.data(), 1, message.size(), f);
        std::fputc('\n', f);
        std::fflush(f);
    }
    if (callback && !t_inCallback) {
        // The flag is per thread, so lines that other threads write meanwhile still reach the
        // callback.
        t_inCallback = true;
        callback(level, message);
        t_inCallback = false;
    }
}

// Copies the text while replacing tags. With colours on, "<color=red>a</color>" becomes the red
// code, "a" and the reset code. A tag with an unknown name is dropped and not counted in open, so
// "<color=pink>x</color>" gives just "x".
std::string Console::ForTerminal(std::string_view message, bool colours) {
    static constexpr std::pair<std::string_view, std::string_view> kColours[] = {
        {"red", "\x1b[31m"},     {"green", "\x1b[32m"}, {"yellow", "\x1b[33m"}, {"blue", "\x1b[34m"},
        {"magenta", "\x1b[35m"}, {"cyan", "\x1b[36m"},  {"white", "\x1b[37m"},
    };
    std::string out;
    out.reserve(message.size());
    std::size_t i = 0;
    int open = 0;  // colours switched on and not yet reset
    while (i < message.size()) {
        if (message.compare(i, 7, "<color=") == 0) {
            const std::size_t close = message.find('>', i);
            // A tag that is never closed with '>' falls through and is copied as ordinary text.
            if (close != std::string_view::npos) {
                const std::string_view name = message.substr(i + 7, close - i - 7);
                for (const auto& [known, code] : kColours) {
                    if (colours && name == known) {
                        out += code;
                        ++open;
                    }
                }
                i = close + 1;
                continue;
            }
        } else if (message.compare(i, 8, "</color>") == 0) {
            if (open > 0) {
                out += "\x1b[0m";
                --open;
            }
            i += 8;
            continue;
        }
        out.push_back(message[i++]);
    }
    return out;
}

void Console::SetLogCallback(Sink callback) {
    std::lock_guard<std::mutex> lock(State().Mutex);
    State().Callback = std::move(callback);
}

void Console::SetOutput(Sink output) {
    std::lock_guard<std::mutex> lock(State().Mutex);
    State().Output = std::move(output);
}

void Console::SetMuted(bool muted) {
    std::lock_guard<std::mutex> lock(State().Mutex);
    State().Muted = muted;
}

// ---- ConsoleCapture ----------------------------------------------------------------------

struct ConsoleCapture::Impl {
    // Mutable so that the const query methods can lock it.
    mutable std::mutex Mutex;
    std::vector<Line> Lines;
    Console::Sink Previous;
};

ConsoleCapture::ConsoleCapture() : _impl(new Impl) {
    {
        // The lock ends with this block because SetOutput takes the same mutex.
        std::lock_guard<std::mutex> lock(State().Mutex);
        _impl->Previous = State().Output;
    }
    Impl* impl = _impl;
    Console::SetOutput([impl](ConsoleLevel level, std::string_view text) {
        std::lock_guard<std::mutex> lock(impl->Mutex);
        // The text is copied, since the view is only good for the duration of the call.
        impl->Lines.push_back({level, std::string(text)});
    });
}

ConsoleCapture::~ConsoleCapture() {
    // The old output goes back before the Impl is deleted, because the installed sink points at
    // it. Nested captures must end in reverse order, as each one restores what it found.
    Console::SetOutput(_impl->Previous);
    delete _impl;
}

std::vector<ConsoleCapture::Line> ConsoleCapture::Lines() const {
    std::lock_guard<std::mutex> lock(_impl->Mutex);
    // Returns a copy, so the caller can go through it while other threads keep logging.
    return _impl->Lines;
}

bool ConsoleCapture::Contains(std::string_view text) const {
    std::lock_guard<std::mutex> lock(_impl->Mutex);
    for (const auto& l : _impl->Lines) {
        // The match is case-sensitive and may lie anywhere in the line. An empty text matches as
        // soon as one line exists.
        if (l.Text.find(text) != std::string::npos) return true;
    }
    return false;
}

bool ConsoleCapture::Contains(ConsoleLevel level, std::string_view text) const {
    std::lock_guard<std::mutex> lock(_impl->Mutex);
    for (const auto& l : _impl->Lines) {
        if (l.Level == level && l.Text.find(text) != std::string::npos) return true;
    }
    return false;
}

int ConsoleCapture::Count(ConsoleLevel level) const {
    std::lock_guard<std::mutex> lock(_impl->Mutex);
    int n = 0;
    for (const auto& l : _impl->Lines) n += l.Level == level ? 1 : 0;
    return n;
}

void ConsoleCapture::Clear() {
    std::lock_guard<std::mutex> lock(_impl->Mutex);
    // Only the collected lines go, and the capture stays in place.
    _impl->Lines.clear();
}

}  // namespace engine
