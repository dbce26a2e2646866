#pragma once
// The three device queries the game makes.

#include <string>

#include "framework/base/singleton.h"

namespace fw {

class NativeMgr : public Singleton<NativeMgr> {
public:
    bool Initialize() override { return true; }
    void Uninitialize() override {}

    // The device reports some network reachability.
    bool GetIsNetEnable() const;
    // One short vibration where the device has a motor; nothing on this host.
    void DoHandheldVibrate();
    std::string GetDeviceUUID() const;
};

}  // namespace fw
