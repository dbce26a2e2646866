/*
 * Keeps the pass state and stars of each level, combining the local snapshot, the level table and
 * the server's progress. Load always leaves a storage with a sorted list and a matching map, which
 * LoadByLogin relies on when it applies the server's view. Recorded wins then change one entry and
 * write the snapshot back.
 */
#include "game/data/user_lv_data.h"

#include <algorithm>

#include "framework/base/g_log.h"
#include "game/cfg/cfg_mgr.h"
#include "game/data/data_mgr.h"

namespace game {

namespace {

const LevelCfg* GetLevelCfg() {
    CfgMgr* cfgMgr = CfgMgr::GetInstance();
    return cfgMgr != nullptr ? cfgMgr->GetCfg<LevelCfg>() : nullptr;
}

}  // namespace

void UserLvDataStorage::DoMap() {
    UserLvInfoDic.clear();
    if (!UserLvInfoList.has_value()) return;
    UserLvInfoDic.reserve(UserLvInfoList->size());
    // If a level id occurs twice, the later position wins.
    for (int i = 0; i < static_cast<int>(UserLvInfoList->size()); ++i) {
        UserLvInfoDic[(*UserLvInfoList)[static_cast<size_t>(i)].LvCfgId] = i;
    }
}

// The pointer leads into the list and is valid only until the list is replaced or grows.
UserLvInfo* UserLvDataStorage::Find(int lvCfgId) {
    auto it = UserLvInfoDic.find(lvCfgId);
    if (it == UserLvInfoDic.end() || !UserLvInfoList.has_value()) return nullptr;
    return &(*UserLvInfoList)[static_cast<size_t>(it->second)];
}

bool UserLvData::Load() {
    bool ok = true;
    DataMgr* dataMgr = DataMgr::GetInstance();
    std::optional<UserLvDataStorage> loaded =
        dataMgr != nullptr ? dataMgr->ReUseDataFromLocal<UserLvDataStorage>() : std::nullopt;
    if (!loaded.has_value()) {
        ok = false;
        loaded.emplace();
    }
    _storage = std::move(loaded);
    CompleteStorage();
    return ok;
}

void UserLvData::CompleteStorage() {
    UserLvDataStorage& storage = *_storage;
    if (!storage.UserLvInfoList.has_value()) {
        // A present list, even an empty one, is the player's own and is kept as it is.
        storage.UserLvInfoList.emplace();
        // Without a level table the list stays present but empty.
        if (const LevelCfg* lvCfg = GetLevelCfg()) {
            storage.UserLvInfoList->reserve(lvCfg->_entryList.size());
            for (const LevelCfgEntry& row : lvCfg->_entryList) {
                storage.UserLvInfoList->push_back(UserLvInfo{false, row.Id, 0});
            }
        }
    }
    // Sorting must come before DoMap, because the map stores positions that a later sort would
    // make wrong. The order also decides which level GetWaitPlayLvCfg meets first.
    std::stable_sort(storage.UserLvInfoList->begin(), storage.UserLvInfoList->end(),
                     [](const UserLvInfo& a, const UserLvInfo& b) { return a.CompareTo(b) < 0; });
    storage.DoMap();
}

bool UserLvData::LoadByLogin(const protocol::LoginRspData& data) {
    const bool ok = Load();
    for (UserLvInfo& info : *_storage->UserLvInfoList) {
        // With last_stage_id 5, levels 1 to 4 become passed and keep their local stars, while 5
        // and above lose both pass and stars. This changes memory only; the snapshot is written at
        // the next Dump.
        if (info.LvCfgId < data.last_stage_id) {  // the ids below the server's current level
            info.IsPass = true;
        } else {
            info.IsPass = false;
            info.GotStarNum = 0;
        }
    }
    return ok;
}

void UserLvData::Dump() {
    if (!_storage.has_value()) return;
    if (DataMgr* dataMgr = DataMgr::GetInstance()) dataMgr->DumpDataToLocal(*_storage);
}

const std::vector<UserLvInfo>& UserLvData::GetLvData() const {
    // Static, so that the returned reference stays valid after the call.
    static const std::vector<UserLvInfo> kEmpty;
    if (!_storage.has_value() || !_storage->UserLvInfoList.has_value()) return kEmpty;
    return *_storage->UserLvInfoList;
}

int UserLvData::GetMaxPassedLvId() const { return _storage.has_value() ? _storage->MaxPassedLvId : 0; }

const LevelCfgEntry* UserLvData::GetWaitPlayLvCfg() const {
    const LevelCfg* lvCfg = GetLevelCfg();
    if (lvCfg == nullptr) return nullptr;
    // Takes the first unpassed entry in list order; the result is null if the table has no row for
    // it.
    for (const UserLvInfo& info : GetLvData()) {
        if (!info.IsPass) return lvCfg->GetEntryByKey(info.LvCfgId);
    }
    return lvCfg->GetEntryByKey(0);
}

void UserLvData::RecordUserPassedLv(int lvCfgId, int gotStarNum) {
    // A level missing from the list, or a call before loading, is logged and nothing is written.
    UserLvInfo* info = _storage.has_value() ? _storage->Find(lvCfgId) : nullptr;
    if (info == nullptr) {
        fw::GLog::LogE("Error LvCfgId");
        return;
    }
    info->IsPass = true;
    // A weaker replay never lowers the stars: with 3 stored, a result of 2 leaves 3. Results are
    // capped, so 5 over a stored 1 gives 3.
    if (gotStarNum >= info->GotStarNum) info->GotStarNum = std::min(gotStarNum, 3);
    Dump();
}

}  // namespace game
