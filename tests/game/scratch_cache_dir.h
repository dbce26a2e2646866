#pragma once
// A cache directory of the test's own, named after the process and the test so that parallel
// runs never share files; the game's cache path points at it while it lives.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/paths.h"
#include "framework/base/lum_log.h"

namespace gametest {

class ScratchCacheDir {
public:
    explicit ScratchCacheDir(const std::string& prefix)
        : _path(std::filesystem::temp_directory_path() /
                (prefix + "_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
        engine::Paths::SetCacheDir(_path.string());
    }
    ~ScratchCacheDir() {
        // The logger may hold a file below the directory: close it before the directory goes.
        fw::LumLog::LogLevel = fw::LumLog::Type::None;
        fw::LumLog::DestroyInstance();
        engine::Paths::SetCacheDir("");
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    ScratchCacheDir(const ScratchCacheDir&) = delete;
    ScratchCacheDir& operator=(const ScratchCacheDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }

    // Error lines reach the console and a log file in the directory from now on.
    void LogErrors() const { fw::LumLog::GetInstance()->SetConfig(fw::LumLog::Type::Error, _path.string()); }

private:
    std::filesystem::path _path;
};

}  // namespace gametest
