#pragma once
// A cache directory of the test's own while it lives, named after the process and the test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/paths.h"

namespace nettest {

class ScratchDir {
public:
    ScratchDir()
        : _path(std::filesystem::temp_directory_path() /
                ("mt_net_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
        engine::Paths::SetCacheDir(_path.string());
    }
    ~ScratchDir() {
        engine::Paths::SetCacheDir("");
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string File(const std::string& name) const { return (_path / name).string(); }

private:
    std::filesystem::path _path;
};

}  // namespace nettest
