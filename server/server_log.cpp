#include "server/server_log.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace server {
namespace {

std::atomic<int> g_level{static_cast<int>(ServerLog::Level::Info)};
std::mutex g_mutex;

void Write(ServerLog::Level level, char tag, std::string_view line) {
    if (static_cast<int>(level) < g_level.load(std::memory_order_relaxed)) return;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char head[32];
    std::snprintf(head, sizeof head, "[%02d:%02d:%02d]%c:", tm.tm_hour, tm.tm_min, tm.tm_sec, tag);
    std::string out(head);
    // One physical line per entry, whatever a caller passes in.
    for (char c : line) out += (c == '\n' || c == '\r') ? ' ' : c;
    out += '\n';
    std::lock_guard<std::mutex> lock(g_mutex);
    std::fwrite(out.data(), 1, out.size(), stderr);
}

}  // namespace

void ServerLog::SetLevel(Level level) { g_level.store(static_cast<int>(level)); }
void ServerLog::Debug(std::string_view line) { Write(Level::Debug, 'D', line); }
void ServerLog::Info(std::string_view line) { Write(Level::Info, 'I', line); }
void ServerLog::Warning(std::string_view line) { Write(Level::Warning, 'W', line); }
void ServerLog::Error(std::string_view line) { Write(Level::Error, 'E', line); }

}  // namespace server
