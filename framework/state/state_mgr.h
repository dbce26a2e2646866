#pragma once
// The application's state machine: at most one current state, changed by name. One change
// notifies in a fixed order: the old state leaves, the new one enters, the other states hear
// of it, then the callbacks (the game systems) do.

#include <any>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/base/singleton.h"
#include "framework/state/i_state.h"

namespace fw {

class StateMgr : public Singleton<StateMgr> {
public:
    StateMgr();

    bool Initialize() override;
    void Uninitialize() override;

    // Name() of the current state, empty when there is none.
    std::string CurrentState() const;

    // The machine owns registered states from here on.
    void RegisteState(std::unique_ptr<IState> state);
    void AddCallback(IStateCallback* callback);
    void RemoveCallback(IStateCallback* callback);
    void ChangeState(const std::string& targetState, const std::any& userData = std::any());

    // The registered state of that name, or nullptr.
    IState* GetState(const std::string& name) const;

private:
    // Enumerates in registration order; few states, so a linear look-up is enough.
    std::unique_ptr<std::vector<std::pair<std::string, std::unique_ptr<IState>>>> _registedState;
    IState* _curState = nullptr;
    std::vector<IStateCallback*> _callback;
};

}  // namespace fw
