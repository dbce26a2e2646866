/*
 * Keeps the registered states as name and owner pairs, with a plain pointer to the current one,
 * and moves between them by name. ChangeState does the whole move before it returns: leave, look
 * up, enter, then tell the other states and the callbacks. A null list means the machine is down,
 * and registering a state makes a new one. Callbacks are held as bare pointers, so each must be
 * removed before its object dies.
 */
#include "framework/state/state_mgr.h"

#include <algorithm>
#include <typeinfo>

#include "framework/base/lum_log.h"
#include "framework/base/type_name.h"

namespace fw {

StateMgr::StateMgr()
    : _registedState(std::make_unique<std::vector<std::pair<std::string, std::unique_ptr<IState>>>>()) {}

bool StateMgr::Initialize() { return true; }

void StateMgr::Uninitialize() {
    // Going down is not a change: nobody is told it left.
    _curState = nullptr;
    // States are shut down in registration order while the list still owns them all; the reset
    // then destroys them.
    if (_registedState) {
        for (auto& [name, state] : *_registedState) state->UninitializeState();
        _registedState.reset();
    }
}

std::string StateMgr::CurrentState() const {
    return _curState != nullptr ? _curState->Name() : std::string();
}

IState* StateMgr::GetState(const std::string& name) const {
    if (!_registedState) return nullptr;
    for (const auto& [key, state] : *_registedState) {
        if (key == name) return state.get();
    }
    return nullptr;
}

void StateMgr::RegisteState(std::unique_ptr<IState> state) {
    if (!_registedState) {
        _registedState = std::make_unique<std::vector<std::pair<std::string, std::unique_ptr<IState>>>>();
    }
    if (!state) {
        LumLog::LogE("StateService: RegisteState Error St Name");
        return;
    }
    std::string name = state->Name();
    if (name.empty()) {
        LumLog::LogE("StateService: RegisteState Error St Name");
        return;
    }
    if (GetState(name) != nullptr) {
        LumLog::LogE("StateService:Already Registed:" + name);
        return;
    }
    // Runs before the entry is added, so a look-up of this name from inside InitializeState still
    // gives nullptr.
    state->InitializeState();
    _registedState->emplace_back(std::move(name), std::move(state));
}

void StateMgr::AddCallback(IStateCallback* callback) {
    if (callback == nullptr) {
        LumLog::LogE("StateService.AddCallback : invalid parameter");
        return;
    }
    if (std::find(_callback.begin(), _callback.end(), callback) != _callback.end()) {
        LumLog::LogE(std::string("StateService.AddCallback : duplicate add call back - ") +
                     TypeName(typeid(*callback)));
        return;
    }
    _callback.push_back(callback);
}

void StateMgr::RemoveCallback(IStateCallback* callback) {
    if (callback == nullptr) {
        LumLog::LogE("StateService.RemoveCallback : invalid parameter");
        return;
    }
    auto it = std::find(_callback.begin(), _callback.end(), callback);
    if (it != _callback.end()) _callback.erase(it);
}

void StateMgr::ChangeState(const std::string& targetState, const std::any& userData) {
    if (targetState.empty()) {
        LumLog::LogE("StateService.ChangeState : invalid parameter");
        return;
    }
    if (CurrentState() == targetState) {
        LumLog::LogE("StateService.ChangeState : already existed");
        return;
    }
    // Copied before the leave, because CurrentState answers empty once the pointer is cleared.
    const std::string srcSt = CurrentState();
    if (_curState != nullptr) {
        _curState->OnStateLeave();
        _curState = nullptr;
    }
    IState* target = GetState(targetState);
    if (target == nullptr) {
        LumLog::LogE("StateService.ChangeState : not registed");
        return;
    }
    // Set before the enter call, so that CurrentState already gives the new name inside
    // OnStateEnter.
    _curState = target;
    target->OnStateEnter(userData);
    const std::string curSt = target->Name();

    // Names first: a state registered by a peer during this loop is not told of this change.
    std::vector<std::string> names;
    names.reserve(_registedState->size());
    for (const auto& entry : *_registedState) names.push_back(entry.first);
    for (const std::string& name : names) {
        // Looked up afresh by name, since a registration during the loop can reallocate the list
        // and invalidate iterators into it. Going from A to C with A, B and C registered, only B
        // is told here.
        IState* state = GetState(name);
        if (state != nullptr && name != srcSt && name != curSt) state->OnStateChanged(srcSt, curSt, userData);
    }
    // By index with the size read each time, so a callback added by another one during the loop
    // hears of this change too.
    for (std::size_t i = 0; i < _callback.size(); ++i) _callback[i]->OnStateChanged(srcSt, curSt, userData);
}

}  // namespace fw
