#pragma once
// The sign-in calendar, keyed by day.

#include "game/cfg/cfg_table.h"
#include "protocol/tables/sign_in_cfg_entry.h"

namespace game {

using protocol::SignInCfgEntry;

class SignInCfg : public CfgTable<SignInCfgEntry, &SignInCfgEntry::Day> {
public:
    static constexpr std::string_view S_TypeName = "SignInCfg";
};

}  // namespace game
