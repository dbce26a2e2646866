#pragma once
// Files and directories of the device: platform paths, path helpers, and operations that
// retry three times, log what finally failed and report it to one global hook. Nothing
// here throws; failures come back as false or an empty optional.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

enum class EFileOperation : int {
    ReadFile = 0,
    WriteFile = 1,
    DeleteFile = 2,
    CreateDirectory = 3,
    DeleteDirectory = 4,
};

using Bytes = std::vector<std::uint8_t>;

// Reader of packaged streaming files where they live inside the installed package.
class IStreamingAssetsProxy {
public:
    virtual ~IStreamingAssetsProxy() = default;
    virtual bool Android_IsFileExistInStreamingAssets(const std::string& fileName) = 0;
    virtual std::optional<Bytes> Android_ReadFileInAssets(const std::string& fileName) = 0;
};

class FileUtil {
public:
    using FailHandler = std::function<void(const std::string& fullPath, EFileOperation fileOperation)>;

    // Called after an operation finally failed; does nothing unless someone installs one.
    static FailHandler OnOperateFileFail;
    static IStreamingAssetsProxy* Proxy;
    static constexpr const char* IFSExtractFolder = "IFS";

    static bool IsFileExist(const std::string& filePath);
    static bool IsDirectoryExist(const std::string& directory);
    static bool CreateDirectory(const std::string& directory);
    static bool DeleteDirectory(const std::string& directory);
    static bool ClearDirectory(const std::string& fullPath);

    static std::optional<Bytes> ReadFile(const std::string& filePath);
    static std::optional<std::string> ReadFileText(const std::string& filePath);

    // Replaces the whole file; never leaves a partial file behind.
    static bool WriteFile(const std::string& filePath, std::string_view data, bool createDirectory = false);
    static bool WriteFile(const std::string& filePath, const Bytes& data, bool createDirectory = false);
    // Writes data[offset, offset + length) at the start of the file without truncating it.
    static bool WriteFile(const std::string& filePath, const Bytes& data, int offset, int length);
    static bool DeleteFile(const std::string& filePath);
    static void CopyFile(const std::string& srcFile, const std::string& dstFile, bool createDirectory);

    // MD5 of the UTF-8 bytes as 32 upper-case hexadecimal digits.
    static std::string GetMd5(std::string_view str);

    static std::string CombinePath(std::string_view path1, std::string_view path2);
    static std::string CombinePaths(std::initializer_list<std::string_view> values);
    static std::string CombinePaths(const std::vector<std::string>& values);

    // The writable cache directory (the host's per-user cache; moved with engine::Paths).
    static std::string GetCachePath();
    static std::string GetIFSExtractPath();

    static std::string GetStreamingAssetsPath(const std::string& fileName);
    static bool IsFileExistInStreamingAssets(const std::string& fileName);
    static std::optional<Bytes> ReadFileInStreamingAssets(const std::string& fileName);

    static std::string GetFullName(std::string_view fullPath);
    static std::string EraseExtension(std::string_view fullName);
    // From the last "." inclusive; empty when "." is absent, first or last; nullopt for "".
    static std::optional<std::string> GetExtension(std::string_view fullName);
};

}  // namespace fw
