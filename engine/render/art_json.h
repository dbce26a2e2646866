#pragma once
// Readers for art descriptions that never throw: a value that is missing or of the wrong kind
// reads as the default.

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class ArtJson {
public:
    static double Num(const nlohmann::json& j, const char* key, double def) {
        auto it = j.find(key);
        return (it != j.end() && it->is_number()) ? it->get<double>() : def;
    }
    static std::string Str(const nlohmann::json& j, const char* key, const std::string& def) {
        auto it = j.find(key);
        return (it != j.end() && it->is_string()) ? it->get<std::string>() : def;
    }
    static bool Flag(const nlohmann::json& j, const char* key, bool def) {
        auto it = j.find(key);
        return (it != j.end() && it->is_boolean()) ? it->get<bool>() : def;
    }
    static nlohmann::json Member(const nlohmann::json& j, const char* key, const nlohmann::json& def) {
        auto it = j.find(key);
        return it != j.end() ? *it : def;
    }
    // An array of exactly n numbers.
    static bool Numbers(const nlohmann::json& j, size_t n, double* out) {
        if (!j.is_array() || j.size() != n) return false;
        for (size_t i = 0; i < n; ++i) {
            if (!j[i].is_number()) return false;
            out[i] = j[i].get<double>();
        }
        return true;
    }
};

}  // namespace engine
