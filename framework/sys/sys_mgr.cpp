#include "framework/sys/sys_mgr.h"

#include "framework/state/state_mgr.h"

namespace fw {

bool SysMgr::Initialize() {
    if (StateMgr* states = StateMgr::GetInstance()) states->AddCallback(this);
    _modules.reserve(8);
    return true;
}

void SysMgr::Uninitialize() {
    for (auto it = _modules.rbegin(); it != _modules.rend(); ++it) (*it)->Destroy();
    _modules.clear();
    _modules.shrink_to_fit();
    // Never resurrect the state machine just to leave it.
    if (StateMgr::IsValidate()) StateMgr::GetInstance()->RemoveCallback(this);
}

void SysMgr::OnStateChanged(const std::string& srcSt, const std::string& curSt, const std::any& usrData) {
    // By index: a system created from a notification is told from the next change on.
    const std::size_t n = _modules.size();
    for (std::size_t i = 0; i < n && i < _modules.size(); ++i)
        _modules[i]->OnStateChanged(srcSt, curSt, usrData);
}

}  // namespace fw
