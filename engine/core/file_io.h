#pragma once
// Whole-file reads and crash-safe whole-file writes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The file's bytes, or none (with no log line) when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);
// Writes to a temporary file in the same directory, flushes it to disk and renames it over the
// target, so readers see either the old or the new content, never a half-written file.
// Creates missing parent directories. False (and an error line) on failure.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);
// The same without the error line: the reason of a failure goes to `error` instead, for callers
// that report it their own way.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string& error);
// Creates the directory and its parents; true when it exists afterwards.
bool EnsureDir(const std::string& path);
bool FileExists(const std::string& path);
bool DirExists(const std::string& path);
// True when the file is gone afterwards (also when it never existed).
bool RemoveFile(const std::string& path);
// Regular files directly inside a directory (names only, sorted); empty when it does not exist.
std::vector<std::string> ListFiles(const std::string& dir);

}  // namespace engine
