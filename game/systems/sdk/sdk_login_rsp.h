#pragma once
// What the social logins answer.

#include <string>

namespace game {

struct FbLoginRsp {
    int Status = 0;  // 0 = success
    std::string FBId;
    std::string FBName;
    std::string FBAvatarUrl;
    std::string FBMail;
    // The SDK's raw answer; empty without a real SDK.
    std::string OriSdkRet;
};

struct AppleLoginRsp {
    int Status = 0;  // 0 = success
};

}  // namespace game
