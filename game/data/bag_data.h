#pragma once
// The player's counted items. The server's counts are the truth: they replace the local ones
// whenever an answer carries them; local operations only bridge the wait for that answer.

#include <optional>
#include <vector>

#include "game/cfg/prop_item.h"
#include "game/data/bag_data_storage.h"
#include "protocol/login_proto.h"

namespace game {

class BagData {
public:
    static constexpr int S_OpAdd = 1;
    static constexpr int S_OpSub = -1;

    void Load();
    void LoadByLogin(const protocol::LoginRspData& data);

    // 0 for an item the bag does not hold.
    int GetOwnCnt(int propCfgId) const;
    // Absolute counts from the server: held items take the new count, others are added.
    void SyncBySvrChange(const std::vector<PropItem>& items);
    // opType 1 adds opCnt, -1 subtracts it; anything else, or opCnt <= 0, changes nothing.
    void DoBagOp(int propId, int opType, int opCnt);

    const std::optional<BagDataStorage>& Storage() const { return _storage; }

private:
    std::optional<BagDataStorage> _storage;
};

}  // namespace game
