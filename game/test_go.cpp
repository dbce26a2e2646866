/*
 * Runs debug commands typed as two texts. RunCommand tests the id against each command in turn
 * without stopping at the first match, so one id can run several, and it parses the count text as
 * each command needs. The helpers above it find the live system a command drives, or return null,
 * in which case Absent logs the lack. ChangeLv goes through a handler set from outside, and builds
 * without a UI get panel functions that do nothing.
 */
#include "game/test_go.h"

#include <charconv>

#include "framework/base/lum_log.h"
#include "framework/event/event_mgr.h"
#include "game/data/data_mgr.h"
#include "game/data/sign_in_data.h"
#include "game/data/star_box_data.h"
#include "game/event_args.h"
#if MT_HAS_GAME_STAR_FLOW
#include "game/star/flow/star_logic.h"
#endif

namespace game {

namespace {

// A debug field that is not a number counts as 0.
int ToInt(const std::string& text) {
    // from_chars leaves value untouched when it cannot parse, so the 0 set here is the fallback.
    // It stops at the first character that is no digit: "12ab" gives 12 and "-3" gives -3, while "
    // 5" and "+5" give 0, as does a number too large for an int.
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The level visit while a level is on screen; none otherwise.
#if MT_HAS_GAME_STAR_FLOW
StarLogic* RunningLevel() {
    // A live StarLogic is not enough: its Game() is null while no level is on screen.
    StarLogic* logic = StarLogic::IsValidate() ? StarLogic::GetInstance() : nullptr;
    return logic != nullptr && logic->Game() != nullptr ? logic : nullptr;
}
#endif

// The piece after the first "_" ("change_3" -> "3"); empty without one.
std::string AfterUnderscore(const std::string& text) {
    const size_t at = text.find('_');
    if (at == std::string::npos) return std::string();
    // A second "_" ends the piece: for "change_3_x" at is 6 and end is 8, so one character from
    // position 7 is taken, "3".
    const size_t end = text.find('_', at + 1);
    return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// The command is known but what it drives is not in this build or this run.
void Absent(const char* command, const char* what) {
    fw::LumLog::LogE(std::string("TestGo: \"") + command + "\" needs " + what + ", which is not running");
}

// Null when the manager is missing or holds no star boxes. The object stays owned by DataMgr, so
// use the pointer at once and do not keep it.
StarBoxData* PlayerStarBoxes() {
    return DataMgr::IsValidate() ? DataMgr::GetInstance()->StarBoxData.get() : nullptr;
}
SignInData* PlayerSignIn() {
    return DataMgr::IsValidate() ? DataMgr::GetInstance()->SignInData.get() : nullptr;
}

}  // namespace

int TestGo::RunCommand(const std::string& idText, const std::string& countText) {
    int matched = 0;
    if (Contains(idText, "star_")) {
        ++matched;
        if (StarBoxData* boxes = PlayerStarBoxes()) {
            boxes->AddCurStarCount(ToInt(countText));
        } else {
            Absent("star_", "the star boxes");
        }
    }
    // Matched whole, unlike the other commands, which look for their word anywhere in the id.
    if (idText == "signintime") {
        ++matched;
        if (SignInData* signIn = PlayerSignIn()) {
            signIn->SetLastSignInTime(0);
        } else {
            Absent("signintime", "the daily sign-in");
        }
    }
    if (Contains(idText, "award")) {
        ++matched;
        GotAwardEvent award;
        award.IsShowAwardPopUp = true;
        const int n = ToInt(countText);
        // A count of 3 makes the items 1, 2 and 3 with amounts 1, 11 and 21. The cap of 1000 keeps
        // a mistyped count from building a huge list; zero or less sends an empty one.
        for (int i = 0; i < n && i < 1000; ++i) {
            PropItem item;
            item.PropId = i + 1;
            item.Num = i * 10 + 1;
            award.AwardItemList.push_back(item);
        }
        // award lives in this block, so a receiver must copy whatever it wants to keep after the
        // call.
        if (fw::EventMgr* bus = fw::EventMgr::GetInstance()) bus->SendEvent(EventId::GotAward, &award);
    }
#if MT_HAS_GAME_STAR_FLOW
    StarLogic* level = RunningLevel();
#else
    void* level = nullptr;
#endif
    if (Contains(idText, "win")) {
        ++matched;
#if MT_HAS_GAME_STAR_FLOW
        if (level != nullptr) level->TestWin(ToInt(countText));
#endif
        if (level == nullptr) Absent("win", "the level logic");
    }
    if (Contains(idText, "fail")) {
        ++matched;
#if MT_HAS_GAME_STAR_FLOW
        if (level != nullptr) level->TestFail(ToInt(countText));
#endif
        if (level == nullptr) Absent("fail", "the level logic");
    }
    if (Contains(idText, "change")) {
        ++matched;
        // "change_<colour>" with "<x>,<y>" as the count.
        const size_t comma = countText.find(',');
        // With "change_3" and "2,5" this gives x 2, y 5 and colour 3. Without a comma the whole
        // text is x, because substr up to npos takes everything, and y is 0.
        const int x = ToInt(countText.substr(0, comma));
        const int y = comma == std::string::npos ? 0 : ToInt(countText.substr(comma + 1));
        const int color = ToInt(AfterUnderscore(idText));
#if MT_HAS_GAME_STAR_FLOW
        if (level != nullptr) level->TestChangeGrid(x, y, color);
#else
        (void)x;
        (void)y;
        (void)color;
#endif
        if (level == nullptr) Absent("change", "the level logic");
    }
    return matched;
}

void TestGo::ChangeLv() {
    if (!ChangeLvHandler) {
        fw::LumLog::LogE("TestGo: ChangeLv needs the test entry's level, which is not running");
        return;
    }
    // Called through a copy, because the handler may replace or clear ChangeLvHandler while it
    // runs, which would destroy the function being executed.
    auto handler = ChangeLvHandler;
    handler();
}

#if !MT_HAS_UI
bool TestGo::ShowPanelIfAsked() { return false; }
void TestGo::HidePanel() {}
bool TestGo::IsPanelShown() { return false; }
#endif

}  // namespace game
