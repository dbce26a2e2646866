/*
 * Wraps file and directory work so that failures come back as return values instead of exceptions.
 * The main operations share one pattern: up to three attempts, then one closing log line and a
 * call to the global failure hook. Whole-file writes go through the engine's atomic write, while
 * the offset overload edits the target in place. CopyFile, ClearDirectory and the streaming-assets
 * reader stand outside the pattern, with a single attempt and no hook call of their own. The hook
 * and the proxy pointer are plain static state shared by all callers.
 */
#include "framework/res/file_util.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/file_io.h"
#include "engine/core/md5.h"
#include "engine/core/paths.h"
#include "framework/base/lum_log.h"

namespace fw {

namespace fs = std::filesystem;

FileUtil::FailHandler FileUtil::OnOperateFileFail = [](const std::string&, EFileOperation) {};
IStreamingAssetsProxy* FileUtil::Proxy = nullptr;

namespace {

constexpr int kTryCount = 3;

// The hook is public and may have been assigned an empty function, which would throw when called,
// hence the test.
void ReportFail(const std::string& path, EFileOperation operation) {
    if (FileUtil::OnOperateFileFail) FileUtil::OnOperateFileFail(path, operation);
}

// A directory is never taken for a file.
bool FileThere(const std::string& path) {
    // The error_code overload keeps a failed query from throwing; the result is then simply false.
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// One attempt at reading the whole file; false with a reason when it cannot be read.
bool ReadAll(const std::string& path, std::string& content, std::string& error) {
    std::optional<std::string> bytes = engine::ReadFileBytes(path);
    if (!bytes) {
        error = "the file cannot be read";
        return false;
    }
    content = std::move(*bytes);
    return true;
}

// Runs the read and the conversion as one attempt, so a convert that returns nullopt is retried
// just like a failed read. Only the read failure logs per attempt, numbered 0 to 2; the closing
// line gives the total, 3.
template <class Result, class Convert>
std::optional<Result> ReadWithRetries(const std::string& filePath, Convert&& convert) {
    // A missing file is an ordinary answer, not a failure: it returns at once with no log line and
    // no hook call.
    if (!FileThere(filePath) && !FileThere(Trim(filePath))) return std::nullopt;
    for (int attempt = 0; attempt < kTryCount; ++attempt) {
        std::string content, error;
        if (!ReadAll(filePath, content, error)) {
            LumLog::LogE("Read File " + filePath + " Error! Exception = " + error +
                         ", TryCount = " + std::to_string(attempt));
            continue;
        }
        std::optional<Result> result = convert(std::move(content));
        if (result) return result;
    }
    LumLog::LogE("Read File " + filePath + " Fail!, TryCount = " + std::to_string(kTryCount));
    ReportFail(filePath, EFileOperation::ReadFile);
    return std::nullopt;
}

std::string ParentOf(const std::string& path) { return fs::path(path).parent_path().string(); }

// Whole-file replacement through the engine's atomic write, so the target is only ever
// the old file or the complete new one.
bool WriteWhole(const std::string& path, std::string_view data, bool createDirectory, std::string& error) {
    // A bare file name has an empty parent and means the current directory, so both directory
    // checks are skipped for it.
    std::string dir = ParentOf(path);
    if (!createDirectory && !dir.empty() && !engine::DirExists(dir)) {
        error = "Could not find a part of the path " + dir;
        return false;
    }
    if (createDirectory && !dir.empty() && !engine::DirExists(dir) && !engine::EnsureDir(dir)) {
        error = "cannot create the directory " + dir;
        return false;
    }
    // Quiet: the caller's one line, under the logger's threshold, is all that is written.
    return engine::WriteFileAtomic(path, data, error);
}

}  // namespace

bool FileUtil::IsFileExist(const std::string& filePath) {
    std::error_code ec;
    return !filePath.empty() && fs::is_regular_file(filePath, ec);
}

bool FileUtil::IsDirectoryExist(const std::string& directory) {
    std::error_code ec;
    return !directory.empty() && fs::is_directory(directory, ec);
}

bool FileUtil::CreateDirectory(const std::string& directory) {
    if (IsDirectoryExist(directory)) return true;
    std::string error = "empty path";
    // An empty path never enters the loop, so the initial "empty path" text is what gets logged
    // and reported.
    for (int attempt = 0; attempt < kTryCount && !directory.empty(); ++attempt) {
        std::error_code ec;
        fs::create_directories(directory, ec);
        // create_directories also returns false when there was nothing to create, so success is
        // judged by the error code and a fresh look at the disk.
        if (!ec && IsDirectoryExist(directory)) return true;
        error = ec ? ec.message() : "not a directory";
    }
    LumLog::LogE("Create Directory " + directory + " Error! Exception = " + error);
    ReportFail(directory, EFileOperation::CreateDirectory);
    return false;
}

bool FileUtil::DeleteDirectory(const std::string& directory) {
    // Nothing to delete counts as success. That includes a path naming a regular file, which is
    // left alone.
    if (!IsDirectoryExist(directory)) return true;
    std::string error;
    for (int attempt = 0; attempt < kTryCount; ++attempt) {
        std::error_code ec;
        fs::remove_all(directory, ec);
        if (!ec && !fs::exists(directory, ec)) return true;
        error = ec ? ec.message() : "still present";
    }
    LumLog::LogE("Delete Directory " + directory + " Error! Exception = " + error);
    ReportFail(directory, EFileOperation::DeleteDirectory);
    return false;
}

// Empties the directory but keeps the directory itself. It stops at the first failure, so false
// can mean that part of the content is already gone; a missing directory also gives false.
bool FileUtil::ClearDirectory(const std::string& fullPath) {
    std::error_code ec;
    // Entries are gathered before anything is deleted, because changing a directory during
    // iteration leaves it unspecified what the iterator still sees. A link to a directory goes
    // into files, so the link is removed and its target's content stays.
    std::vector<fs::path> files, dirs;
    for (fs::directory_iterator it(fullPath, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        (it->is_directory(typeEc) && !it->is_symlink(typeEc) ? dirs : files).push_back(it->path());
    }
    if (ec) return false;
    for (const auto& file : files) {
        // remove returns false without an error when the entry has already vanished, and that also
        // ends the clearing with false.
        if (!fs::remove(file, ec) || ec) return false;
    }
    for (const auto& dir : dirs) {
        fs::remove_all(dir, ec);
        if (ec) return false;
    }
    return true;
}

std::optional<Bytes> FileUtil::ReadFile(const std::string& filePath) {
    return ReadWithRetries<Bytes>(filePath, [](std::string content) -> std::optional<Bytes> {
        // An empty file counts as a failed attempt, so it is read three times, reported to the
        // hook and returned as nullopt.
        if (content.empty()) return std::nullopt;
        return Bytes(content.begin(), content.end());
    });
}

std::optional<std::string> FileUtil::ReadFileText(const std::string& filePath) {
    return ReadWithRetries<std::string>(filePath, [](std::string content) -> std::optional<std::string> {
        if (content.rfind("\xEF\xBB\xBF", 0) == 0) content.erase(0, 3);  // a UTF-8 mark is not text
        // Tested after the mark is cut off, so a file holding just those three bytes counts as
        // empty and fails like a zero-length one.
        if (content.empty()) return std::nullopt;
        return content;
    });
}

bool FileUtil::WriteFile(const std::string& filePath, std::string_view data, bool createDirectory) {
    std::string error = "empty path";
    // The retry covers the directory check as well as the write, and the error text logged at the
    // end is that of the last attempt.
    for (int attempt = 0; attempt < kTryCount && !filePath.empty(); ++attempt) {
        if (WriteWhole(filePath, data, createDirectory, error)) return true;
    }
    LumLog::LogE("Write File " + filePath + " Error! Exception = " + error);
    ReportFail(filePath, EFileOperation::WriteFile);
    return false;
}

bool FileUtil::WriteFile(const std::string& filePath, const Bytes& data, bool createDirectory) {
    return WriteFile(filePath, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                     createDirectory);
}

bool FileUtil::WriteFile(const std::string& filePath, const Bytes& data, int offset, int length) {
    // Negative values are rejected first, since the cast would turn them into huge sizes. Adding
    // as size_t keeps two large ints from overflowing. With 10 bytes of data, offset 4 and length
    // 6 give 10 and pass; length 7 gives 11 and is refused.
    if (offset < 0 || length < 0 || static_cast<size_t>(offset) + static_cast<size_t>(length) > data.size()) {
        // A caller's bad range says nothing about the file, so the file is left as it is.
        LumLog::LogE("Write File " + filePath + " Error! Exception = offset " + std::to_string(offset) +
                     " and length " + std::to_string(length) + " outside the data");
        ReportFail(filePath, EFileOperation::WriteFile);
        return false;
    }
    std::string error = "empty path";
    for (int attempt = 0; attempt < kTryCount && !filePath.empty(); ++attempt) {
        // Opening for both in and out keeps the existing content but fails when the file is
        // missing. The append-mode stream below creates it without truncating, and a successful
        // second open clears the stream's failed state.
        std::fstream out(filePath, std::ios::binary | std::ios::in | std::ios::out);
        if (!out) {
            std::ofstream create(filePath, std::ios::binary | std::ios::app);  // open or create
            create.close();
            out.open(filePath, std::ios::binary | std::ios::in | std::ios::out);
        }
        if (!out) {
            error = "cannot open the file";
            continue;
        }
        // The offset applies to data, not to the file. Writing 4 bytes over a 10-byte file
        // replaces bytes 0 to 3 and keeps bytes 4 to 9.
        out.seekp(0);
        out.write(reinterpret_cast<const char*>(data.data()) + offset, length);
        // Buffered bytes may fail only when they reach the file, so the flush has to come before
        // the stream is tested.
        out.flush();
        if (out) return true;
        error = "write error";
    }
    LumLog::LogE("Write File " + filePath + " Error! Exception = " + error);
    // Written in place, so a failure may have left a half-written file.
    DeleteFile(filePath);
    ReportFail(filePath, EFileOperation::WriteFile);
    return false;
}

bool FileUtil::DeleteFile(const std::string& filePath) {
    std::error_code ec;
    // No file there: a directory of that name is not one, and stays.
    const fs::file_status status = fs::symlink_status(filePath, ec);
    // The status is that of the path itself, not of a link's target, so a link whose target is
    // gone still counts as present and is deleted.
    if (filePath.empty() || !fs::exists(status) || fs::is_directory(status)) return true;
    std::string error;
    for (int attempt = 0; attempt < kTryCount; ++attempt) {
        fs::remove(filePath, ec);
        if (!ec && !fs::exists(fs::symlink_status(filePath, ec))) return true;
        error = ec ? ec.message() : "still present";
    }
    LumLog::LogE("Delete File " + filePath + " Error! Exception = " + error);
    ReportFail(filePath, EFileOperation::DeleteFile);
    return false;
}

// The outcome is visible only in the log, as nothing is returned. If the directory cannot be
// created, CreateDirectory reports that itself and the copy is still attempted.
void FileUtil::CopyFile(const std::string& srcFile, const std::string& dstFile, bool createDirectory) {
    std::error_code ec;
    if (createDirectory) {
        std::string dir = ParentOf(dstFile);
        if (!dir.empty()) CreateDirectory(dir);
    }
    // Without overwrite_existing, a destination that is already there would be an error.
    fs::copy_file(srcFile, dstFile, fs::copy_options::overwrite_existing, ec);
    if (ec) LumLog::LogE("Copy File " + srcFile + " to " + dstFile + " Error! Exception = " + ec.message());
}

std::string FileUtil::GetCachePath() { return engine::Paths::CacheDir(); }

std::string FileUtil::GetIFSExtractPath() { return CombinePath(GetCachePath(), IFSExtractFolder); }

std::string FileUtil::GetStreamingAssetsPath(const std::string& fileName) {
    return CombinePath(engine::Paths::StreamingDir(), fileName);
}

bool FileUtil::IsFileExistInStreamingAssets(const std::string& fileName) {
    return IsFileExist(GetStreamingAssetsPath(fileName));
}

std::optional<Bytes> FileUtil::ReadFileInStreamingAssets(const std::string& fileName) {
    if (!IsFileExistInStreamingAssets(fileName)) return std::nullopt;
    std::optional<std::string> bytes = engine::ReadFileBytes(GetStreamingAssetsPath(fileName));
    if (!bytes) return std::nullopt;
    // Empty content is passed on as an empty array here, while ReadFile treats it as a failure.
    return Bytes(bytes->begin(), bytes->end());
}

std::string FileUtil::GetMd5(std::string_view str) {
    std::string hex = engine::Md5Hex(str);
    // toupper is defined only for unsigned char values and EOF, hence the cast before the call.
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

// The logger, below the files, joins paths by the same rule.
std::string FileUtil::CombinePath(std::string_view path1, std::string_view path2) {
    return LumLog::CombinePath(path1, path2);
}

std::string FileUtil::CombinePaths(std::initializer_list<std::string_view> values) {
    return CombinePaths(std::vector<std::string>(values.begin(), values.end()));
}

std::string FileUtil::CombinePaths(const std::vector<std::string>& values) {
    if (values.empty()) return std::string();
    // A single value still goes through CombinePath, so it gets the same treatment as a longer
    // list.
    if (values.size() == 1) return CombinePath(values[0], "");
    std::string out = values[0];
    // Joins from the left: a, b, c becomes CombinePath(CombinePath(a, b), c).
    for (size_t i = 1; i < values.size(); ++i) out = CombinePath(out, values[i]);
    return out;
}

std::string FileUtil::GetFullName(std::string_view fullPath) {
    size_t slash = fullPath.rfind('/');
    // "a/b.txt" gives "b.txt" and "a/" gives an empty string, but "/b.txt" comes back whole
    // because its only slash is at index 0.
    if (slash == std::string_view::npos || slash == 0) return std::string(fullPath);
    return std::string(fullPath.substr(slash + 1));
}

std::string FileUtil::EraseExtension(std::string_view fullName) {
    size_t dot = fullName.rfind('.');
    // The last dot of the whole string counts, folders included: "a.tar.gz" gives "a.tar", and
    // "v1.2/data" gives "v1". A leading dot is part of the name, so ".cfg" stays whole.
    if (dot == std::string_view::npos || dot == 0) return std::string(fullName);
    return std::string(fullName.substr(0, dot));
}

std::optional<std::string> FileUtil::GetExtension(std::string_view fullName) {
    if (fullName.empty()) return std::nullopt;
    size_t dot = fullName.rfind('.');
    // "a.tar.gz" gives ".gz". For "name." the result is empty although EraseExtension cuts the
    // dot, so joining the two results does not restore that name.
    if (dot == std::string_view::npos || dot == 0 || dot == fullName.size() - 1) return std::string();
    return std::string(fullName.substr(dot));
}

}  // namespace fw
