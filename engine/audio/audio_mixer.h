#pragma once
// A mixer with named volume parameters in decibels: one for everything ("MASTER") and one per
// group that sources send to. -80 dB and below is silence; 0 dB leaves a sound as it is.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class AudioMixer {
public:
    static constexpr const char* kMaster = "MASTER";
    static constexpr float kSilentDb = -80.0f;

    // The master parameter and the named groups, all at 0 dB.
    explicit AudioMixer(std::vector<std::string> groups = {});

    // False (and nothing changes) for a name the mixer does not expose.
    bool SetFloat(std::string_view name, float db);
    bool GetFloat(std::string_view name, float& db) const;

    // The linear gain a source of that group plays at, master included; an unknown or empty
    // group plays at the master's gain alone.
    float GroupGain(std::string_view group) const;

    static float DbToGain(float db);

private:
    std::vector<std::pair<std::string, float>> _params;
};

}  // namespace engine
