/*
 * Keeps the attack level, value and upgrade cost of each cell colour and answers queries about
 * them. Either Load or LoadByLogin sets up the storage and calls DoMap, without which lookups by
 * colour find nothing. The getters also work before that, answering level 1, value 0 and no cost.
 */
#include "game/data/user_att_data.h"

#include "game/cfg/cfg_utils.h"
#include "game/data/data_mgr.h"

namespace game {

void UserAttData::Load() {
    DataMgr* dataMgr = DataMgr::GetInstance();
    std::optional<UserAttDataStorage> loaded =
        dataMgr != nullptr ? dataMgr->ReUseDataFromLocal<UserAttDataStorage>() : std::nullopt;
    _storage = loaded.has_value() ? std::move(loaded) : UserAttDataStorage();
    _storage->DoMap();
}

void UserAttData::LoadByLogin(const protocol::LoginRspData& data) {
    _storage = UserAttDataStorage();
    _storage->DoMap();
    // Colours the answer doesn't mention keep their defaults.
    if (!data.player_color_level_data.has_value()) return;
    for (const protocol::PlayerColorLevelInfo& info : *data.player_color_level_data) {
        SetAttLv(info.color, info.level, info.attack, info.upgrade_props);
    }
}

int UserAttData::GetAttLv(int colorId) const {
    return _storage.has_value() ? _storage->GetAttLv(colorId) : 1;
}

int UserAttData::GetAttValue(int colorId, bool /*isTest*/) const {
    return _storage.has_value() ? _storage->GetAttValue(colorId) : 0;
}

std::optional<std::vector<PropItem>> UserAttData::GetUpNeed(int colorId) const {
    if (!_storage.has_value()) return std::nullopt;
    const auto* upNeed = _storage->GetUpNeed(colorId);
    // Two kinds of nothing become one here: a null pointer for an unknown colour and an empty
    // optional for an unknown cost.
    return upNeed != nullptr ? *upNeed : std::nullopt;
}

void UserAttData::SetAttLv(int color, int newLv, int att,
                           const std::optional<protocol::PlayerSourceList>& upNeed) {
    // An update arriving before any load first gets the default entries, since the storage ignores
    // colours it has no entry for.
    if (!_storage.has_value()) {
        _storage = UserAttDataStorage();
        _storage->DoMap();
    }
    _storage->SetAttLv(color, newLv, att, CfgUtils::ConvertUpNeedToPropItemList(upNeed));
}

}  // namespace game
