/*
 * Keeps the decibel levels in a small list of name and value pairs, searched by exact name. The
 * constructor puts the master first, and GroupGain relies on that place to read it without a
 * search.
 */
#include "engine/audio/audio_mixer.h"

#include <cmath>

namespace engine {

AudioMixer::AudioMixer(std::vector<std::string> groups) {
    _params.emplace_back(kMaster, 0.0f);
    for (std::string& g : groups) {
        if (g != kMaster) _params.emplace_back(std::move(g), 0.0f);
    }
}

bool AudioMixer::SetFloat(std::string_view name, float db) {
    for (auto& [n, v] : _params) {
        if (n == name) {
            v = db;
            return true;
        }
    }
    return false;
}

bool AudioMixer::GetFloat(std::string_view name, float& db) const {
    for (const auto& [n, v] : _params) {
        if (n == name) {
            db = v;
            return true;
        }
    }
    return false;
}

float AudioMixer::GroupGain(std::string_view group) const {
    float gain = DbToGain(_params.front().second);
    if (group.empty() || group == kMaster) return gain;
    float db = 0.0f;
    // Multiplying gains adds decibels: a master at -6 and a group at -14 play at -20 dB, a gain of
    // 0.1.
    if (GetFloat(group, db)) gain *= DbToGain(db);
    return gain;
}

float AudioMixer::DbToGain(float db) {
    if (db <= kSilentDb) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

}  // namespace engine
