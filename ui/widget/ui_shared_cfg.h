#pragma once
// The shared configuration objects of the widgets ("Fixed/UIButtonCfg",
// "Fixed/UICfg/UIButtonCfg"): found in the scene by name, or made once from the packaged
// prefab of that path and kept across scene changes.

#include <string>

namespace engine {
class GameObject;
}

namespace ui {

class UISharedCfg {
public:
    // The kept object named path; nullptr (reported) when the prefab cannot be made.
    static engine::GameObject* Acquire(const std::string& path);
};

}  // namespace ui
