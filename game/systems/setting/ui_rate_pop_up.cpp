#include "game/systems/setting/ui_rate_pop_up.h"

#include "engine/scene/game_object.h"
#include "game/net/net_settings.h"
#include "ui/common/ui_page_opener.h"

namespace game {

void UIRatePopUp::OnResourceLoaded() {
    for (int i = 0; i < kStarCount; ++i) _stars[static_cast<std::size_t>(i)] = GetGameObject(i);
}

void UIRatePopUp::OnInitialize(const std::any& parameter) {
    (void)parameter;
    for (engine::GameObject* star : _stars) {
        if (star) star->SetActive(false);
    }
}

// The digit is taken from the character: "S3" gives '3' - '0' = 3. "S0", "S6" and "S10" fail the
// test and are ignored.
void UIRatePopUp::OnAction(const std::string& id, const std::any& param) {
    if (id == "Close") {
        SendAction(id, param);
        return;
    }
    // "S1" to "S5".
    if (id.size() == 2 && id[0] == 'S' && id[1] >= '1' && id[1] < '1' + kStarCount) SetRateLv(id[1] - '0');
}

void UIRatePopUp::SetRateLv(int n) {
    for (int i = 1; i <= kStarCount; ++i) {
        if (engine::GameObject* star = _stars[static_cast<std::size_t>(i - 1)]) star->SetActive(i <= n);
    }
    if (n < kStarCount) return;
    // Opened before the window goes: closing it releases this class.
    const std::string url = NetSettings::Current().rating_url;
    if (!url.empty()) ui::UIPageOpener::Open(url);
    SendAction("Close");
}

bool UIRatePopUp::IsStarLit(int i) const {
    if (i < 1 || i > kStarCount) return false;
    const engine::GameObject* star = _stars[static_cast<std::size_t>(i - 1)];
    return star != nullptr && star->ActiveSelf();
}

}  // namespace game
