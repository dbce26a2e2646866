#pragma once
// A game system (sign-in, bag, tasks, ...): a module of SysMgr, not a singleton.

#include <any>
#include <string>

namespace fw {

class SysMgr;

class SysBase {
public:
    virtual ~SysBase() = default;

    virtual void OnStateChanged(const std::string& srcSt, const std::string& curSt, const std::any& usrData) {
        (void)srcSt;
        (void)curSt;
        (void)usrData;
    }

    void Create() { OnInitializeSys(); }
    void Destroy() { OnUninitializeSys(); }

protected:
    // Subscriptions, timers and windows taken here are given back in OnUninitializeSys.
    virtual void OnInitializeSys() = 0;
    virtual void OnUninitializeSys() = 0;
};

}  // namespace fw
