#pragma once
// How the meta systems read the game server's answers: one place for what the player sees
// when a request fails, and for handing the server's absolute item counts to the bag.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/json_record.h"
#include "game/cfg/prop_item.h"
#include "protocol/net_rsp.h"

namespace game {

class SysNetRsp {
public:
    static constexpr const char* kNetErrorTextId = "10501";
    static constexpr const char* kSvrDataError = "服务器数据错误！！！";
    static constexpr const char* kSvrDataEmpty = "服务器数据为空";

    enum class Mode : int {
        // The player waits on it: failures show a bubble.
        Shown = 0,
        // Background work: a transport failure is ignored, a refusal only logged.
        Quiet = 1,
    };

    // True with rsp filled when the answer arrived, reads as the record and its code is 0.
    // Otherwise the failure is reported as the mode says ("code:" + code + "   message:" +
    // message logged for a refusal). The waiting key, when given, is let go in every case.
    template <class Rsp>
    static bool Read(bool isError, const std::string& text, Rsp& rsp, const std::string& waitKey,
                     Mode mode = Mode::Shown) {
        const bool parsed = !isError && engine::json::FromJsonStrict(text, rsp);
        return Check(isError, parsed, rsp, waitKey, mode);
    }

    static bool Check(bool isError, bool parsed, const protocol::NetRsp& rsp, const std::string& waitKey,
                      Mode mode);

    static void ShowWaiting(const std::string& key, const std::string& tip);
    static void HideWaiting(const std::string& key);
    static void ShowBubble(const std::string& text);

    static std::vector<PropItem> ToPropItems(const protocol::PlayerSourceList& list);
    // The server's new counts to the bag (event 18), when the answer carries them.
    static void SyncBag(const std::optional<protocol::PlayerSourceList>& list);
    // The logged-in player's id; -1 when nobody is.
    static int MyPlayerId();
    // Seconds left in the server's day (the day ends at midnight UTC of the server's clock).
    static int CurSvrSecondTime();
};

}  // namespace game
