#include "engine/core/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <vector>

#include "engine/core/console.h"
#include "engine/core/file_io.h"

#ifndef MT_SOURCE_ROOT
#define MT_SOURCE_ROOT ""
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

// Mutex guards all eight strings. An empty override means that none is set.
struct PathState {
    std::mutex Mutex;
    std::string CacheOverride, ConfigOverride, DataOverride, ContentOverride;
    std::string Cache, Config, Data, Content;  // resolved, "" until first use
};
PathState& State() {
    static PathState s;
    return s;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string HomeDir() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    struct passwd pw {};
    struct passwd* result = nullptr;
    char buf[4096];
    // A user without an entry gives a zero return and a null result, hence both tests. pw_dir
    // points into buf and is copied into the returned string.
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_dir) {
        return result->pw_dir;
    }
    return ".";
}

// XDG base directories must be absolute; a relative value is ignored.
std::string XdgDir(const char* xdgVar, const char* fallbackBelowHome) {
    std::string x = Env(xdgVar);
    if (!x.empty() && x[0] == '/') return Paths::Join(x, "monstertiles");
    return Paths::Join(Paths::Join(HomeDir(), fallbackBelowHome), "monstertiles");
}

// The caller must hold the mutex, as resolved is a field of the shared state. An override or
// envVar names the whole directory; only the XDG route appends monstertiles.
std::string Resolve(std::string& resolved, const std::string& overrideDir, const char* envVar,
                    const char* xdgVar, const char* fallback) {
    if (resolved.empty()) {
        if (!overrideDir.empty()) {
            resolved = overrideDir;
        } else if (std::string e = Env(envVar); !e.empty()) {
            resolved = e;
        } else {
            resolved = XdgDir(xdgVar, fallback);
        }
        // Runs once per resolution. A failure is logged, yet the path is kept and returned, so
        // callers must still expect writes to fail.
        if (!EnsureDir(resolved)) Console::Error("Paths: cannot create directory " + resolved);
    }
    return resolved;
}

// The packages' folder names below a share/ directory: the game's full content, or the
// tables alone that the server package carries.
constexpr const char* kInstalledContentNames[] = {"monstertiles", "monstertiles-server"};
// What makes a folder the content and not some other folder of the same name.
constexpr const char* kContentMarker = "Cfgs";
constexpr const char* kStandardDataDirs = "/usr/local/share:/usr/share";

bool HoldsContent(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / kContentMarker, ec);
}

std::string FindContentDir() {
    std::string e = Env("MT_CONTENT_DIR");
    if (!e.empty()) return e;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            fs::path candidate = dir / "content";
            if (fs::is_directory(candidate, ec)) return candidate.string();
            if (dir == dir.parent_path()) break;
        }
        std::string installed = Paths::InstalledContentDir(exe.parent_path().string(), Env("XDG_DATA_DIRS"));
        if (!installed.empty()) return installed;
    }
    std::string src = Env("MT_SOURCE_DIR");
    if (!src.empty() && fs::is_directory(fs::path(src) / "content", ec))
        return (fs::path(src) / "content").string();
    std::string root = MT_SOURCE_ROOT;
    if (!root.empty()) return (fs::path(root) / "content").string();
    return "content";
}

}  // namespace

std::string Paths::InstalledContentDir(const std::string& exeDir, const std::string& xdgDataDirs) {
    std::vector<fs::path> shares;
    if (!exeDir.empty()) shares.push_back(fs::path(exeDir).parent_path() / "share");
    std::stringstream dirs(xdgDataDirs.empty() ? std::string(kStandardDataDirs) : xdgDataDirs);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // XDG data directories count only as absolute paths; a relative one is skipped.
        if (!dir.empty() && dir[0] == '/') shares.emplace_back(dir);
    }
    for (const fs::path& share : shares) {
        for (const char* name : kInstalledContentNames) {
            if (HoldsContent(share / name)) return (share / name).lexically_normal().string();
        }
    }
    return {};
}

std::string Paths::Join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    bool aSlash = a.back() == '/';
    bool bSlash = b.front() == '/';
    // Both have a slash, so b loses its own: "a/" and "/b" give "a/b".
    if (aSlash && bSlash) return a + b.substr(1);
    if (aSlash || bSlash) return a + b;
    return a + "/" + b;
}

std::string Paths::CacheDir() {
    PathState& s = State();
    std::lock_guard<std::mutex> lock(s.Mutex);
    return Resolve(s.Cache, s.CacheOverride, "MT_CACHE_DIR", "XDG_CACHE_HOME", ".cache");
}

std::string Paths::ConfigDir() {
    PathState& s = State();
    std::lock_guard<std::mutex> lock(s.Mutex);
    return Resolve(s.Config, s.ConfigOverride, "MT_CONFIG_DIR", "XDG_CONFIG_HOME", ".config");
}

std::string Paths::DataDir() {
    PathState& s = State();
    std::lock_guard<std::mutex> lock(s.Mutex);
    return Resolve(s.Data, s.DataOverride, "MT_DATA_DIR", "XDG_DATA_HOME", ".local/share");
}

std::string Paths::ContentDir() {
    PathState& s = State();
    std::lock_guard<std::mutex> lock(s.Mutex);
    // No directory is created here, unlike for the three writable ones.
    if (s.Content.empty()) s.Content = s.ContentOverride.empty() ? FindContentDir() : s.ContentOverride;
    return s.Content;
}

std::string Paths::StreamingDir() { return Join(ContentDir(), "StreamingAssets"); }

std::string Paths::ExtractDir() {
    // Must run without the mutex held, because CacheDir() locks it. EnsureDir runs on every call
    // here, so a folder deleted meanwhile is made again.
    std::string dir = Join(CacheDir(), "Extract");
    if (!EnsureDir(dir)) Console::Error("Paths: cannot create directory " + dir);
    return dir;
}

void Paths::SetCacheDir(const std::string& dir) {
    std::lock_guard<std::mutex> lock(State().Mutex);
    State().CacheOverride = dir;
    State().Cache.clear();
}

void Paths::SetConfigDir(const std::string& dir) {
    std::lock_guard<std::mutex> lock(State().Mutex);
    State().ConfigOverride = dir;
    State().Config.clear();
}

void Paths::SetDataDir(const std::string& dir) {
    std::lock_guard<std::mutex> lock(State().Mutex);
    State().DataOverride = dir;
    State().Data.clear();
}

void Paths::SetContentDir(const std::string& dir) {
    std::lock_guard<std::mutex> lock(State().Mutex);
    State().ContentOverride = dir;
    State().Content.clear();
}

void Paths::Reset() {
    std::lock_guard<std::mutex> lock(State().Mutex);
    PathState& s = State();
    s.CacheOverride.clear();
    s.ConfigOverride.clear();
    s.DataOverride.clear();
    s.ContentOverride.clear();
    s.Cache.clear();
    s.Config.clear();
    s.Data.clear();
    s.Content.clear();
}

}  // namespace engine
