#pragma once
// What the four application states share: the name they are registered under and hooks
// that do nothing until a state has something to do there.

#include <any>
#include <string>
#include <utility>

#include "framework/state/i_state.h"

namespace game {

class AppState : public fw::IState {
public:
    explicit AppState(std::string name) : _name(std::move(name)) {}

    void InitializeState() override {}
    void UninitializeState() override {}
    std::string Name() const override { return _name; }
    void OnStateEnter(const std::any&) override {}
    void OnStateLeave() override {}
    void OnStateChanged(const std::string&, const std::string&, const std::any&) override {}

private:
    std::string _name;
};

}  // namespace game
