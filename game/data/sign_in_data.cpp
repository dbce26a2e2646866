/*
 * Turns the server's day list into the calendar and tracks whether today's claim is done.
 * LoadByRsp rebuilds everything, including the last sign-in time; SignInSuccess later updates that
 * calendar in place, without a new answer.
 */
#include "game/data/sign_in_data.h"

namespace game {

void SignInData::LoadByRsp(const protocol::SignInDayListRsp& rsp) {
    _data = RunningSignInData();
    if (!rsp.data.has_value()) return;
    _data.RunningSignInInfos.reserve(rsp.data->size());
    for (const protocol::SignInInfo& day : *rsp.data) {
        // The flag starts as true, so a calendar without a claimable day counts as signed in.
        if (day.status == 1) _data.TodayIsSignIn = false;
        RunningSignInInfo info;
        info.day = day.day;
        info.status = day.status;
        info.reward = day.reward;
        info.special = day.special;
        if (day.award.has_value() && !day.award->empty()) {
            const protocol::PlayerSourceInfo& first = day.award->front();
            info.award.push_back(RunningAwardInfo{first.prop_id, static_cast<float>(first.prop_num)});
        }
        _data.RunningSignInInfos.push_back(std::move(info));
    }
}

bool SignInData::SignInSuccess() {
    std::vector<RunningSignInInfo>& days = _data.RunningSignInInfos;
    for (size_t i = 0; i < days.size(); ++i) {
        if (days[i].status != 1) continue;
        // This is the position in the list, not the day number; only the first claimable day is
        // marked.
        _data.signInDayIndex = static_cast<int>(i);
        days[i].status = 2;
        _data.TodayIsSignIn = true;
        return true;
    }
    return false;
}

bool SignInData::TodayIsSpecialDay() const {
    // A calendar shorter than four days gives null here and so no special day.
    const RunningSignInInfo* fourth = GetSignInInfoByIndex(kSpecialDayIndex);
    return fourth != nullptr && fourth->special == 1;
}

const RunningSignInInfo* SignInData::GetSignInInfoByIndex(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return &_data.RunningSignInInfos[static_cast<size_t>(index)];
}

int SignInData::SecondsLeftInDay(int64_t unixSeconds) {
    int64_t intoDay = unixSeconds % kSecondsPerDay;
    // C++ remainders keep the sign of the dividend: -1 becomes 86399, leaving 1 second. At exactly
    // midnight the remainder is 0 and the full 86400 are left.
    if (intoDay < 0) intoDay += kSecondsPerDay;
    return static_cast<int>(kSecondsPerDay - intoDay);
}

}  // namespace game
