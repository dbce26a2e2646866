/*
 * Filters messages by severity, prints those that pass and, once SetConfig has supplied a
 * directory, appends them to a dated file. The static calls test the threshold before fetching the
 * singleton, and OutputLog tests it again because it can be called directly. The file is opened by
 * the first line that needs it. BuildLog and OutputLog share _stringBuilder: the first starts the
 * line with its prefix, the second adds the text and writes it.
 */
#include "framework/base/lum_log.h"

#include <vector>

#include "engine/core/clock.h"
#include "engine/core/console.h"
#include "engine/core/file_io.h"
#include "framework/base/string_builder_operator.h"

namespace fw {

namespace {

void ToConsole(LumLog::Type type, std::string_view content) {
    switch (type) {
        case LumLog::Type::Error:
            engine::Console::Error(content);
            break;
        case LumLog::Type::Warning:
            engine::Console::Warning(content);
            break;
        default:
            engine::Console::Log(content);
            break;
    }
}

}  // namespace

LumLog::~LumLog() { Uninitialize(); }

bool LumLog::Initialize() { return true; }

void LumLog::Uninitialize() {
    // The null check lets this run twice, once explicitly and again from the destructor. Clearing
    // _hasBuffers below stops file output until the next SetConfig, while console output goes on.
    if (_writer != nullptr) {
        std::fflush(_writer);
        std::fclose(_writer);
        _writer = nullptr;
    }
    _stringBuilder = std::string();
    _hasBuffers = false;
}

std::string LumLog::LogFileName(int year, int month, int day) {
    return "VarnEngineLog_" + std::to_string(year) + "_" + std::to_string(month) + "_" + std::to_string(day) +
           ".log";
}

// Drops one leading slash from path2 and adds one after path1 if needed: "a/" with "/b" and "a"
// with "b" both give "a/b". An empty path1 gets no slash, so the result stays relative.
std::string LumLog::CombinePath(std::string_view path1, std::string_view path2) {
    std::string out(path1);
    if (!out.empty() && out.back() != '/') out.push_back('/');
    if (!path2.empty() && path2.front() == '/') path2.remove_prefix(1);
    out += path2;
    return out;
}

void LumLog::SetConfig(Type logType, const std::string& logFileDir) {
    LogLevel = logType;
    // Only the threshold changes here; an open file and the earlier path are kept for a later
    // call.
    if (logType == Type::None || logFileDir.empty()) return;

    std::string newPath = CombinePath(logFileDir, "VarnLog");
    if (_writer != nullptr && newPath != logPath) {
        // Moved elsewhere: the next line opens the file in the new folder.
        std::fclose(_writer);
        _writer = nullptr;
    }
    logPath = newPath;
    if (!engine::DirExists(logPath)) engine::EnsureDir(logPath);

    engine::LocalDateTime now = engine::Time::Now();
    const std::string today = LogFileName(now.year, now.month, now.day);

    // One older file goes per configuration, so the folder never grows for long.
    for (const std::string& name : engine::ListFiles(logPath)) {
        std::string file = CombinePath(logPath, name);
        if (file.find(today) == std::string::npos) {
            engine::RemoveFile(file);
            break;
        }
    }

    _stringBuilder.reserve(128);
    _hasBuffers = true;
}

void LumLog::LogD(std::string_view content) {
    // Type values rise with severity: at Warning (1), Debug (0) is dropped and Error (2) passes,
    // while None (3) drops all three.
    if (Type::Debug < LogLevel) return;
    if (LumLog* log = GetInstance()) log->OutputLog(Type::Debug, content);
}

void LumLog::LogW(std::string_view content) {
    if (Type::Warning < LogLevel) return;
    if (LumLog* log = GetInstance()) log->OutputLog(Type::Warning, content);
}

void LumLog::LogE(std::string_view content) {
    if (Type::Error < LogLevel) return;
    if (LumLog* log = GetInstance()) log->OutputLog(Type::Error, content);
}

void LumLog::OutputLog(Type type, std::string_view content) {
    // None is the highest value and never falls below the threshold, so it needs its own test to
    // be refused as a message type.
    if (type < LogLevel || type == Type::None) return;
    ToConsole(type, content);

    // Without a configured directory there is no file to write (and no path to guess).
    if (!_hasBuffers || logPath.empty()) return;
    if (_writer == nullptr) OpenFile();
    // After a failed open the line has reached the console only, and the next message tries to
    // open the file again.
    if (_writer == nullptr) return;

    BuildLog(type);
    _stringBuilder.append(content);
    _stringBuilder.push_back('\n');
    std::fwrite(_stringBuilder.data(), 1, _stringBuilder.size(), _writer);
    std::fflush(_writer);
}

void LumLog::OpenFile() {
    engine::LocalDateTime now = engine::Time::Now();
    std::string path = logPath + "/" + LogFileName(now.year, now.month, now.day);
    // Append mode keeps lines from earlier runs on the same day; binary mode keeps '\n' as one
    // byte on every platform.
    _writer = std::fopen(path.c_str(), "ab");
}

void LumLog::BuildLog(Type type) {
    if (!_hasBuffers) return;
    engine::LocalDateTime now = engine::Time::Now();
    // Removes the previous line from the shared buffer; the caller then appends its text after a
    // prefix such as "[12:34:56]E:".
    _stringBuilder.clear();
    _stringBuilder.push_back('[');
    StringBuilderOperator::AppendInt(_stringBuilder, now.hour, 2);
    _stringBuilder.push_back(':');
    StringBuilderOperator::AppendInt(_stringBuilder, now.minute, 2);
    _stringBuilder.push_back(':');
    StringBuilderOperator::AppendInt(_stringBuilder, now.second, 2);
    switch (type) {
        case Type::Debug:
            _stringBuilder += "]D:";
            break;
        case Type::Warning:
            _stringBuilder += "]W:";
            break;
        default:
            _stringBuilder += "]E:";
            break;
    }
}

}  // namespace fw
