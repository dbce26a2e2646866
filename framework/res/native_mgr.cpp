/*
 * Answers device queries by asking the engine on each call, keeping no state; the vibration call
 * does nothing.
 */
#include "framework/res/native_mgr.h"

#include "engine/core/device.h"

namespace fw {

bool NativeMgr::GetIsNetEnable() const {
    return engine::Device::InternetReachability() != engine::NetReachability::NotReachable;
}

void NativeMgr::DoHandheldVibrate() {}

std::string NativeMgr::GetDeviceUUID() const { return engine::Device::UniqueIdentifier(); }

}  // namespace fw
