#include "game/states/launch_state.h"

#include "framework/base/lum_log.h"
#if MT_HAS_ASSET
#include "asset/asset_mgr.h"
#include "engine/scene/game_object.h"
#endif

namespace game {

LaunchState::~LaunchState() { CloseLaunchForm(); }

void LaunchState::OnStateEnter(const std::any&) {
#if MT_HAS_ASSET
    // Entered twice without leaving, the screen is not stacked on itself.
    if (_launchForm) return;
    // The service is created at its own step of the boot, never from here out of order.
    if (!asset::AssetMgr::IsValidate()) {
        fw::LumLog::LogW("LaunchState: no asset service, the launch screen stays closed");
        return;
    }
    _launchForm = asset::AssetMgr::GetInstance()->LoadInstantiateAsset(kLaunchWndPath, asset::kLifeDestroy);
    if (!_launchForm || _launchForm->Go() == nullptr) {
        fw::LumLog::LogE("LaunchState: failed to open the launch screen - {0}", kLaunchWndPath);
        _launchForm.reset();
        return;
    }
    _launchForm->Go()->SetActive(true);
#endif
}

void LaunchState::OnStateLeave() { CloseLaunchForm(); }

void LaunchState::UninitializeState() { CloseLaunchForm(); }

void LaunchState::CloseLaunchForm() {
    if (!_launchForm) return;
#if MT_HAS_ASSET
    // Once the service is gone it has already destroyed every instance it handed out.
    if (asset::AssetMgr::IsValidate()) asset::AssetMgr::GetInstance()->Unload(_launchForm);
#endif
    _launchForm.reset();
}

}  // namespace game
