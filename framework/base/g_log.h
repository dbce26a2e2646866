#pragma once
// The game's front to LumLog: sets the game's threshold at boot and turns unhandled
// exceptions into crash lines.

#include <optional>
#include <string>
#include <string_view>

#include "framework/base/lum_log.h"

namespace fw {

class GLog {
public:
    // Kinds of engine log messages; only exceptions become crash lines.
    enum class EngineLogType : int { Log = 0, Warning = 1, Error = 2, Exception = 3 };

    inline static LumLog::Type LogLevel = LumLog::Type::Error;

    // The game writes nothing (None); "--log-level debug|warning|error" lowers the threshold
    // for diagnosis. Configures LumLog with the cache directory and hooks unhandled exceptions.
    static bool Initialize();

    static void LogE(std::string_view content) { LumLog::LogE(content); }
    template <class A, class... Rest>
    static void LogE(std::string_view format, const A& first, const Rest&... rest) {
        LumLog::LogE(format, first, rest...);
    }

    // Engine log handler: an exception message becomes "Crash:" + condition + "\n" + stackTrace;
    // other kinds are ignored so the logger's own console output never loops back.
    static void Application_LogMessageReceived(const std::string& condition, const std::string& stackTrace,
                                               EngineLogType type);

    // The threshold named by a "--log-level" value; nullopt for anything else.
    static std::optional<LumLog::Type> ParseLogLevel(std::string_view text);
};

}  // namespace fw
