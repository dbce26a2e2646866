/*
 * Keeps the player's item counts in one optional list, filled from the local snapshot or from the
 * login answer. After that, server counts overwrite entries, while local operations add to them or
 * subtract from them. Until one of these creates the list, GetOwnCnt reads 0.
 */
#include "game/data/bag_data.h"

#include "framework/base/g_log.h"
#include "game/data/data_mgr.h"

namespace game {

void BagData::Load() {
    DataMgr* dataMgr = DataMgr::GetInstance();
    std::optional<BagDataStorage> loaded =
        dataMgr != nullptr ? dataMgr->ReUseDataFromLocal<BagDataStorage>() : std::nullopt;
    // No manager, nobody logged in or an unreadable snapshot all end in an empty bag, so _storage
    // holds a value after Load.
    _storage = loaded.has_value() ? std::move(loaded) : BagDataStorage();
}

void BagData::LoadByLogin(const protocol::LoginRspData& data) {
    // Replaced before the check below, so a login answer without items leaves an empty bag and not
    // the counts held before.
    _storage = BagDataStorage();
    if (!data.player_source_data.has_value() || data.player_source_data->empty()) {
        fw::GLog::LogE("Login BagData Error");
        return;
    }
    _storage->BagItemList.reserve(data.player_source_data->size());
    for (const protocol::PlayerSourceInfo& source : *data.player_source_data) {
        _storage->BagItemList.push_back(BagItem{source.prop_id, source.prop_num});
    }
}

int BagData::GetOwnCnt(int propCfgId) const {
    if (!_storage.has_value()) return 0;
    for (const BagItem& item : _storage->BagItemList) {
        if (item.PropCfgId == propCfgId) return item.Cnt;
    }
    return 0;
}

// Items the server does not mention keep their count, and an entry set to 0 stays in the list.
void BagData::SyncBySvrChange(const std::vector<PropItem>& items) {
    if (!_storage.has_value()) _storage = BagDataStorage();
    std::vector<BagItem>& list = _storage->BagItemList;
    for (const PropItem& item : items) {
        // Looked up anew for each item, because push_back may move the entries and leave an older
        // pointer dangling.
        BagItem* found = nullptr;
        for (BagItem& entry : list) {
            if (entry.PropCfgId == item.PropId) {
                found = &entry;
                break;
            }
        }
        if (found == nullptr) {
            list.push_back(BagItem{item.PropId, item.Num});
        } else {
            found->Cnt = item.Num;
        }
    }
}

void BagData::DoBagOp(int propId, int opType, int opCnt) {
    BagItem* found = nullptr;
    if (_storage.has_value()) {
        for (auto it = _storage->BagItemList.rbegin(); it != _storage->BagItemList.rend(); ++it) {
            if (it->PropCfgId == propId) {
                found = &*it;
                break;
            }
        }
    }
    if (found != nullptr) {
        if (opType == S_OpSub && opCnt > 0) {
            // Holding 2 and subtracting 5 leaves -3: the shortfall is reported but not clamped.
            found->Cnt -= opCnt;
            // The server's next answer sets the real count.
            if (found->Cnt < 0) fw::GLog::LogE("Sub BagItem Owerflow");
        } else if (opType == S_OpAdd && opCnt > 0) {
            found->Cnt += opCnt;
        }
        return;
    }
    // Only adding creates an entry for an item not held; a subtraction is just reported.
    if (opType == S_OpAdd && opCnt > 0) {
        if (!_storage.has_value()) _storage = BagDataStorage();
        _storage->BagItemList.push_back(BagItem{propId, opCnt});
    } else if (opType == S_OpSub && opCnt > 0) {
        fw::GLog::LogE("Op Bag Data Sub None");
    }
}

}  // namespace game
