#include "game/test_go.h"

#include <charconv>

#include "framework/event/event_mgr.h"
#include "game/event_args.h"

namespace game {

namespace {

// A debug field that is not a number counts as 0.
int ToInt(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

int TestGo::RunCommand(const std::string& idText, const std::string& countText) {
    int matched = 0;
    // "star_" (star-box stars), "signintime" (reset the last sign-in), "win", "fail" and
    // "change" (level commands) join here with the systems they drive.
    if (idText.find("award") != std::string::npos) {
        ++matched;
        GotAwardEvent award;
        award.IsShowAwardPopUp = true;
        const int n = ToInt(countText);
        for (int i = 0; i < n && i < 1000; ++i) {
            PropItem item;
            item.PropId = i + 1;
            item.Num = i * 10 + 1;
            award.AwardItemList.push_back(item);
        }
        if (fw::EventMgr* bus = fw::EventMgr::GetInstance()) bus->SendEvent(EventId::GotAward, &award);
    }
    return matched;
}

}  // namespace game
