#pragma once
// Every console line (the framework logger's included, from the given threshold) kept for
// the test while it lives; nothing is printed meanwhile.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/console.h"
#include "framework/base/lum_log.h"

namespace nettest {

class LogCapture {
public:
    explicit LogCapture(fw::LumLog::Type threshold = fw::LumLog::Type::Debug) {
        fw::LumLog::LogLevel = threshold;
        engine::Console::SetOutput(
            [this](engine::ConsoleLevel, std::string_view line) { _lines.emplace_back(line); });
    }
    ~LogCapture() {
        engine::Console::SetOutput({});
        fw::LumLog::LogLevel = fw::LumLog::Type::None;
        fw::LumLog::DestroyInstance();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Logged(std::string_view text) const {
        for (const auto& l : _lines) {
            if (l.find(text) != std::string::npos) return true;
        }
        return false;
    }

private:
    std::vector<std::string> _lines;
};

}  // namespace nettest
