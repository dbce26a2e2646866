#pragma once
// The daily sign-in calendar as the server last sent it. Built from one server answer each time and never
// written to disk; the sign-in system fills it.

#include <cstdint>
#include <vector>

#include "game/data/running_award_info.h"
#include "protocol/sign_in_proto.h"

namespace game {

struct RunningSignInInfo {
    int day = 0;
    int status = 0;  // 0 not claimable, 1 claimable today, 2 claimed
    int reward = 0;
    int special = 0;
    // Only the first award of a day is shown; empty for a day without one.
    std::vector<RunningAwardInfo> award;
};

struct RunningSignInData {
    // After a sign-in: the seconds that were left in the server's day.
    int LastSignInTime = 0;
    bool TodayIsSignIn = true;
    int signInDayIndex = 0;
    std::vector<RunningSignInInfo> RunningSignInInfos;
};

class SignInData {
public:
    static constexpr int kSpecialDayIndex = 3;
    static constexpr int kSecondsPerDay = 86400;

    void LoadByRsp(const protocol::SignInDayListRsp& rsp);
    bool TodayIsSignIn() const { return _data.TodayIsSignIn; }
    // Marks the claimable day claimed; false (and nothing changed) when no day is claimable.
    // The caller then sets the last sign-in time from the server clock.
    bool SignInSuccess();
    // Whether the fourth day of the calendar is the special one.
    bool TodayIsSpecialDay() const;
    bool IsUseLocalSignInData() const { return false; }
    int GetSignInDayIndex() const { return _data.signInDayIndex; }
    int GetLastSignInTime() const { return _data.LastSignInTime; }
    void SetLastSignInTime(int time) { _data.LastSignInTime = time; }
    // None outside the calendar.
    const RunningSignInInfo* GetSignInInfoByIndex(int index) const;
    int Count() const { return static_cast<int>(_data.RunningSignInInfos.size()); }

    // Seconds left in the day of a Unix time, 1 to 86400.
    static int SecondsLeftInDay(int64_t unixSeconds);

private:
    RunningSignInData _data;
};

}  // namespace game
