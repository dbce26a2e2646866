#pragma once
// The advert vocabulary shared by the SDK facade and whoever shows adverts.

#include <functional>
#include <string>

namespace game {

enum class AdType : int {
    None = 0,
    RewardedVideo = 1,
    Interstitial = 2,
    Banner = 3,
    Offervall = 4,
    UGUIEmbedBanner = 5,
    AdTypeCnt = 6
};

enum class AdStatusType : int { Initing = 0, Readied = 1, Reloading = 2, Loading = 3 };

enum class AdEventType : int {
    CloseRV = 0,
    GotRV = 1,
    ClickedRV = 2,
    CloseInters = 3,
    ClickedInters = 4,
    ClickedBanner = 5,
    CloseOfferwall = 6,
    RVShown = 7,
    IntersShown = 8,
    OffervallShown = 9,
    GotOfferwall = 10,
    BannerShown = 11
};

enum class AdOfferwallType : int { ISOfferWall = 0, FyberOfferWall = 1, Cnt = 2 };

// The network that served an advert; only a placement lookup takes it.
enum class AdNetWorkSource : int { Unknown = 0 };

using AdEventHandler = std::function<void(AdEventType)>;
using AdSatusChangedDelegate =
    std::function<void(AdType adType, AdStatusType adSatus, const std::string& placement)>;

}  // namespace game
