#pragma once
// The rankings: loads each of the three at most once per run, in the background on entering
// the lobby or on demand when the player opens or switches to one not loaded yet.

#include <any>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/event/event_arg.h"
#include "framework/sys/sys_base.h"
#include "game/data/rank_data.h"

namespace game {

class UIRankPopUp;

class RankSys : public fw::SysBase {
public:
    static constexpr const char* kWaitingKey = "RankData";
    // The rankings also take this code as success.
    static constexpr int kAlsoOk = 200;

    void OnStateChanged(const std::string& srcSt, const std::string& curSt, const std::any& usrData) override;

    void OpenPopUp(const fw::EventArg* arg);
    // Shows the window (opening it if needed) on the ranking of _curRankDataType.
    void ShopPopUp();
    void NetPostReq();
    void OnPopUpAction(const std::string& key, const std::any& param);
    void OnRankSvrRsp(bool isError, const std::string& rspStr);
    void OnTotalRankSvrRsp(bool isError, const std::string& rspStr);
    void OnWeekRankSvrRsp(bool isError, const std::string& rspStr);
    void OnDailyRankSvrRsp(bool isError, const std::string& rspStr);

    UIRankPopUp* PopUp() const { return _popUp.get(); }
    RankDataType CurRankDataType() const { return _curRankDataType; }
    static std::string_view PathOf(RankDataType type);

protected:
    void OnInitializeSys() override;
    void OnUninitializeSys() override;

private:
    void BgTotalRankNetPostReq();
    void BgWeekRankNetPostReq();
    void BgDailyRankNetPostReq();
    void BgNetPostReq(RankDataType type);
    void OnBgRsp(RankDataType type, bool isError, const std::string& rspStr);
    static RankData* Model();

    std::shared_ptr<UIRankPopUp> _popUp;
    RankDataType _curRankDataType = RankDataType::TotalRank;
    // A ranking asked for and not answered yet, so that neither path asks twice.
    std::array<bool, RankData::kTypeCount> _inFlight{};
    // The ranking the waiting indicator waits for, and the one the on-demand request asked for.
    std::optional<RankDataType> _waitingType;
    RankDataType _requestedType = RankDataType::TotalRank;
};

}  // namespace game
