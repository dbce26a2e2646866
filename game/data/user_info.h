#pragma once
// Who the player is. Filled from the login answer; the counted values live in the bag.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/json_record.h"
#include "protocol/login_proto.h"

namespace game {

struct UserInfo {
    // Base address of the stock avatars; a build setting handed over at boot.
    inline static std::string S_AvatarBaseUrl;

    int AccountType = 0;
    std::string AccountId;
    // -1: nobody is logged in.
    int PlayerId = -1;
    std::string PlayerShowId;
    std::string PlayerName = "Guest";
    std::optional<std::string> AvatarUrl;
    int64_t RegisterTS = 0;
    int64_t LastLoginTS = 0;

    void InitByRsp(const protocol::LoginRspData& rspData);
    // The player's own avatar, else stock avatar 2.
    std::string GetAvatarUrl() const;

    int GetCoinNum() const;
    int GetHeartNum() const;
    int GetScoreMult() const;
    int GetStarLvNum() const;
    int GetTotalScoreNum() const;
    int GetStarBoxNum() const;

    // "YYYY-MM-DD HH:MM:SS" (or with a 'T'), read as UTC; nothing for any other text.
    static std::optional<int64_t> ParseUtcDateTime(std::string_view text);

    MT_RECORD(UserInfo, AccountType, AccountId, PlayerId, PlayerShowId, PlayerName, AvatarUrl, RegisterTS,
              LastLoginTS);
};

}  // namespace game
