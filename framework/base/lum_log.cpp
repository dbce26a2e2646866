#include "framework/base/lum_log.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "framework/base/string_builder_operator.h"

namespace fw {

namespace {

namespace fs = std::filesystem;

struct LocalStamp {
    int Year, Month, Day, Hour, Minute, Second;
};

LocalStamp Now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void ToConsole(LumLog::Type type, std::string_view content) {
    switch (type) {
        case LumLog::Type::Error: std::cerr << content << '\n'; break;
        case LumLog::Type::Warning: std::cerr << content << '\n'; break;
        default: std::cout << content << '\n'; break;
    }
}

}  // namespace

LumLog::~LumLog() { Uninitialize(); }

bool LumLog::Initialize() { return true; }

void LumLog::Uninitialize() {
    if (_writer != nullptr) {
        std::fflush(_writer);
        std::fclose(_writer);
        _writer = nullptr;
    }
    _stringBuilder = std::string();
    _stringHelper = std::string();
    _hasBuffers = false;
}

std::string LumLog::LogFileName(int year, int month, int day) {
    return "VarnEngineLog_" + std::to_string(year) + "_" + std::to_string(month) + "_" + std::to_string(day) + ".log";
}

std::string LumLog::CombinePath(std::string_view path1, std::string_view path2) {
    std::string out(path1);
    if (!out.empty() && out.back() != '/') out.push_back('/');
    if (!path2.empty() && path2.front() == '/') path2.remove_prefix(1);
    out += path2;
    return out;
}

void LumLog::SetConfig(Type logType, const std::string& logFileDir) {
    LogLevel = logType;
    if (logType == Type::None || logFileDir.empty()) return;

    logPath = CombinePath(logFileDir, "VarnLog");
    std::error_code ec;
    if (!fs::is_directory(logPath, ec)) fs::create_directories(logPath, ec);

    LocalStamp now = Now();
    const std::string today = LogFileName(now.Year, now.Month, now.Day);

    // One older file goes per configuration, so the folder never grows for long.
    std::vector<std::string> files;
    for (fs::directory_iterator it(logPath, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (it->is_regular_file(typeEc)) files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        if (file.find(today) == std::string::npos) {
            fs::remove(file, ec);
            break;
        }
    }

    _stringBuilder.reserve(128);
    _stringHelper.reserve(128);
    _hasBuffers = true;
}

void LumLog::LogD(std::string_view content) {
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
    if (type < LogLevel || type == Type::None) return;
    ToConsole(type, content);

    // Without a configured directory there is no file to write (and no path to guess).
    if (!_hasBuffers || logPath.empty()) return;
    if (_writer == nullptr) OpenFile();
    if (_writer == nullptr) return;

    BuildLog(type);
    _stringBuilder.append(content);
    _stringBuilder.push_back('\n');
    std::fwrite(_stringBuilder.data(), 1, _stringBuilder.size(), _writer);
    std::fflush(_writer);
}

void LumLog::OpenFile() {
    LocalStamp now = Now();
    std::string path = logPath + "/" + LogFileName(now.Year, now.Month, now.Day);
    _writer = std::fopen(path.c_str(), "ab");
}

void LumLog::BuildLog(Type type) {
    if (!_hasBuffers) return;
    LocalStamp now = Now();
    _stringBuilder.clear();
    _stringBuilder.push_back('[');
    StringBuilderOperator::AppendInt(_stringBuilder, now.Hour, 2);
    _stringBuilder.push_back(':');
    StringBuilderOperator::AppendInt(_stringBuilder, now.Minute, 2);
    _stringBuilder.push_back(':');
    StringBuilderOperator::AppendInt(_stringBuilder, now.Second, 2);
    switch (type) {
        case Type::Debug: _stringBuilder += "]D:"; break;
        case Type::Warning: _stringBuilder += "]W:"; break;
        default: _stringBuilder += "]E:"; break;
    }
}

}  // namespace fw
