#pragma once
// Plays adverts locally: opens the simulator window for an advert kind and turns the
// player's choices in it into advert events.

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "game/systems/sdk/ad_types.h"

namespace game {

class UIAdSimulator;

class AdSimulator {
public:
    AdSimulator() = default;
    ~AdSimulator();
    AdSimulator(const AdSimulator&) = delete;
    AdSimulator& operator=(const AdSimulator&) = delete;

    AdEventHandler EventHandler;

    void ShowAd(AdType adType);
    void OnFormAction(const std::string& key, const std::any& param);
    // Closes the simulator window if it is open.
    void UnInit();

    // The event a simulator action stands for; none for an action it does not know.
    static std::optional<AdEventType> EventOfAction(const std::string& key);

    UIAdSimulator* Form() const { return _simForm.get(); }

private:
    std::shared_ptr<UIAdSimulator> _simForm;
};

}  // namespace game
