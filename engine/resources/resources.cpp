/*
 * Finds packaged files by a normalised, lower-case path and reads them whole. One shared index,
 * guarded by its mutex, is filled by the first call that needs it and kept until Rebuild. Load
 * reads at once, while LoadAsync only resolves the path and queues a request. Update then reads
 * the queued files on the thread that calls it, so a large file takes up that call.
 */
#include "engine/resources/resources.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "engine/core/file_io.h"
#include "engine/core/paths.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string Key;   // as spelled on disk, without extension
    std::string File;  // full path
};

struct Index {
    std::mutex Mutex;
    bool Built = false;
    std::string Root;
    // The first file stored under a key keeps it; Entry holds the spelling from disk, which List
    // returns.
    std::unordered_map<std::string, Entry> ByKey;  // lower-case key
    std::vector<std::shared_ptr<ResourceRequest>> Pending;
};
Index& TheIndex() {
    static Index i;
    return i;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters because tolower is undefined for negative values, which bytes above 127
    // become where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "\\a//b/c" -> "a/b/c": the key form of a requested path.
std::string Normalize(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '\\') c = '/';
        // Skips leading slashes and repeated ones, so paths that differ only in these give the
        // same key.
        if (c == '/' && (out.empty() || out.back() == '/')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

void Build(Index& idx) {
    if (idx.Built) return;
    // Set before the walk, so a missing content directory leaves an empty index that is not tried
    // again until Rebuild.
    idx.Built = true;
    idx.Root = Paths::ContentDir();
    idx.ByKey.clear();
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(idx.Root, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {
            // Hidden folders are not entered, so nothing below them gets a key either.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    // Sorted, so that of two files differing only in extension or case the same one always wins.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        std::string rel = fs::relative(f, idx.Root, ec).generic_string();
        if (ec || rel.empty()) continue;
        size_t slash = rel.find_last_of('/');
        size_t dot = rel.find_last_of('.');
        size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
        // Only the last extension is cut: "Cfgs/a.b.json" becomes "Cfgs/a.b". A dot in a folder
        // name or at the start of the file name does not count, so "v1.2/readme" stays whole.
        if (dot != std::string::npos && dot > nameStart) rel.resize(dot);
        // emplace ignores a key that is already there, so with "a.json" and "a.txt" the first in
        // sort order, "a.json", is the one found.
        idx.ByKey.emplace(Lower(rel), Entry{rel, f.string()});
    }
}

// The caller must hold the mutex and copy what it needs before letting go, since Rebuild destroys
// the entries. A request that includes the extension does not match, as keys are stored without
// it.
const Entry* Lookup(Index& idx, std::string_view path) {
    Build(idx);
    auto it = idx.ByKey.find(Lower(Normalize(path)));
    return it == idx.ByKey.end() ? nullptr : &it->second;
}

std::shared_ptr<ResourceData> ReadEntry(const std::string& file, std::string_view path) {
    auto bytes = ReadFileBytes(file);
    if (!bytes) return nullptr;
    auto data = std::make_shared<ResourceData>();
    data->Bytes = std::move(*bytes);
    data->FilePath = file;
    data->PathKey = std::string(path);
    return data;
}

}  // namespace

std::shared_ptr<ResourceData> Resources::Load(std::string_view path) {
    if (path.empty()) return nullptr;
    std::string file;
    {
        Index& idx = TheIndex();
        std::lock_guard<std::mutex> lock(idx.Mutex);
        const Entry* e = Lookup(idx, path);
        if (!e) return nullptr;
        // The path is copied so that the file can be read after the lock is released, without
        // holding up other lookups.
        file = e->File;
    }
    return ReadEntry(file, path);
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(std::string_view path) {
    auto req = std::make_shared<ResourceRequest>();
    req->_path = std::string(path);
    Index& idx = TheIndex();
    std::lock_guard<std::mutex> lock(idx.Mutex);
    if (!path.empty()) {
        if (const Entry* e = Lookup(idx, path)) req->_file = e->File;
    }
    // A path that was not found is queued too, with an empty file; Update then marks it done with
    // a null result, so a waiting caller still finishes.
    idx.Pending.push_back(req);
    return req;
}

bool Resources::Exists(std::string_view path) {
    if (path.empty()) return false;
    Index& idx = TheIndex();
    std::lock_guard<std::mutex> lock(idx.Mutex);
    return Lookup(idx, path) != nullptr;
}

std::string Resources::ResolveFile(std::string_view path) {
    if (path.empty()) return "";
    Index& idx = TheIndex();
    std::lock_guard<std::mutex> lock(idx.Mutex);
    const Entry* e = Lookup(idx, path);
    return e ? e->File : "";
}

std::vector<std::string> Resources::List(std::string_view folder) {
    Index& idx = TheIndex();
    std::lock_guard<std::mutex> lock(idx.Mutex);
    Build(idx);
    std::string prefix = Lower(Normalize(folder));
    // The slash keeps the match to whole folder names: "Cfgs" gives "cfgs/", which does not match
    // "cfgs2/x". An empty prefix matches every key.
    if (!prefix.empty()) prefix += '/';
    std::vector<std::string> out;
    for (const auto& [key, e] : idx.ByKey) {
        if (key.compare(0, prefix.size(), prefix) == 0) out.push_back(e.Key);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void Resources::Update() {
    std::vector<std::shared_ptr<ResourceRequest>> batch;
    {
        Index& idx = TheIndex();
        std::lock_guard<std::mutex> lock(idx.Mutex);
        if (idx.Pending.empty()) return;
        // Taking the whole queue lets the files be read without the lock; requests added meanwhile
        // wait for the next Update.
        batch.swap(idx.Pending);
    }
    for (auto& req : batch) {
        if (!req->_file.empty()) req->_result = ReadEntry(req->_file, req->_path);
        req->_done = true;
    }
}

void Resources::Rebuild() {
    Index& idx = TheIndex();
    std::lock_guard<std::mutex> lock(idx.Mutex);
    // Queued requests are left alone and keep the file they resolved to earlier.
    idx.Built = false;
    idx.ByKey.clear();
}

}  // namespace engine
