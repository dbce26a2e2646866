#pragma once
// The framework's logger: three severities over one threshold, written to the engine
// console and to one text file per calendar day under the cache directory's "VarnLog".
// Lines are assembled in reused buffers and flushed one by one so a crash loses nothing.

#include <cstdio>
#include <string>
#include <string_view>

#include "framework/base/composite_format.h"
#include "framework/base/singleton.h"

namespace fw {

class LumLog : public Singleton<LumLog> {
public:
    enum class Type : int { Debug = 0, Warning = 1, Error = 2, None = 3 };

    // A message is output only when its severity is at least this.
    inline static Type LogLevel = Type::None;

    // The log directory, set by SetConfig.
    std::string logPath;

    ~LumLog() override;

    bool Initialize() override;
    void Uninitialize() override;

    void SetConfig(Type logType, const std::string& logFileDir);

    static void LogD(std::string_view content);
    static void LogW(std::string_view content);
    static void LogE(std::string_view content);
    // LogE("Unloading resource [{0}] ...", path): composite formatting.
    template <class A, class... Rest>
    static void LogE(std::string_view format, const A& first, const Rest&... rest) {
        if (Type::Error < LogLevel) return;  // no formatting work when nothing is written
        if (LumLog* log = GetInstance()) log->OutputLog(Type::Error, format, first, rest...);
    }

    void OutputLog(Type type, std::string_view content);
    // Formatted lines are output whether or not a log file is configured, like plain ones.
    template <class A, class... Rest>
    void OutputLog(Type type, std::string_view format, const A& first, const Rest&... rest) {
        if (type < LogLevel || format.empty()) return;
        std::string text = CompositeFormat::Format(format, first, rest...);
        OutputLog(type, text);
    }

    void OpenFile();
    void BuildLog(Type type);
    static std::string CombinePath(std::string_view path1, std::string_view path2);

    // "VarnEngineLog_<year>_<month>_<day>.log" for the given local date, no leading zeros.
    static std::string LogFileName(int year, int month, int day);

private:
    std::FILE* _writer = nullptr;
    std::string _stringBuilder;
    bool _hasBuffers = false;
};

}  // namespace fw
