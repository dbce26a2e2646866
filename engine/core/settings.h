#pragma once
// Per-device key-value store of settings, kept as a JSON file in Paths::ConfigDir().
// Changes stay in memory until Save(); the frame loop saves on pause and quit.
// A damaged file gives the defaults and a warning; it never blocks the start.

#include <string>
#include <string_view>

namespace engine {

class Settings {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes the store atomically when it changed since the last save; false on a write failure.
    static bool Save();

    // The store's file (ConfigDir()/settings.json).
    static std::string FilePath();
    // Drops the in-memory store so the next access reads the file again (tests, directory change).
    static void Reload();
};

}  // namespace engine
