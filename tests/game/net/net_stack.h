#pragma once
// What a test of the server talk stands on: the frame (scheduler, routines, HttpMgr), the
// server time and NetMgr, with the given network settings, taken down in reverse.

#include <memory>
#include <optional>

#include "frame_pump.h"
#include "game/net/net_mgr.h"
#include "game/net/net_settings.h"
#include "game/net/time_sync_mgr.h"

namespace nettest {

class NetStack {
public:
    explicit NetStack(const game::NetSettings& settings) {
        game::NetSettings::SetCurrent(settings);
        // Quarter seconds are exact in binary, so times on this clock add up exactly.
        Pump = std::make_unique<FramePump>(0.25f);
        game::TimeSyncMgr::GetInstance();
        Mgr = game::NetMgr::GetInstance();
    }
    ~NetStack() {
        game::NetMgr::DestroyInstance();
        game::TimeSyncMgr::DestroyInstance();
        Pump.reset();
        game::NetSettings::Reset();
        game::NetMgr::S_TimeOutMs = 10000;
    }
    NetStack(const NetStack&) = delete;
    NetStack& operator=(const NetStack&) = delete;

    // One synchronisation with the time server of the settings; its outcome.
    bool SyncTime() {
        std::optional<bool> ok;
        game::TimeSyncMgr::GetInstance()->DoSyncSvrTime([&](bool r) { ok = r; }, 5);
        Pump->PumpUntil([&] { return ok.has_value(); });
        return ok.value_or(false);
    }

    std::unique_ptr<FramePump> Pump;
    game::NetMgr* Mgr = nullptr;
};

}  // namespace nettest
