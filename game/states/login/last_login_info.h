#pragma once
// The account this device logs in with, remembered in "last_login.bytes" in the cache
// directory after every successful login. A first start makes a new guest account.

#include <optional>
#include <string>

#include "engine/core/json_record.h"

namespace game {

struct LastLoginInfo {
    static constexpr const char* kFileName = "last_login.bytes";
    static constexpr const char* kSetAsideSuffix = ".refused";
    static constexpr const char* kGuestNamePrefix = "Guest_";
    // Guest names end in 0 .. 9 999 999. A guest's avatar is one of the server's stock pictures,
    // which are numbered from 1 to 8 (content/Avatar).
    static constexpr int kGuestNameRange = 10000000;
    static constexpr int kGuestAvatarFirst = 1;
    static constexpr int kGuestAvatarCount = 8;

    std::string AccountId;
    int PlayerId = 0;
    std::string PlayerName;
    // 0: a guest account.
    int AccountType = 0;
    std::string AvatarUrl;
    MT_RECORD(LastLoginInfo, AccountId, PlayerId, PlayerName, AccountType, AvatarUrl);

    // The cache directory joined with "last_login.bytes".
    static std::string FilePath();
    // The remembered account; none when there is no file or it is empty. A file that cannot
    // be read as an account is reported as damaged and also gives none, so the start goes on
    // with a new guest. A remembered account without an id takes the device's id.
    static std::optional<LastLoginInfo> Read(const std::string& path, const std::string& deviceId);
    // A new guest of this device: its id, a random name and a random stock avatar.
    static LastLoginInfo NewGuest(const std::string& deviceId, const std::string& avatarBaseUrl);
    // "Guest_" and a random number below ten million, without leading zeros.
    static std::string GetRandomGuestName();
    // Moves the file out of the way, next to it with kSetAsideSuffix (replacing an earlier one),
    // so a new account does not overwrite the one the server refused; the new path, or empty
    // when there was no file or it could not be moved.
    static std::string SetAside(const std::string& path);
    // Replaces the file whole (creating its directory); false when it could not be written.
    bool Write(const std::string& path) const;
};

}  // namespace game
