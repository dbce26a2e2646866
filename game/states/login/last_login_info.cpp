#include "game/states/login/last_login_info.h"

#include <filesystem>
#include <system_error>

#include "engine/core/random.h"
#include "framework/base/lum_log.h"
#include "framework/res/file_util.h"

namespace game {

std::string LastLoginInfo::FilePath() {
    return fw::FileUtil::CombinePath(fw::FileUtil::GetCachePath(), kFileName);
}

std::optional<LastLoginInfo> LastLoginInfo::Read(const std::string& path, const std::string& deviceId) {
    if (!fw::FileUtil::IsFileExist(path)) return std::nullopt;
    std::optional<std::string> text = fw::FileUtil::ReadFileText(path);
    // A missing, unreadable or empty file gives none without a log entry; only content that fails
    // to parse is reported.
    if (!text || text->empty()) return std::nullopt;
    LastLoginInfo info;
    std::string error;
    // Read strictly: a half-understood account would log in as somebody else's name.
    if (!engine::json::FromJsonStrict(*text, info, &error)) {
        fw::LumLog::LogE("LoginState: " + path + " is damaged (" + error + "), logging in as a new guest");
        return std::nullopt;
    }
    if (info.AccountId.empty()) info.AccountId = deviceId;
    return info;
}

LastLoginInfo LastLoginInfo::NewGuest(const std::string& deviceId, const std::string& avatarBaseUrl) {
    LastLoginInfo info;
    info.AccountId = deviceId;
    info.AccountType = 0;
    info.PlayerName = GetRandomGuestName();
    info.AvatarUrl =
        avatarBaseUrl +
        std::to_string(engine::Random::Range(kGuestAvatarFirst, kGuestAvatarFirst + kGuestAvatarCount)) +
        ".png";
    return info;
}

std::string LastLoginInfo::GetRandomGuestName() {
    return kGuestNamePrefix + std::to_string(engine::Random::Range(0, kGuestNameRange));
}

std::string LastLoginInfo::SetAside(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return {};
    const std::string aside = path + kSetAsideSuffix;
    std::filesystem::rename(path, aside, error);
    if (error) {
        fw::LumLog::LogE("LoginState: " + path + " could not be set aside (" + error.message() + ")");
        return {};
    }
    return aside;
}

bool LastLoginInfo::Write(const std::string& path) const {
    return fw::FileUtil::WriteFile(path, engine::json::ToJson(*this), true);
}

}  // namespace game
