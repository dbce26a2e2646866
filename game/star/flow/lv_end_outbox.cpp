#include "game/star/flow/lv_end_outbox.h"

#include <utility>

#include "game/data/data_mgr.h"
#include "game/data/user_info.h"

namespace game {

namespace {

int CurrentPlayer(int nobody) {
    if (!DataMgr::IsValidate() || DataMgr::GetInstance()->Me == nullptr) return nobody;
    return DataMgr::GetInstance()->Me->PlayerId;
}

}  // namespace

void LvEndOutbox::Follow() {
    const int player = CurrentPlayer(kNobody);
    if (_loaded && player == _playerId) return;
    _loaded = true;
    _playerId = player;
    _entries.clear();
    if (player == kNobody) return;
    // A damaged file is reported by the snapshot reader and replaced by the next report.
    if (auto stored = DataMgr::GetInstance()->ReUseDataFromLocal<LvEndOutboxStorage>())
        _entries = std::move(stored->Entries);
}

void LvEndOutbox::Save() {
    if (_playerId == kNobody) return;
    DataMgr* data = DataMgr::GetInstance();
    if (_entries.empty()) {
        data->DeleteLocalDumpData<LvEndOutboxStorage>();
        return;
    }
    LvEndOutboxStorage storage;
    storage.Entries = _entries;
    data->DumpDataToLocal(storage);
}

const LvEndOutboxEntry* LvEndOutbox::Front() {
    Follow();
    return _entries.empty() ? nullptr : &_entries.front();
}

int LvEndOutbox::Count() {
    Follow();
    return static_cast<int>(_entries.size());
}

void LvEndOutbox::Add(LvEndOutboxEntry entry) {
    Follow();
    _entries.push_back(std::move(entry));
    Save();
}

void LvEndOutbox::Remove(const std::string& key) {
    Follow();
    const auto before = _entries.size();
    std::erase_if(_entries, [&](const LvEndOutboxEntry& e) { return e.Key == key; });
    if (_entries.size() != before) Save();
}

}  // namespace game
