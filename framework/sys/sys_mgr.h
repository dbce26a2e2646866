#pragma once
// The registry of game systems: creates them in the order boot asks, forwards every state
// change to them, and takes them down in reverse order.

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/base/singleton.h"
#include "framework/state/i_state.h"
#include "framework/sys/sys_base.h"

namespace fw {

class SysMgr : public Singleton<SysMgr>, public IStateCallback {
public:
    bool Initialize() override;
    void Uninitialize() override;

    // OnInitializeSys runs before the system can be found through GetSys.
    template <class T>
    T* Create() {
        auto sys = std::make_unique<T>();
        T* raw = sys.get();
        static_cast<SysBase*>(raw)->Create();
        _modules.push_back(std::move(sys));
        return raw;
    }

    // The first module whose exact type is T (a subclass does not match), or nullptr.
    template <class T>
    T* GetSys() const {
        for (const auto& module : _modules) {
            if (typeid(*module) == typeid(T)) return static_cast<T*>(module.get());
        }
        return nullptr;
    }

    void OnStateChanged(const std::string& srcSt, const std::string& curSt, const std::any& usrData) override;

    std::size_t Count() const { return _modules.size(); }

private:
    std::vector<std::unique_ptr<SysBase>> _modules;
};

}  // namespace fw
