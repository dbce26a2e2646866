#pragma once
// Packaged resources under Paths::ContentDir(), addressed by their path without extension,
// case-insensitively ("Cfgs/LevelCfg" finds content/Cfgs/levelcfg.json). The index of files is
// built once on first use. Text files arrive as raw bytes.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ResourceData {
    std::string Bytes;
    std::string FilePath;  // the file it was read from
    std::string PathKey;   // the path asked for, as given
    std::string_view Text() const { return Bytes; }
};

class ResourceRequest {
public:
    bool IsDone() const { return _done; }
    // 0 until the load is handed over, then 1.
    float Progress() const { return _done ? 1.0f : 0.0f; }
    // The loaded resource once done; nullptr while loading or when the path does not exist.
    std::shared_ptr<ResourceData> Result() const { return _done ? _result : nullptr; }
    const std::string& Path() const { return _path; }

private:
    friend class Resources;
    std::string _path;
    std::string _file;
    bool _done = false;
    std::shared_ptr<ResourceData> _result;
};

class Resources {
public:
    // nullptr (with no log line) when nothing is packaged under that path.
    static std::shared_ptr<ResourceData> Load(std::string_view path);
    // Completed on the next Update() (the frame loop calls it once per frame), on the main thread.
    static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view path);
    static bool Exists(std::string_view path);
    // Every packaged path key (without extension, as spelled on disk) under a folder ("" = all).
    static std::vector<std::string> List(std::string_view folder = "");
    // The file a path resolves to, or "" when none.
    static std::string ResolveFile(std::string_view path);

    // Hands finished asynchronous loads over; called once per frame by the loop.
    static void Update();
    // Forgets the index so the next call rebuilds it (content directory changed, tests).
    static void Rebuild();
};

}  // namespace engine
