/*
 * Sets the logging threshold at boot and routes uncaught exceptions into the log. Initialize reads
 * the command line, configures LumLog and installs a terminate handler, which reports through
 * Application_LogMessageReceived before chaining to the earlier handler. Crash lines pass the same
 * threshold as other errors, so at None they are dropped.
 */
#include "framework/base/g_log.h"

#include <cctype>
#include <exception>

#include "engine/core/command_line.h"
#include "engine/core/console.h"
#include "engine/core/paths.h"

namespace fw {

namespace {

std::terminate_handler g_previousTerminate = nullptr;
// Without this flag a second Initialize would save OnTerminate as its own predecessor, and
// termination would recurse.
bool g_terminateHooked = false;

// Unhandled exceptions end here; the line is written before the process goes down.
[[noreturn]] void OnTerminate() {
    std::string what = "unknown exception";
    // Terminate can also be called with no exception in flight, which leaves the default text.
    // Rethrowing lets the catch clauses reach what().
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
    }
    GLog::Application_LogMessageReceived(what, std::string(), GLog::EngineLogType::Exception);
    if (g_previousTerminate != nullptr) g_previousTerminate();
    // A terminate handler must not return, so this covers a missing previous handler or one that
    // comes back.
    std::abort();
}

}  // namespace

std::optional<LumLog::Type> GLog::ParseLogLevel(std::string_view text) {
    std::string lower;
    for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (lower == "debug") return LumLog::Type::Debug;
    if (lower == "warning") return LumLog::Type::Warning;
    if (lower == "error") return LumLog::Type::Error;
    if (lower == "none") return LumLog::Type::None;
    return std::nullopt;
}

bool GLog::Initialize() {
    // Reset on each call, so a rejected flag value leaves None and not an earlier level.
    LogLevel = LumLog::Type::None;
    if (std::optional<std::string> flag = engine::CommandLine::Value("--log-level")) {
        if (std::optional<LumLog::Type> level = ParseLogLevel(*flag)) {
            LogLevel = *level;
        } else {
            engine::Console::Warning("Ignoring --log-level " + *flag + ": use debug, warning or error");
        }
    }
    if (LumLog* log = LumLog::GetInstance()) log->SetConfig(LogLevel, engine::Paths::CacheDir());
    if (!g_terminateHooked) {
        g_previousTerminate = std::set_terminate(OnTerminate);
        g_terminateHooked = true;
    }
    return true;
}

void GLog::Application_LogMessageReceived(const std::string& condition, const std::string& stackTrace,
                                          EngineLogType type) {
    if (type != EngineLogType::Exception) return;
    LumLog::LogE("Crash:" + condition + "\n" + stackTrace);
}

}  // namespace fw
