#include "server/avatar_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "server/server_log.h"

namespace server {

namespace {
// "<digits>.png", at most four digits.
bool IsStockName(const std::string& name) {
    const size_t dot = name.size() >= 5 ? name.size() - 4 : 0;
    if (dot == 0 || dot > 4 || name.compare(dot, 4, ".png") != 0) return false;
    return std::all_of(name.begin(), name.begin() + static_cast<long>(dot),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The bytes of a regular file of at most maxBytes, opened without following a symbolic link, so
// a link placed in the folder never serves a file from elsewhere.
std::optional<std::string> ReadPicture(const std::filesystem::path& path, size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= maxBytes) {
        std::string data(static_cast<size_t>(st.st_size), '\0');
        size_t got = 0;
        ssize_t n = 0;
        while (got < data.size() && (n = ::read(fd, data.data() + got, data.size() - got)) > 0)
            got += static_cast<size_t>(n);
        if (got == data.size()) bytes = std::move(data);
    }
    ::close(fd);
    return bytes;
}
}  // namespace

std::vector<std::pair<std::string, std::string>> AvatarFiles::Load(const std::string& contentDir) {
    std::vector<std::pair<std::string, std::string>> files;
    const std::filesystem::path folder = std::filesystem::path(contentDir) / "Avatar";
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return files;
    std::vector<std::string> names;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (IsStockName(name)) names.push_back(name);
    }
    // By number, whatever order the folder lists them in, so the same pictures are served on
    // every machine; "01.png" after "1.png".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int na = std::stoi(a), nb = std::stoi(b);
        return na != nb ? na < nb : a < b;
    });
    for (const std::string& name : names) {
        if (static_cast<int>(files.size()) >= kMaxFiles) {
            ServerLog::Warning("avatars: more than " + std::to_string(kMaxFiles) + " pictures, " + name +
                               " and those after it not served");
            break;
        }
        auto bytes = ReadPicture(folder / name, kMaxBytes);
        if (!bytes) {
            ServerLog::Warning("avatars: " + name + " is not a regular file of at most " +
                               std::to_string(kMaxBytes) + " bytes, not served");
            continue;
        }
        files.emplace_back(std::string(kPathPrefix) + name, std::move(*bytes));
    }
    return files;
}

}  // namespace server
