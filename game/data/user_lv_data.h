#pragma once
// Which levels the player has passed and with how many stars. The server decides what is
// passed; stars live in the local snapshot, written after every recorded win.

#include <optional>
#include <vector>

#include "game/cfg/level_cfg.h"
#include "game/data/user_lv_data_storage.h"
#include "protocol/login_proto.h"

namespace game {

class UserLvData {
public:
    // Reads the snapshot and builds the level list from the table when it has none. A
    // snapshot that cannot be read is reported and replaced by the table's list, so that a
    // login always completes; false when that happened or nobody is logged in.
    bool Load();
    // Load(), then every level below last_stage_id is passed and every other one is not.
    bool LoadByLogin(const protocol::LoginRspData& data);
    void Dump();

    // Empty while nothing is loaded.
    const std::vector<UserLvInfo>& GetLvData() const;
    int GetMaxPassedLvId() const;
    // The first level not yet passed; the row of level 0 (usually none) when all are passed.
    const LevelCfgEntry* GetWaitPlayLvCfg() const;
    void RecordUserPassedLv(int lvCfgId, int gotStarNum);

    const std::optional<UserLvDataStorage>& Storage() const { return _storage; }

private:
    void CompleteStorage();

    std::optional<UserLvDataStorage> _storage;
};

}  // namespace game
