/*
 * Holds the colour entries in a list and finds them through a map from colour id to list position.
 * DoMap has to run before any lookup, and again whenever the list is replaced or reordered.
 * SetAttLv changes an entry in place, so the positions stay right.
 */
#include "game/data/user_att_data_storage.h"

namespace game {

void UserAttDataStorage::DoMap() {
    _attInfoDic.clear();
    // An empty list is treated like an absent one: colours 1 to 5 start at level 1 with attack 0
    // and no known cost.
    if (!_attInfoList.has_value() || _attInfoList->empty()) {
        _attInfoList.emplace();
        _attInfoList->reserve(5);
        for (int color = 1; color <= 5; ++color)
            _attInfoList->push_back(UserAttInfo{color, 1, 0, std::nullopt});
    }
    // Positions rather than pointers are stored, so the map stays right when the whole storage is
    // copied or moved. The defaults map colour 1 to 0 and colour 5 to 4; if a colour occurs twice,
    // the later entry wins.
    for (int i = 0; i < static_cast<int>(_attInfoList->size()); ++i) {
        _attInfoDic[(*_attInfoList)[static_cast<size_t>(i)].ColorId] = i;
    }
}

const UserAttInfo* UserAttDataStorage::Find(int color) const {
    auto it = _attInfoDic.find(color);
    if (it == _attInfoDic.end() || !_attInfoList.has_value()) return nullptr;
    return &(*_attInfoList)[static_cast<size_t>(it->second)];
}

int UserAttDataStorage::GetAttLv(int color) const {
    const UserAttInfo* info = Find(color);
    return info != nullptr ? info->Level : 1;
}

int UserAttDataStorage::GetAttValue(int color) const {
    const UserAttInfo* info = Find(color);
    return info != nullptr ? info->AttValue : 0;
}

const std::optional<std::vector<PropItem>>* UserAttDataStorage::GetUpNeed(int color) const {
    const UserAttInfo* info = Find(color);
    return info != nullptr ? &info->UpNeed : nullptr;
}

void UserAttDataStorage::SetAttLv(int color, int newLv, int attack,
                                  std::optional<std::vector<PropItem>> upNeed) {
    auto it = _attInfoDic.find(color);
    if (it == _attInfoDic.end() || !_attInfoList.has_value()) return;
    UserAttInfo& info = (*_attInfoList)[static_cast<size_t>(it->second)];
    info.Level = newLv;
    info.AttValue = attack;
    info.UpNeed = std::move(upNeed);
}

}  // namespace game
