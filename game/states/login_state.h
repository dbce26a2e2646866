#pragma once
// Network check, server time and the guest login.

#include <any>
#include <string>

#include "framework/state/i_state.h"

namespace game {

class LoginState : public fw::IState {
public:
    void InitializeState() override;
    void UninitializeState() override;
    std::string Name() const override;
    void OnStateEnter(const std::any& usrData) override;
    void OnStateLeave() override;
    void OnStateChanged(const std::string& srcSt, const std::string& curSt, const std::any& usrData) override;

};

}  // namespace game
