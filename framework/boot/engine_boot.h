#pragma once
// The framework half of start-up and shutdown, and the frame's service. Managers that live
// in the layers above the framework (texts, assets, downloads, windows, audio, server time)
// are created and destroyed through steps those layers install, so the order stays here
// while the includes keep pointing down.

#include <array>

namespace fw {

enum class BootSlot : int {
    LocalizeMgr = 0,
    AssetMgr,
    HttpMgr,
    UGUIRoot,
    UICommon,
    AudioMgr,
    TimeSyncMgr,
    Count
};

struct BootStep {
    void (*Create)() = nullptr;
    void (*Destroy)() = nullptr;
};

class EngineBoot {
public:
    static void InitCommon(bool initialize);
    static void InitFramework(bool initialize);
    // deltaTime: the frame's delta in seconds.
    static void Update(float deltaTime);
    static void Over();

    // Installs (or, with an empty step, clears) the step of one upper-layer manager.
    static void SetStep(BootSlot slot, BootStep step);
    static void ClearSteps();
    // The window manager's per-frame service, installed by the UI layer.
    static void SetUiUpdate(void (*uiUpdate)());

private:
    static void Run(BootSlot slot, bool create);
    static std::array<BootStep, static_cast<int>(BootSlot::Count)>& Steps();
    inline static void (*_uiUpdate)() = nullptr;
};

}  // namespace fw
