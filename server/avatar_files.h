#pragma once
// The stock avatar pictures the clients show for players without their own: <content>/Avatar/
// <n>.png, read once at start and answered from memory at "/avatar/<n>.png". Only regular files
// named by a number are served (never through a symbolic link), so no part of a request ever
// reaches the file system; beyond kMaxFiles, those of the lowest numbers.

#include <string>
#include <utility>
#include <vector>

namespace server {

class AvatarFiles {
public:
    static constexpr const char* kPathPrefix = "/avatar/";
    static constexpr int kMaxFiles = 64;
    static constexpr size_t kMaxBytes = 256 * 1024;

    // (request path, picture bytes) of every stock avatar found, by number; none when the folder
    // is missing.
    static std::vector<std::pair<std::string, std::string>> Load(const std::string& contentDir);
};

}  // namespace server
