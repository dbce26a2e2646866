#pragma once
// A level on the board, played headless under the virtual clock: the test entry boots the
// framework and the level environment, and a test swaps in a small hand-made level drawn as
// rows of characters, top row first:
//   1-5 plain cell of that colour, r/g/b/y/p the same colours with 2 hit points,
//   S square bomb, H horizontal bar bomb, V vertical bar bomb, X cross bomb,
//   U untappable cell, . empty place.
// Taps go through the real pointer path: event system, raycast, tap surface, board.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/app_backend.h"
#include "engine/app/app_options.h"
#include "engine/core/console.h"
#include "engine/core/random.h"
#include "framework/base/lum_log.h"
#include "game/net/net_settings.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_monster.h"
#include "game/star/board/star_tap_script.h"
#include "game/star/star_data.h"
#include "game/star/star_lv_maker.h"
#include "game/test_boot.h"
#include "tests/engine/core/process_dir.h"

namespace game::testing {

inline int CellIdFor(char ch) {
    switch (ch) {
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
            return 100 + (ch - '0');
        case 'r':
            return 201;
        case 'g':
            return 203;
        case 'b':
            return 202;
        case 'y':
            return 204;
        case 'p':
            return 205;
        case 'S':
            return 1001;
        case 'H':
            return 1101;
        case 'V':
            return 1102;
        case 'X':
            return 1201;
        case 'U':
            return 1301;
        default:
            return 0;
    }
}

// The error lines written while it lives.
class ErrorLines {
public:
    ErrorLines() : _level(fw::LumLog::LogLevel) {
        fw::LumLog::LogLevel = fw::LumLog::Type::Error;
        engine::Console::SetLogCallback(
            [this](engine::ConsoleLevel, std::string_view text) { _lines.emplace_back(text); });
    }
    ~ErrorLines() {
        engine::Console::SetLogCallback(nullptr);
        fw::LumLog::LogLevel = _level;
    }
    bool Has(const std::string& part) const {
        for (const auto& l : _lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

private:
    fw::LumLog::Type _level;
    std::vector<std::string> _lines;
};

// Headless under the virtual clock with a fixed seed; nothing lands in the user's cache.
inline engine::AppOptions HeadlessOptions(uint32_t seed) {
    engine::AppOptions o;
    o.CacheDir = testutil::ProcessDir("mt_board_test_cache").string();
    o.Headless = true;
    o.Backend = "headless";
    o.VirtualClock = true;
    o.Seed = seed;
    return o;
}

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No server: a level's end report fails quietly instead of reaching a local one.
        NetSettings offline = NetSettings::Defaults();
        offline.game_server_url.clear();
        NetSettings::SetCurrent(offline);
        _app = std::make_unique<engine::App>(HeadlessOptions(12345), MakeBackend());
        ASSERT_TRUE(_app->Begin([this](engine::GameObject& go) -> engine::Component* {
            _entry = go.AddComponent<TestBoot>();
            return _entry;
        }));
        ASSERT_TRUE(_app->Frame());
        ASSERT_NE(nullptr, _entry->Game());
        // The board alone: its "DeskLock" is counted, not reported by the level flow, whose
        // waiting indicator would cover the board of the next level.
        Game().Init({});
        RunSeconds(2);  // the table level's cells have fallen in
    }
    void TearDown() override {
        if (_app) _app->End();
        _app.reset();
        NetSettings::Reset();
    }

    // Headless without drawing, unless a test needs its frames.
    virtual std::unique_ptr<engine::AppBackend> MakeBackend() {
        return std::make_unique<engine::HeadlessBackend>();
    }

    StarGame& Game() { return *_entry->Game(); }
    StarDesk& Desk() { return *Game().Desk(); }
    LvInfo& Lv() { return *Desk().Lv(); }

    // A level of the picture's cells (rows top first), with these bench cells and monster.
    std::shared_ptr<LvInfo> MakeLv(const std::vector<std::string>& rows, const std::string& bench = "",
                                   int monsterHp = 100000) {
        auto lv = std::make_shared<LvInfo>();
        lv->CfgId = 10001;
        lv->CreateGrid(10, 10);
        StarLvMaker* maker = StarData::GetInstance()->Maker();
        for (size_t i = 0; i < rows.size(); ++i) {
            const int row = static_cast<int>(rows.size() - 1 - i);
            for (size_t col = 0; col < rows[i].size(); ++col) {
                if (const int id = CellIdFor(rows[i][col]))
                    lv->GridInfoArray[static_cast<size_t>(row)][col] = maker->MakeNewGridInfo(id);
            }
        }
        if (!bench.empty()) {
            lv->BenchGridInfoList.emplace();
            for (char ch : bench) lv->BenchGridInfoList->push_back(*maker->MakeNewGridInfo(CellIdFor(ch)));
        }
        lv->MonsterInfo.CfgId = 1;
        lv->MonsterInfo.CfgName = "test";
        lv->MonsterInfo.CfgHp = lv->MonsterInfo.CurHp = monsterHp;
        lv->MonsterInfo.CfgSkillRequireHp = 0;  // no skill unless a test asks
        return lv;
    }
    // Plays the level and waits until its cells have fallen in.
    void Play(std::shared_ptr<LvInfo> lv) {
        StarData::GetInstance()->PlayingLvInfo = lv;
        Game().EnterLv(std::move(lv));
        RunUntilTappable();
    }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) _app->Frame();
    }
    void RunSeconds(float s) { RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }
    // Frames until the board takes taps again (at most a minute of play).
    int RunUntilTappable() {
        int frames = 0;
        while (!Desk().CanTap && frames < 3600) {
            _app->Frame();
            ++frames;
        }
        return frames;
    }
    // A tap on a place through the pointer; the board has it after the next frame.
    void Tap(int row, int col) {
        StarTapScript::TapPlace(Game(), row, col);
        RunFrames(1);
    }
    void TapAndSettle(int row, int col) {
        Tap(row, col);
        RunUntilTappable();
    }
    // The grid as the picture it was made from (top row first, trailing empties kept).
    std::vector<std::string> Picture(int rows) {
        std::vector<std::string> out;
        for (int r = rows - 1; r >= 0; --r) {
            std::string line;
            for (int c = 0; c < 10; ++c) {
                const GridInfo* g = Lv().GetGrid(r, c);
                line += g ? Glyph(g->CurBindCfgInfo.CfgId) : '.';
            }
            out.push_back(line);
        }
        return out;
    }
    static char Glyph(int id) {
        for (char ch : std::string("12345rgbypSHVXU"))
            if (CellIdFor(ch) == id) return ch;
        return '?';
    }

    std::unique_ptr<engine::App> _app;
    TestBoot* _entry = nullptr;
};

}  // namespace game::testing
