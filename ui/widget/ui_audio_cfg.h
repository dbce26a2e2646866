#pragma once
// Named sound presets of the buttons: a preset name ("Click") mapped to the sound resource it
// plays, found by name ignoring case.

#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace ui {

struct UIAudioPreset {
    std::string Name;
    std::string Audio;
};

class UIAudioCfg : public engine::Component {
public:
    std::vector<UIAudioPreset> AudioDatas;

    // Empty when no preset has that name.
    std::string Find(const std::string& name) const;
};

}  // namespace ui
