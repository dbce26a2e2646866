/*
 * Brings the framework's managers up in a fixed order and takes them down again, mixing direct
 * singleton calls with function pointers held in one static table. A step must be installed before
 * the Init call that runs it, because an empty slot is passed over silently and not tried again
 * later. Over takes down the framework half before the common half, so logging and resources
 * outlast the managers above them.
 */
#include "framework/boot/engine_boot.h"

#include <cstdint>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "framework/base/lum_log.h"
#include "framework/base/singleton.h"
#include "framework/event/event_mgr.h"
#include "framework/res/native_mgr.h"
#include "framework/res/res_mgr.h"
#include "framework/schedule/cor_mgr.h"
#include "framework/schedule/schedule_mgr.h"
#include "framework/state/state_mgr.h"
#include "framework/sys/sys_mgr.h"

namespace fw {

// A function-local static is built on first use, so steps can be installed even during static
// initialization.
std::array<BootStep, static_cast<int>(BootSlot::Count)>& EngineBoot::Steps() {
    static std::array<BootStep, static_cast<int>(BootSlot::Count)> steps{};
    return steps;
}

void EngineBoot::SetStep(BootSlot slot, BootStep step) {
    // Count is 7, so slots 0 to 6 pass and any other value is dropped before it can index the
    // array.
    if (slot < BootSlot::LocalizeMgr || slot >= BootSlot::Count) return;
    Steps()[static_cast<int>(slot)] = step;
}

void EngineBoot::ClearSteps() {
    Steps().fill(BootStep{});
    _uiUpdate = nullptr;
}

void EngineBoot::SetUiUpdate(void (*uiUpdate)()) { _uiUpdate = uiUpdate; }

void EngineBoot::Run(BootSlot slot, bool create) {
    const BootStep& step = Steps()[static_cast<int>(slot)];
    void (*fn)() = create ? step.Create : step.Destroy;
    // A manager not built yet simply has no step.
    if (fn != nullptr) fn();
}

void EngineBoot::InitCommon(bool initialize) {
    if (initialize) {
        // Low 32 bits of the local time's 100 ns ticks.
        engine::Random::InitState(static_cast<std::uint32_t>(engine::Time::NowTicks()));
        LumLog::GetInstance();
        ResMgr::GetInstance();
        Run(BootSlot::LocalizeMgr, true);
    } else {
        Run(BootSlot::LocalizeMgr, false);
        ResMgr::DestroyInstance();
        LumLog::DestroyInstance();
    }
}

void EngineBoot::InitFramework(bool initialize) {
    if (initialize) {
        ScheduleMgr::GetInstance();
        CorMgr::GetInstance();
        NativeMgr::GetInstance();
        Run(BootSlot::AssetMgr, true);
        EventMgr::GetInstance();
        StateMgr::GetInstance();
        Run(BootSlot::HttpMgr, true);
        Run(BootSlot::UGUIRoot, true);
        Run(BootSlot::UICommon, true);
        Run(BootSlot::AudioMgr, true);
        Run(BootSlot::TimeSyncMgr, true);
        SysMgr::GetInstance();
    } else {
        // This order is not the plain reverse of creation: EventMgr goes before the HttpMgr and
        // AudioMgr steps, so their Destroy functions run without it. A new manager needs a place
        // in both branches.
        SysMgr::DestroyInstance();
        StateMgr::DestroyInstance();
        Run(BootSlot::UICommon, false);
        Run(BootSlot::UGUIRoot, false);
        Run(BootSlot::TimeSyncMgr, false);
        EventMgr::DestroyInstance();
        Run(BootSlot::HttpMgr, false);
        Run(BootSlot::AudioMgr, false);
        NativeMgr::DestroyInstance();
        // The asset step both releases every asset and destroys the service.
        Run(BootSlot::AssetMgr, false);
        CorMgr::DestroyInstance();
        ScheduleMgr::DestroyInstance();
    }
}

void EngineBoot::Update(float deltaTime) {
    if (ScheduleMgr::IsValidate()) ScheduleMgr::GetInstance()->Update(deltaTime);
    // Over leaves this pointer set; ClearSteps or SetUiUpdate(nullptr) removes it.
    if (_uiUpdate != nullptr) _uiUpdate();
    // Routines are resumed by their engine-hosted manager after every Update of the frame.
}

void EngineBoot::Over() {
    InitFramework(false);
    InitCommon(false);
    SingletonManager::Clear();
}

}  // namespace fw
