#include "server/server_log.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {
namespace {

// Distinct lines folded at once; past this, new lines are written as they come.
constexpr size_t kMaxFolded = 256;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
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
        text += ':';
        for (char c : line) text += (c == '\n' || c == '\r') ? ' ' : c;
        std::lock_guard<std::mutex> lock(_mutex);
        const double now = (_clock ? _clock : SteadySeconds)();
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

    void Flush() {
        std::lock_guard<std::mutex> lock(_mutex);
        EndWindows(0, true);
    }

    void SetClock(double (*clock)()) {
        std::lock_guard<std::mutex> lock(_mutex);
        _clock = clock;
    }

private:
    // Lines are folded in the order they were first written, so the oldest window ends first.
    void EndWindows(double now, bool all) {
        while (!_order.empty()) {
            auto it = _folded.find(_order.front());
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

    static void Put(const std::string& text) {
        std::time_t wall = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&wall, &tm);
        char head[16];
        std::snprintf(head, sizeof head, "[%02d:%02d:%02d]", tm.tm_hour, tm.tm_min, tm.tm_sec);
        std::string out = head + text + '\n';
        std::fwrite(out.data(), 1, out.size(), stderr);
    }

    std::mutex _mutex;
    double (*_clock)() = nullptr;
    std::unordered_map<std::string, Folded> _folded;
    std::deque<std::string> _order;
};

std::atomic<int> g_level{static_cast<int>(ServerLog::Level::Info)};

LogState& State() {
    static LogState state;
    return state;
}

void Write(ServerLog::Level level, char tag, std::string_view line) {
    if (static_cast<int>(level) < g_level.load(std::memory_order_relaxed)) return;
    State().Write(tag, line);
}

}  // namespace

void ServerLog::SetLevel(Level level) { g_level.store(static_cast<int>(level)); }
void ServerLog::Debug(std::string_view line) { Write(Level::Debug, 'D', line); }
void ServerLog::Info(std::string_view line) { Write(Level::Info, 'I', line); }
void ServerLog::Warning(std::string_view line) { Write(Level::Warning, 'W', line); }
void ServerLog::Error(std::string_view line) { Write(Level::Error, 'E', line); }
void ServerLog::Flush() { State().Flush(); }
void ServerLog::SetClockForTests(double (*clock)()) { State().SetClock(clock); }

}  // namespace server
