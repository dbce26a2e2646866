#pragma once
// The launch screen and the first start's consent.

#include <any>
#include <memory>

#include "game/g_const.h"
#include "game/states/app_state.h"

namespace asset {
class BaseAsset;
}

namespace game {

class LaunchState : public AppState {
public:
    static constexpr const char* kLaunchWndPath = "Fixed/UILaunchWnd";

    LaunchState() : AppState(GConst::StateKey::Launch) {}
    ~LaunchState() override;

    void OnStateEnter(const std::any& usrData) override;
    void OnStateLeave() override;
    void UninitializeState() override;

    // The launch screen while it is open; none in a build without drawing.
    const std::shared_ptr<asset::BaseAsset>& LaunchForm() const { return _launchForm; }

private:
    void CloseLaunchForm();

    // The launch screen, while it is shown; always empty in a build without the asset service.
    std::shared_ptr<asset::BaseAsset> _launchForm;
};

}  // namespace game
