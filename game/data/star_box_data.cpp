#include "game/data/star_box_data.h"

#include <algorithm>

#include "framework/base/lum_log.h"
#include "game/data/user_info.h"
#include "game/data/user_lv_data.h"
#include "protocol/prop_id.h"

namespace game {

namespace {

constexpr int kLvIdBase = 10000;
constexpr int kMaxLvNumber = 1000000000;
constexpr int kFullStars = 3;

// One static page gives the getters something to refer to for an index out of range; a local would
// dangle.
const RunningStarBoxPageInfo& EmptyPage() {
    static const RunningStarBoxPageInfo empty;
    return empty;
}

}  // namespace

bool StarBoxData::Load(const protocol::StarBoxListRsp& starBoxRsp, const UserLvData& userLvData,
                       const UserInfo& me) {
    if (!starBoxRsp.data.has_value()) return false;
    const int openedBoxes = me.GetStarBoxNum();
    RunningStarBoxData data;
    data.curProgressState =
        openedBoxes > 1 ? StarBoxCurProgressState::Center : StarBoxCurProgressState::Start;
    data.curStarCount = me.GetStarLvNum();

    // The bar always has three slots: a short list leaves the missing ones locked at the last
    // known threshold, extra entries are not shown.
    const std::vector<protocol::StarBoxProgressInfo>& boxes = *starBoxRsp.data;
    if (boxes.size() != kBoxCount)
        fw::LumLog::LogW("StarBoxData.Load: " + std::to_string(boxes.size()) + " boxes instead of 3");
    int lastThreshold = 0;
    for (int i = 0; i < kBoxCount; ++i) {
        RunningStarBoxProgressInfo info;
        if (i < static_cast<int>(boxes.size())) {
            const protocol::StarBoxProgressInfo& box = boxes[static_cast<size_t>(i)];
            info.starCount = box.star_total;
            if (box.id <= openedBoxes) {
                info.state = StarBoxProgressState::Open;
            } else if (box.star_total <= data.curStarCount) {
                info.state = StarBoxProgressState::Unlock;
            }
            lastThreshold = box.star_total;
        } else {
            info.starCount = lastThreshold;
        }
        data.progressInfos.push_back(info);
    }

    // Once every level is passed there is no next level, so none is the one being played.
    int curLvNumber = -1;
    if (const LevelCfgEntry* next = userLvData.GetWaitPlayLvCfg()) {
        curLvNumber = std::clamp(next->Id % kLvIdBase, 0, kMaxLvNumber);
    }

    const std::vector<UserLvInfo>& levels = userLvData.GetLvData();
    const int n = static_cast<int>(levels.size());
    const int pageCount = n / kLevelsPerPage + (n % kLevelsPerPage != 0 ? 1 : 0);
    data.pageInfos.reserve(static_cast<size_t>(pageCount));
    for (int page = 0; page < pageCount; ++page) {
        RunningStarBoxPageInfo pageInfo;
        pageInfo.pageIndex = page;
        pageInfo.state = StarBoxPageState::Total;
        for (int k = page * kLevelsPerPage; k < std::min(page * kLevelsPerPage + kLevelsPerPage, n); ++k) {
            const UserLvInfo& lv = levels[static_cast<size_t>(k)];
            RunningStarBoxLevelInfo levelInfo;
            levelInfo.level = k + 1;
            levelInfo.starCount = lv.GotStarNum;
            levelInfo.state = lv.IsPass ? StarBoxLevelState::Played : StarBoxLevelState::Lock;
            if (lv.LvCfgId % kLvIdBase == curLvNumber) levelInfo.state = StarBoxLevelState::Playing;
            if (lv.GotStarNum != kFullStars) pageInfo.state = StarBoxPageState::Imperfect;
            pageInfo.levelInfos.push_back(levelInfo);
        }
        if (pageInfo.state == StarBoxPageState::Imperfect) {
            RunningStarBoxPageInfo unfinished = pageInfo;
            std::erase_if(unfinished.levelInfos,
                          [](const RunningStarBoxLevelInfo& lv) { return lv.starCount == kFullStars; });
            data.imperfectPageInfos.push_back(std::move(unfinished));
        }
        data.pageInfos.push_back(std::move(pageInfo));
    }
    _data = std::move(data);
    return true;
}

RunningStarBoxProgressInfo StarBoxData::GetProgressInfoByIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(_data.progressInfos.size())) return {};
    return _data.progressInfos[static_cast<size_t>(index)];
}

const RunningStarBoxPageInfo& StarBoxData::GetPageInfoByIndex(int index) const {
    if (index < 0 || index >= GetPageInfoLength()) return EmptyPage();
    return _data.pageInfos[static_cast<size_t>(index)];
}

const RunningStarBoxPageInfo& StarBoxData::GetImperfectPageInfoByIndex(int index) const {
    if (index < 0 || index >= GetImperfectPageInfoLength()) return EmptyPage();
    return _data.imperfectPageInfos[static_cast<size_t>(index)];
}

// Each box covers 0.3 of the bar, filled in proportion between the previous threshold and its own.
// With thresholds 10, 20 and 30, 15 stars stop at the second box: 0.3 + 0.5 * 0.3 = 0.45. Exactly
// 30 stars give 0.9, and only more than the last threshold fills the bar to 1. Before a Load there
// are no boxes and the result is also 1.
float StarBoxData::GetCurProgress() const {
    int prev = 0;
    for (size_t i = 0; i < _data.progressInfos.size(); ++i) {
        const int threshold = _data.progressInfos[i].starCount;
        if (threshold >= _data.curStarCount) {
            // Two boxes at the same threshold would divide by zero: the box is reached.
            const float part = threshold > prev ? static_cast<float>(_data.curStarCount - prev) /
                                                      static_cast<float>(threshold - prev)
                                                : 1.0f;
            return std::clamp(static_cast<float>(i) * 0.3f + part * 0.3f, 0.0f, 1.0f);
        }
        prev = threshold;
    }
    return 1.0f;
}

// The first box whose stars are reached but which is not opened yet, or -1 when there is none.
int StarBoxData::GetCanUnLockIndex() const {
    for (size_t i = 0; i < _data.progressInfos.size(); ++i)
        if (_data.progressInfos[i].state == StarBoxProgressState::Unlock) return static_cast<int>(i);
    return -1;
}

// The first page with a level short of 3 stars; 0 when all pages are complete or there are no
// pages.
int StarBoxData::GetStartIndex() const {
    for (const RunningStarBoxPageInfo& page : _data.pageInfos)
        if (page.state == StarBoxPageState::Imperfect) return page.pageIndex;
    return 0;
}

}  // namespace game
