#pragma once
// The four channels. A channel's name is also the key its volume is stored under and the
// name of its mixer parameter.

#include <cstdint>

namespace audio {

enum class AudioChannelType : std::uint32_t { MUSIC = 1, UI = 2, EF = 3, VOICE = 4 };

// "MUSIC", "UI", "EF", "VOICE"; nullptr for any other value.
constexpr const char* ChannelName(std::uint32_t channel) {
    switch (channel) {
        case static_cast<std::uint32_t>(AudioChannelType::MUSIC):
            return "MUSIC";
        case static_cast<std::uint32_t>(AudioChannelType::UI):
            return "UI";
        case static_cast<std::uint32_t>(AudioChannelType::EF):
            return "EF";
        case static_cast<std::uint32_t>(AudioChannelType::VOICE):
            return "VOICE";
        default:
            return nullptr;
    }
}

}  // namespace audio
