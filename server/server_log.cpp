#include "server/server_log.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace server {
namespace {

// Distinct lines folded at once; past this, new lines are written as they come.
constexpr size_t kMaxFolded = 256;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const char* LevelName(char tag) {
    switch (tag) {
        case 'D':
            return "debug";
        case 'I':
            return "info";
        case 'W':
            return "warning";
        default:
            return "error";
    }
}

// The Unicode line breaks beyond CR and LF, in UTF-8, and how they are written: next line,
// line separator, paragraph separator. Viewers and collectors that break lines at them would
// otherwise let a request path start a line of its own.
constexpr std::pair<std::string_view, std::string_view> kUnicodeBreaks[] = {
    {"\xc2\x85", "\\u0085"}, {"\xe2\x80\xa8", "\\u2028"}, {"\xe2\x80\xa9", "\\u2029"}};

// In JSON these escapes are the same characters, so a line reads back as it was written.
void EscapeUnicodeBreaks(std::string& line) {
    for (const auto& [raw, escaped] : kUnicodeBreaks) {
        for (size_t at = line.find(raw); at != std::string::npos; at = line.find(raw, at + escaped.size()))
            line.replace(at, raw.size(), escaped);
    }
}

struct Folded {
    double FirstAt = 0;
    int64_t Repeats = 0;
};

class LogState {
public:
    ~LogState() { Flush(); }

    void Write(char tag, std::string_view line) {
        // One physical line per entry, whatever a caller passes in.
        std::string text(1, tag);
        // The level letter is part of the folding key, so the same words as a warning and as an
        // error are counted apart.
        text += ':';
        for (char c : line) text += (c == '\n' || c == '\r') ? ' ' : c;
        std::lock_guard<std::mutex> lock(_mutex);
        const double now = (_clock ? _clock : SteadySeconds)();
        // Old windows end before the lookup, so a line first written at 100 s and repeated at 103
        // and 105 comes at 111 as "(2 more in 10 s)" followed by the line afresh.
        EndWindows(now, false);
        auto it = _folded.find(text);
        if (it != _folded.end()) {
            ++it->second.Repeats;
            return;
        }
        Put(text);
        if (_folded.size() < kMaxFolded) {
            _folded.emplace(text, Folded{now, 0});
            _order.push_back(text);
        }
    }

    // A line with values of its own (one per request) is never a repeat: it is not folded, and
    // it takes no place among the folded lines. So it needs none of the folding's lock: the I/O
    // threads make their lines side by side, and each goes out in one write.
    void WriteOnce(char tag, std::string_view line, const engine::json::Json& fields) const {
        std::string text(1, tag);
        text += ':';
        for (char c : line) text += (c == '\n' || c == '\r') ? ' ' : c;
        Put(text, &fields);
    }

    void Flush() {
        std::lock_guard<std::mutex> lock(_mutex);
        // With `all` set the time is not looked at, so 0 will do.
        EndWindows(0, true);
    }

    void SetJson(bool json) { _json.store(json, std::memory_order_relaxed); }

    void SetClock(double (*clock)()) {
        std::lock_guard<std::mutex> lock(_mutex);
        // The windows folded so far were timed by the other clock.
        EndWindows(0, true);
        _clock = clock;
    }

private:
    // Lines are folded in the order they were first written, so the oldest window ends first.
    void EndWindows(double now, bool all) {
        while (!_order.empty()) {
            auto it = _folded.find(_order.front());
            // The front is the oldest window; if it is still open, so are those behind it.
            if (!all && now - it->second.FirstAt < ServerLog::S_FoldSeconds) break;
            if (it->second.Repeats > 0) {
                char tail[64];
                std::snprintf(tail, sizeof tail, " (%lld more in %.0f s)",
                              static_cast<long long>(it->second.Repeats), ServerLog::S_FoldSeconds);
                Put(it->first + tail);
            }
            _folded.erase(it);
            _order.pop_front();
        }
    }

    // `text` is the level's letter, ':' and the line.
    void Put(const std::string& text, const engine::json::Json* fields = nullptr) const {
        std::time_t wall = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&wall, &tm);
        std::string out;
        if (_json.load(std::memory_order_relaxed)) {
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
            engine::json::Json entry = {
                {"time", stamp}, {"level", LevelName(text[0])}, {"msg", text.substr(2)}};
            if (fields) {
                for (auto it = fields->begin(); it != fields->end(); ++it) entry[it.key()] = it.value();
            }
            // Invalid UTF-8 from outside is replaced rather than losing the line.
            out = entry.dump(-1, ' ', false, engine::json::Json::error_handler_t::replace);
        } else {
            char head[16];
            std::snprintf(head, sizeof head, "[%02d:%02d:%02d]", tm.tm_hour, tm.tm_min, tm.tm_sec);
            out = head + text;
            if (fields) {
                for (auto it = fields->begin(); it != fields->end(); ++it) {
                    out += " " + it.key() + "=";
                    const std::string v =
                        it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
                    for (char c : v) out += (c == '\n' || c == '\r' || c == ' ') ? '_' : c;
                }
            }
        }
        EscapeUnicodeBreaks(out);
        out += '\n';
        // One call, which the stream writes whole before another thread's line.
        std::fwrite(out.data(), 1, out.size(), stderr);
    }

    std::mutex _mutex;  // the folded lines and the clock
    std::atomic<bool> _json{false};
    double (*_clock)() = nullptr;
    std::unordered_map<std::string, Folded> _folded;
    std::deque<std::string> _order;
};

// Read without the mutex on each call, so a dropped line costs next to nothing.
std::atomic<int> g_level{static_cast<int>(ServerLog::Level::Info)};

LogState& State() {
    // Built on first use, so logging does not depend on the order in which static objects are
    // initialised.
    static LogState state;
    return state;
}

void Write(ServerLog::Level level, char tag, std::string_view line) {
    if (!ServerLog::Writes(level)) return;
    State().Write(tag, line);
}

}  // namespace

void ServerLog::SetLevel(Level level) { g_level.store(static_cast<int>(level)); }
bool ServerLog::Writes(Level level) {
    return static_cast<int>(level) >= g_level.load(std::memory_order_relaxed);
}
void ServerLog::SetFormat(Format format) { State().SetJson(format == Format::Json); }
void ServerLog::Info(std::string_view line, const engine::json::Json& fields) {
    if (!Writes(Level::Info)) return;
    State().WriteOnce('I', line, fields);
}
void ServerLog::Debug(std::string_view line) { Write(Level::Debug, 'D', line); }
void ServerLog::Info(std::string_view line) { Write(Level::Info, 'I', line); }
void ServerLog::Warning(std::string_view line) { Write(Level::Warning, 'W', line); }
void ServerLog::Error(std::string_view line) { Write(Level::Error, 'E', line); }
void ServerLog::Flush() { State().Flush(); }
void ServerLog::SetClockForTests(double (*clock)()) { State().SetClock(clock); }

}  // namespace server
