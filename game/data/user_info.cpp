/*
 * Fills the player's identity from the login answer and turns its date texts into UTC seconds. The
 * counted values, such as coins and hearts, are not stored here: each getter asks the bag at the
 * moment of the call, through OwnCnt.
 */
#include "game/data/user_info.h"

#include <charconv>

#include "framework/base/g_log.h"
#include "game/data/bag_data.h"
#include "game/data/data_mgr.h"
#include "protocol/prop_id.h"

namespace game {

namespace {

// Answers 0 while the data manager or the bag doesn't exist, so the getters can be called before
// login.
int OwnCnt(int propId) {
    DataMgr* dataMgr = DataMgr::GetInstance();
    if (dataMgr == nullptr || dataMgr->BagData == nullptr) return 0;
    return dataMgr->BagData->GetOwnCnt(propId);
}

bool ReadNumber(std::string_view text, size_t pos, size_t len, int& value) {
    if (pos + len > text.size()) return false;
    // from_chars alone would accept a minus sign or stop early at a non-digit, so "-123" or "12x4"
    // must be refused first.
    for (size_t i = pos; i < pos + len; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + pos + len, value);
    return ec == std::errc();
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, which puts the leap day at the very end; January and February
    // belong to the year before.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day within the March-based year, from 0: 1 March gives 0 and 1 January gives (153 * 10 + 2)
    // / 5 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days. For 1970-01-01, era 4 and day 135080 give 584388 +
    // 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<int64_t> UserInfo::ParseUtcDateTime(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length test comes first because it makes the fixed positions after it valid to read.
    if (text.size() < 19 || !ReadNumber(text, 0, 4, year) || text[4] != '-' ||
        !ReadNumber(text, 5, 2, month) || text[7] != '-' || !ReadNumber(text, 8, 2, day) ||
        (text[10] != ' ' && text[10] != 'T') || !ReadNumber(text, 11, 2, hour) || text[13] != ':' ||
        !ReadNumber(text, 14, 2, minute) || text[16] != ':' || !ReadNumber(text, 17, 2, second)) {
        return std::nullopt;
    }
    // Only hours, minutes and seconds skip a lower bound, as ReadNumber can't yield negatives.
    // Second 60 passes for leap seconds and counts as the next minute's start.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

void UserInfo::InitByRsp(const protocol::LoginRspData& rspData) {
    PlayerId = rspData.player_id;
    PlayerName = rspData.name;
    AvatarUrl = rspData.avatar;
    PlayerShowId = rspData.show_id;
    if (!rspData.firstLogin.empty()) {
        if (auto ts = ParseUtcDateTime(rspData.firstLogin)) {
            RegisterTS = *ts;
        } else {
            // An unreadable date is only logged: the timestamp keeps its previous value and the
            // login goes on.
            fw::GLog::LogE("Login Time Error " + rspData.firstLogin);
        }
    }
    if (!rspData.last_login.empty()) {
        if (auto ts = ParseUtcDateTime(rspData.last_login)) {
            LastLoginTS = *ts;
        } else {
            fw::GLog::LogE("Login Time Error " + rspData.last_login);
        }
    }
}

std::string UserInfo::GetAvatarUrl() const {
    // An empty address counts as no avatar.
    if (AvatarUrl.has_value() && !AvatarUrl->empty()) return *AvatarUrl;
    return S_AvatarBaseUrl + "2" + ".png";
}

int UserInfo::GetCoinNum() const { return OwnCnt(protocol::PropId::Coins); }
int UserInfo::GetHeartNum() const { return OwnCnt(protocol::PropId::Hearts); }
int UserInfo::GetScoreMult() const { return OwnCnt(protocol::PropId::ScoreMult); }
int UserInfo::GetStarLvNum() const { return OwnCnt(protocol::PropId::Stars); }
int UserInfo::GetTotalScoreNum() const { return OwnCnt(protocol::PropId::TotalScore); }
int UserInfo::GetStarBoxNum() const { return OwnCnt(protocol::PropId::Boxes); }

}  // namespace game
