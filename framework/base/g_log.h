#pragma once
// The game's front to LumLog: sets the game's threshold at boot and writes crash lines.

#include <string>
#include <string_view>

#include "framework/base/lum_log.h"

namespace fw {

class GLog {
public:
    inline static LumLog::Type LogLevel = LumLog::Type::Error;

    // Sets the game's threshold (None, unless "--log-level debug|warning|error" lowers it
    // for diagnosis), configures LumLog with the cache directory and hooks the engine's
    // log stream for crash lines.
    static bool Initialize();

    static void LogE(std::string_view content) { LumLog::LogE(content); }
    template <class A, class... Rest>
    static void LogE(std::string_view format, const A& first, const Rest&... rest) {
        LumLog::LogE(format, first, rest...);
    }

    // Engine log handler: only exception messages become "Crash:" lines.
    static void Application_LogMessageReceived(const std::string& condition, const std::string& stackTrace,
                                               int logType);
};

}  // namespace fw
