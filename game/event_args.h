#pragma once
// The game's event ids and the payloads they carry on the event bus.

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/event/event_arg.h"
#include "game/cfg/prop_item.h"

namespace game {

// Ids 8 to 22; 13 is free. "empty" events carry an EmptyEventArg, "none" a null payload.
struct EventId {
    static constexpr std::uint32_t OpenSignInPopUp = 8;    // empty
    static constexpr std::uint32_t GotAward = 9;           // GotAwardEvent
    static constexpr std::uint32_t ShowSetting = 10;       // SettingEventArg
    static constexpr std::uint32_t SettingBackLobby = 11;  // none
    static constexpr std::uint32_t OpenTaskPopUp = 12;     // empty
    static constexpr std::uint32_t TaskHintRed = 14;       // TaskHintRedEvent
    static constexpr std::uint32_t ShowUserAtt = 15;       // none
    static constexpr std::uint32_t OpenStarBox = 16;       // none
    static constexpr std::uint32_t OpenRank = 17;          // none
    static constexpr std::uint32_t SyncBagDataBySvr = 18;  // SyncBagDataBySvrEvent
    static constexpr std::uint32_t BagChanged = 19;        // none
    static constexpr std::uint32_t ShowCoinAdPopUp = 20;   // any
    static constexpr std::uint32_t OpenGuide = 21;         // empty
    static constexpr std::uint32_t SyncConsumeProp = 22;   // SyncConsumePropArg
};

// Items granted by the server; with IsShowAwardPopUp false only CloseHander runs.
struct GotAwardEvent : fw::EventArg {
    std::vector<PropItem> AwardItemList;
    bool IsShowAwardPopUp = false;
    std::function<void()> CloseHander;
};

// Absolute prop amounts reported by the server.
struct SyncBagDataBySvrEvent : fw::EventArg {
    std::vector<PropItem> ItemList;
};

// Finished but unclaimed tasks plus achievements.
struct TaskHintRedEvent : fw::EventArg {
    int NeedReceivedCount = 0;
};

// Whether the settings window offers a way back to the lobby.
struct SettingEventArg : fw::EventArg {
    bool BackLobby = false;
};

// A prop taken out of the bag (or coins paid for it). Source: 0 revive, 3 switch,
// 4 hammer, 5 discolor.
struct SyncConsumePropArg : fw::EventArg {
    int PropId = 0;
    int ConsumeCnt = 0;
    int Source = 0;
};

}  // namespace game
