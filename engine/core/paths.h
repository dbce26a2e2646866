#pragma once
// Per-user writable directories and the packaged content directory. Each is created on first use.

#include <string>

namespace engine {

class Paths {
public:
    // MT_CACHE_DIR, else $XDG_CACHE_HOME/monstertiles, else ~/.cache/monstertiles.
    static std::string CacheDir();
    // MT_CONFIG_DIR, else $XDG_CONFIG_HOME/monstertiles, else ~/.config/monstertiles.
    static std::string ConfigDir();
    // MT_DATA_DIR, else $XDG_DATA_HOME/monstertiles, else ~/.local/share/monstertiles.
    static std::string DataDir();
    // MT_CONTENT_DIR, else the content/ folder found upwards from the executable (a build
    // folder), else an installed copy (InstalledContentDir), else the content/ folder of the
    // source tree the program was built from.
    static std::string ContentDir();
    // The installed content beside the executable's prefix (<exe dir>/../share/monstertiles,
    // or .../monstertiles-server), else in a data directory of xdgDataDirs (colon-separated,
    // empty for the standard /usr/local/share:/usr/share); empty when none holds the tables.
    static std::string InstalledContentDir(const std::string& exeDir, const std::string& xdgDataDirs);
    // ContentDir()/StreamingAssets.
    static std::string StreamingDir();
    // CacheDir()/Extract.
    static std::string ExtractDir();

    // Explicit overrides (command-line flags, tests); an empty string returns to the default.
    static void SetCacheDir(const std::string& dir);
    static void SetConfigDir(const std::string& dir);
    static void SetDataDir(const std::string& dir);
    static void SetContentDir(const std::string& dir);
    // Forgets every override and resolved directory (tests).
    static void Reset();

    // a + "/" + b without doubling separators.
    static std::string Join(const std::string& a, const std::string& b);
};

}  // namespace engine
