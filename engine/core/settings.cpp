/*
 * Holds the settings as one JSON object in memory and converts values on the way in and out.
 * Getters and setters go through Loaded(), which reads the file on first access or when its path
 * has changed. Setters and deletes that change something mark the store dirty, and Save writes
 * only a dirty store, back to the path it was loaded from.
 */
#include "engine/core/settings.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/console.h"
#include "engine/core/file_io.h"
#include "engine/core/paths.h"

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

struct Store {
    std::string LoadedFrom;  // "" until loaded
    Json Values = Json::object();
    bool Dirty = false;
};
Store& TheStore() {
    static Store s;
    return s;
}

// Loads lazily, and again when the config directory moved (tests, a --config change).
Store& Loaded() {
    Store& s = TheStore();
    std::string path = Settings::FilePath();
    if (s.LoadedFrom == path) return s;
    // Set before reading, so a missing or damaged file also counts as loaded and is not tried
    // again on each access.
    s.LoadedFrom = path;
    s.Values = Json::object();
    // Changes not yet saved for the previous path are dropped here, so save before moving the
    // directory.
    s.Dirty = false;
    auto bytes = ReadFileBytes(path);
    if (!bytes) return s;
    Json parsed = Json::parse(*bytes, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        // Keep the damaged file aside for a look later; start from the defaults.
        Console::Warning("Settings: damaged settings file " + path + ", using defaults");
        std::string aside = path + ".damaged";
        RemoveFile(aside);
        std::rename(path.c_str(), aside.c_str());
        return s;
    }
    s.Values = std::move(parsed);
    return s;
}

// The pointer leads into the store and holds only until the store is next changed or reloaded; the
// getters read it at once.
const Json* Find(std::string_view key) {
    Store& s = Loaded();
    auto it = s.Values.find(std::string(key));
    return it == s.Values.end() ? nullptr : &*it;
}

void Put(std::string_view key, Json value) {
    Store& s = Loaded();
    // A new key starts as null, which differs from any number or string, so adding one marks the
    // store dirty too.
    Json& slot = s.Values[std::string(key)];
    if (slot != value) {
        slot = std::move(value);
        s.Dirty = true;
    }
}

}  // namespace

int Settings::GetInt(std::string_view key, int defaultValue) {
    const Json* v = Find(key);
    // A number written with a fraction, even 3.0, is not an integer and gives the default.
    if (v == nullptr || !v->is_number_integer()) return defaultValue;
    // A hand-edited value beyond an int reads as the default, not wrapped around.
    if (v->is_number_unsigned()) {
        // The parser keeps non-negative integers as unsigned: 3000000000 lands here, exceeds
        // 2147483647 and gives the default.
        const auto u = v->get<std::uint64_t>();
        return u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(u)
                                                                                : defaultValue;
    }
    const auto i = v->get<std::int64_t>();
    return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max() ? static_cast<int>(i)
                                                                                        : defaultValue;
}

void Settings::SetInt(std::string_view key, int value) { Put(key, value); }

float Settings::GetFloat(std::string_view key, float defaultValue) {
    const Json* v = Find(key);
    if (v == nullptr || !v->is_number()) return defaultValue;
    // Beyond a float's range the conversion would be undefined: the default instead.
    const double d = v->get<double>();
    return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max() ? static_cast<float>(d)
                                                                                 : defaultValue;
}

void Settings::SetFloat(std::string_view key, float value) { Put(key, static_cast<double>(value)); }

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
    const Json* v = Find(key);
    return v && v->is_string() ? v->get<std::string>() : std::string(defaultValue);
}

void Settings::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

bool Settings::HasKey(std::string_view key) { return Find(key) != nullptr; }

void Settings::DeleteKey(std::string_view key) {
    Store& s = Loaded();
    if (s.Values.erase(std::string(key)) > 0) s.Dirty = true;
}

void Settings::DeleteAll() {
    Store& s = Loaded();
    if (!s.Values.empty()) s.Dirty = true;
    // LoadedFrom stays as it is, so the old file is not read back in before Save replaces its
    // content with an empty object.
    s.Values = Json::object();
}

bool Settings::Save() {
    Store& s = Loaded();
    if (!s.Dirty) return true;
    // On failure Dirty stays set, so a later Save tries again.
    if (!WriteFileAtomic(s.LoadedFrom, s.Values.dump(2))) return false;
    s.Dirty = false;
    return true;
}

std::string Settings::FilePath() { return Paths::Join(Paths::ConfigDir(), "settings.json"); }

void Settings::Reload() {
    Store& s = TheStore();
    s.LoadedFrom.clear();
    s.Values = Json::object();
    s.Dirty = false;
}

}  // namespace engine
