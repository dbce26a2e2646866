/*
 * Reads the picture folder into a list of request path and bytes. A regular file with a numeric
 * name is taken if it can be read and fits the size limit; others are passed over, and a folder
 * that cannot be opened gives an empty list.
 */
#include "server/avatar_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/file_io.h"
#include "server/server_log.h"

namespace server {

namespace {
// "<digits>.png", at most four digits.
bool IsStockName(const std::string& name) {
    // The position where the four-byte extension starts: "12.png" has 6 bytes, so dot is 2, while
    // ".png" is too short and gives 0, which is refused.
    const size_t dot = name.size() >= 5 ? name.size() - 4 : 0;
    if (dot == 0 || dot > 4 || name.compare(dot, 4, ".png") != 0) return false;
    return std::all_of(name.begin(), name.begin() + static_cast<long>(dot),
                       [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

std::vector<std::pair<std::string, std::string>> AvatarFiles::Load(const std::string& contentDir) {
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code ec;
    std::filesystem::directory_iterator it(std::filesystem::path(contentDir) / "Avatar", ec);
    if (ec) return files;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(ec) || !IsStockName(name)) continue;
        if (static_cast<int>(files.size()) >= kMaxFiles) {
            ServerLog::Warning("avatars: more than " + std::to_string(kMaxFiles) +
                               " pictures, the rest not served");
            break;
        }
        auto bytes = engine::ReadFileBytes(entry.path().string());
        if (!bytes || bytes->size() > kMaxBytes) {
            ServerLog::Warning("avatars: " + name + " unreadable or larger than " +
                               std::to_string(kMaxBytes) + " bytes");
            continue;
        }
        files.emplace_back(std::string(kPathPrefix) + name, std::move(*bytes));
    }
    // Directory order is unspecified; sorting makes it repeatable, by text, so 10.png comes before
    // 2.png.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace server
