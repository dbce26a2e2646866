#pragma once
// Login of a (guest) account: what the client sends and what fills its profile, bag, level
// progress and colour levels.

#include <optional>
#include <string>
#include <vector>

#include "protocol/net_rsp.h"

namespace protocol {

struct LoginReq : NetReq {
    std::string account_id;
    std::string device_id;
    int account_type = 0;
    std::string avatar;
    std::string name;
    int player_type = 0;
    int os = 0;
    std::string zone;
    MT_RECORD(LoginReq, account_id, device_id, account_type, avatar, name, player_type, os, zone);
};

// One colour's attack level and the cost of its next upgrade (absent or empty at the top).
struct PlayerColorLevelInfo {
    int color = 0;
    int level = 0;
    int attack = 0;
    std::optional<PlayerSourceList> upgrade_props;
    MT_RECORD(PlayerColorLevelInfo, color, level, attack, upgrade_props);
};

struct LoginRspData {
    int player_id = 0;
    std::string name;
    std::string avatar;
    std::string login_token;
    std::string firstLogin;  // "YYYY-MM-DD HH:MM:SS", UTC
    std::string last_login;  // same form; the previous login (the registration on the first)
    std::string show_id;
    int last_stage_id = 0;
    std::optional<PlayerSourceList> player_source_data;
    std::optional<std::vector<PlayerColorLevelInfo>> player_color_level_data;
    MT_RECORD(LoginRspData, player_id, name, avatar, login_token, firstLogin, last_login, show_id,
              last_stage_id, player_source_data, player_color_level_data);
};

struct LoginRsp : NetRsp {
    std::optional<LoginRspData> data;
    MT_RECORD_DERIVED(LoginRsp, NetRsp, data);
};

}  // namespace protocol
