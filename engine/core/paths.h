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
    // MT_CONTENT_DIR, else the content/ folder found upwards from the executable, else the
    // content/ folder of the source tree the program was built from.
    static std::string ContentDir();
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
