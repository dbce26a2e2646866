#include "game/star/board/star_tap_script.h"

#include <sstream>

#include "engine/core/file_io.h"
#include "engine/input/event_system.h"
#include "engine/render/camera.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_game.h"

namespace game {

bool StarTapScript::Parse(const std::string& text, int rowCnt, int colCnt, std::vector<Tap>& taps,
                          std::string& error) {
    taps.clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    std::vector<Tap> out;
    while (std::getline(in, line)) {
        ++lineNo;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string frameWord, first, second, extra;
        if (!(words >> frameWord)) continue;
        words >> first >> second >> extra;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        Tap tap;
        tap.Line = lineNo;
        try {
            size_t used = 0;
            tap.Frame = std::stoll(frameWord, &used);
            if (used != frameWord.size() || tap.Frame < 0)
                return fail("bad frame number \"" + frameWord + "\"");
        } catch (...) {
            return fail("bad frame number \"" + frameWord + "\"");
        }
        if (!out.empty() && tap.Frame < out.back().Frame) return fail("frames must not go back");
        if (first == "auto" && second.empty()) {
            tap.Auto = true;
        } else {
            try {
                size_t usedRow = 0, usedCol = 0;
                tap.Row = std::stoi(first, &usedRow);
                tap.Col = std::stoi(second, &usedCol);
                if (usedRow != first.size() || usedCol != second.size() || !extra.empty())
                    return fail("expected \"FRAME ROW COL\" or \"FRAME auto\"");
            } catch (...) {
                return fail("expected \"FRAME ROW COL\" or \"FRAME auto\"");
            }
            if (tap.Row < 0 || tap.Row >= rowCnt || tap.Col < 0 || tap.Col >= colCnt)
                return fail("place " + first + " " + second + " is off the board (" + std::to_string(rowCnt) +
                            " rows, " + std::to_string(colCnt) + " columns)");
        }
        out.push_back(tap);
    }
    taps = std::move(out);
    return true;
}

bool StarTapScript::Load(const std::string& path, int rowCnt, int colCnt, std::string& error) {
    const std::optional<std::string> text = engine::ReadFileBytes(path);
    if (!text) {
        error = "cannot read " + path;
        return false;
    }
    _next = 0;
    return Parse(*text, rowCnt, colCnt, _taps, error);
}

std::optional<std::pair<int, int>> StarTapScript::BestPlace(StarGame& game) {
    StarDesk* desk = game.Desk();
    if (desk == nullptr || desk->Lv() == nullptr) return std::nullopt;
    std::optional<std::pair<int, int>> best;
    int bestSize = 0;
    for (int r = 0; r < desk->RowCnt(); ++r) {
        for (int c = 0; c < desk->ColCnt(); ++c) {
            const int size = desk->SelectionSize(r, c);
            if (size > bestSize) {
                bestSize = size;
                best = std::make_pair(r, c);
            }
        }
    }
    return best;
}

void StarTapScript::TapPlace(StarGame& game, int row, int col) {
    engine::EventSystem* events = engine::EventSystem::Current();
    if (events == nullptr || game.LevelCamera() == nullptr || game.Desk() == nullptr) return;
    const engine::Vector3 screen =
        game.LevelCamera()->WorldToScreenPoint(game.Desk()->PlaceWorldPos(row, col));
    events->PushPointer(engine::PointerAction::Down, screen.ToVector2());
    events->PushPointer(engine::PointerAction::Up, screen.ToVector2());
}

void StarTapScript::Step(StarGame& game, int64_t frame) {
    // A tap waits until the one before has reached the board.
    if (_next >= _taps.size() || frame <= _lastTapFrame + 1) return;
    if (game.Desk() == nullptr || !game.Desk()->CanTap) return;
    const Tap& tap = _taps[_next];
    if (frame < tap.Frame) return;
    ++_next;
    _lastTapFrame = frame;
    if (tap.Auto) {
        if (const auto place = BestPlace(game)) TapPlace(game, place->first, place->second);
    } else {
        TapPlace(game, tap.Row, tap.Col);
    }
}

}  // namespace game
