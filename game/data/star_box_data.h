#pragma once
// The star boxes as the server last sent them, with the level pages of the star-box window.
// Rebuilt from every box list answer and the player's bag counters and level progress at that
// moment; never written to disk.

#include <vector>

#include "protocol/star_box_proto.h"

namespace game {

class UserLvData;
struct UserInfo;

enum class StarBoxCurProgressState : int { Start = 0, Center = 1, End = 2 };
enum class StarBoxProgressState : int { Lock = 0, Unlock = 1, Open = 2 };
enum class StarBoxLevelState : int { Played = 0, Playing = 1, Lock = 2 };
// Also the window's filter: Total shows every page, Imperfect only the imperfect ones.
enum class StarBoxPageState : int { Imperfect = 0, Total = 1 };

struct RunningStarBoxProgressInfo {
    StarBoxProgressState state = StarBoxProgressState::Lock;
    int starCount = 0;  // the box's star threshold
};

struct RunningStarBoxLevelInfo {
    int level = 0;  // counted from 1 in level-list order
    int starCount = 0;
    StarBoxLevelState state = StarBoxLevelState::Lock;
};

struct RunningStarBoxPageInfo {
    int pageIndex = -1;  // position among all pages; -1 for the empty page past the end
    std::vector<RunningStarBoxLevelInfo> levelInfos;
    StarBoxPageState state = StarBoxPageState::Imperfect;
};

struct RunningStarBoxData {
    StarBoxCurProgressState curProgressState = StarBoxCurProgressState::Start;
    int curStarCount = 0;
    std::vector<RunningStarBoxProgressInfo> progressInfos;  // the bar's three boxes
    std::vector<RunningStarBoxPageInfo> pageInfos;
    // The imperfect pages with only their levels still short of three stars: the filter reads
    // "levels not at full stars", so a finished level would be a wrong line there.
    std::vector<RunningStarBoxPageInfo> imperfectPageInfos;
};

class StarBoxData {
public:
    static constexpr int kBoxCount = 3;
    static constexpr int kLevelsPerPage = 5;

    // False (and nothing changed) when the answer has no box list.
    bool Load(const protocol::StarBoxListRsp& starBoxRsp, const UserLvData& userLvData, const UserInfo& me);

    const RunningStarBoxData& Data() const { return _data; }
    // Box i of the bar; a locked box without threshold when i is outside it.
    RunningStarBoxProgressInfo GetProgressInfoByIndex(int index) const;
    // Page i of all pages; the empty page past the end when i is outside them.
    const RunningStarBoxPageInfo& GetPageInfoByIndex(int index) const;
    int GetPageInfoLength() const { return static_cast<int>(_data.pageInfos.size()); }
    const RunningStarBoxPageInfo& GetImperfectPageInfoByIndex(int index) const;
    int GetImperfectPageInfoLength() const { return static_cast<int>(_data.imperfectPageInfos.size()); }
    // Where the bar's fill stands, 0 to 1: each box takes 0.3 of it.
    float GetCurProgress() const;
    StarBoxCurProgressState GetCurProgressState() const { return _data.curProgressState; }
    int GetCurStarCount() const { return _data.curStarCount; }
    // The debug panel's "star_": stars added to the count, nothing else recomputed.
    void AddCurStarCount(int count) { _data.curStarCount += count; }
    // The first claimable box, or -1.
    int GetCanUnLockIndex() const;
    // The first imperfect page among all pages, or 0.
    int GetStartIndex() const;

private:
    RunningStarBoxData _data;
};

}  // namespace game
