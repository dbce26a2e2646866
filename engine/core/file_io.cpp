/*
 * Reads whole files through POSIX descriptors and replaces them through a temporary file, with
 * std::filesystem helpers for directories and listings. A write runs in a fixed order: parent
 * directory, temporary file, fsync, close, rename, then fsync of the directory. Filesystem
 * problems come back as return values, and only the two-argument WriteFileAtomic logs them. The
 * one shared state is an atomic counter used to name temporary files.
 */
#include "engine/core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/console.h"

namespace engine {

namespace fs = std::filesystem;

std::optional<std::string> ReadFileBytes(const std::string& path) {
    if (path.empty()) return std::nullopt;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    // Checks the opened descriptor rather than the path, so the test and the reads concern the
    // same file. A directory can be opened read-only, so it has to be refused here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    // The size is only a hint for the allocation; the loop reads until end of file, so a file that
    // grows meanwhile is still read on.
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

namespace {
std::atomic<uint32_t> g_tempCounter{0};

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write() may accept only part of the bytes, so the next round continues from where it
        // stopped.
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Flushes the directory entry so that a finished rename survives a power loss. Best effort: the
// new content is already in place, so a failure here is not reported.
void SyncDir(const std::string& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
}  // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error) {
    if (path.empty()) {
        error = "empty path";
        return false;
    }
    fs::path target(path);
    std::string dir = target.parent_path().string();
    if (!dir.empty() && !EnsureDir(dir)) {
        error = "cannot create directory " + dir + " for " + path;
        return false;
    }
    // The process id separates processes and the counter separates calls: "a/b.json" in process 12
    // first gives "a/b.json.tmp12_0". Staying beside the target matters because rename() cannot
    // cross filesystems.
    std::string temp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(g_tempCounter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + temp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved now because close() and unlink() below can overwrite errno before the message is
    // built.
    int err = errno;
    // close() stands first in the expression so that it runs even when writing has already failed.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = "cannot write " + path + ": " + std::strerror(err);
        return false;
    }
    SyncDir(dir);
    return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
    std::string error;
    if (WriteFileAtomic(path, bytes, error)) return true;
    Console::Error("WriteFileAtomic: " + error);
    return false;
}

bool EnsureDir(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    fs::create_directories(path, ec);
    // Asks again instead of trusting the create call, so a directory made by another process in
    // the meantime counts as success.
    return fs::is_directory(path, ec);
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool DirExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool RemoveFile(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    return !fs::exists(path, ec);
}

std::vector<std::string> ListFiles(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    // The error_code overloads report instead of throwing; a missing directory sets ec and the
    // loop body never runs.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) out.push_back(it->path().filename().string());
    }
    // Directory iteration has no defined order, so sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
