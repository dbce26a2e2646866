#include "game/test_go.h"

#include <charconv>

#include "framework/base/lum_log.h"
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

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The command is known but what it drives is not in this build or this run.
void Absent(const char* command, const char* what) {
    fw::LumLog::LogE(std::string("TestGo: \"") + command + "\" needs " + what + ", which is not running");
}

}  // namespace

int TestGo::RunCommand(const std::string& idText, const std::string& countText) {
    int matched = 0;
    if (Contains(idText, "star_")) {
        ++matched;
        Absent("star_", "the star boxes");
    }
    if (idText == "signintime") {
        ++matched;
        Absent("signintime", "the daily sign-in");
    }
    if (Contains(idText, "award")) {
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
    if (Contains(idText, "win")) {
        ++matched;
        Absent("win", "the level logic");
    }
    if (Contains(idText, "fail")) {
        ++matched;
        Absent("fail", "the level logic");
    }
    if (Contains(idText, "change")) {
        ++matched;
        Absent("change", "the level logic");
    }
    return matched;
}

void TestGo::ChangeLv() {
    if (!ChangeLvHandler) {
        fw::LumLog::LogE("TestGo: ChangeLv needs the test entry's level, which is not running");
        return;
    }
    auto handler = ChangeLvHandler;
    handler();
}

#if !MT_HAS_UI
bool TestGo::ShowPanelIfAsked() { return false; }
void TestGo::HidePanel() {}
bool TestGo::IsPanelShown() { return false; }
#endif

}  // namespace game
