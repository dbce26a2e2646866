/*
 * Owns a folder made by mkdtemp and deletes it with its contents on destruction, so copying is
 * barred.
 */
#pragma once
// A fresh directory for one test, removed afterwards.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace testutil {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mt_test_XXXXXX").string();
        // mkdtemp fills in the X's in place and needs a writable buffer.
        char* made = ::mkdtemp(pattern.data());
        _path = made ? made : "";
    }
    ~TempDir() {
        // With an error code, remove_all does not throw for file system errors here.
        std::error_code ec;
        if (!_path.empty()) std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return _path; }
    std::string operator/(const std::string& rel) const { return _path + "/" + rel; }

private:
    std::string _path;
};

}  // namespace testutil
