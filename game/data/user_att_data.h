#pragma once
// The attack level and value of each of the five cell colours, as the server last told them.

#include <optional>
#include <vector>

#include "game/data/user_att_data_storage.h"
#include "protocol/login_proto.h"

namespace game {

class UserAttData {
public:
    // From the snapshot, which never carries entries: the five default colours.
    void Load();
    // Fresh defaults, then every colour the login answer names.
    void LoadByLogin(const protocol::LoginRspData& data);

    int GetAttLv(int colorId) const;
    // isTest changes nothing; test play reads the same values.
    int GetAttValue(int colorId, bool isTest = false) const;
    // Nothing for a colour without entry or without a known cost.
    std::optional<std::vector<PropItem>> GetUpNeed(int colorId) const;
    void SetAttLv(int color, int newLv, int att, const std::optional<protocol::PlayerSourceList>& upNeed);

private:
    std::optional<UserAttDataStorage> _storage;
};

}  // namespace game
