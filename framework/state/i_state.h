#pragma once
// One application state (launching, logging in, lobby, level) and the listeners of changes.

#include <any>
#include <string>

namespace fw {

class IState {
public:
    virtual ~IState() = default;
    // Once, on registration.
    virtual void InitializeState() = 0;
    // Once, when the state machine goes down.
    virtual void UninitializeState() = 0;
    // The key the state is registered under: non-empty and unique.
    virtual std::string Name() const = 0;
    // usrData is the change's argument, passed through untouched (often empty).
    virtual void OnStateEnter(const std::any& usrData) = 0;
    virtual void OnStateLeave() = 0;
    // A change between two other states.
    virtual void OnStateChanged(const std::string& srcSt, const std::string& curSt,
                                const std::any& usrData) = 0;
};

class IStateCallback {
public:
    virtual ~IStateCallback() = default;
    virtual void OnStateChanged(const std::string& srcSt, const std::string& curSt,
                                const std::any& usrData) = 0;
};

}  // namespace fw
