/*
 * Replays a text script of timed taps as pointer events, so they travel the same input path as a
 * player's. Load reads the file and Parse turns its lines into taps; Step, called with a rising
 * frame number, then sends at most one tap per call. A tap's frame is the earliest moment for it:
 * Step holds it back while the board takes no taps, and the later ones queue behind it.
 */
#include "game/star/board/star_tap_script.h"

#include <sstream>

#include "engine/core/file_io.h"
#include "engine/input/event_system.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/star/board/star_desk.h"
#include "game/star/board/star_discolor_hud.h"
#include "game/star/board/star_game.h"
#include "game/star/board/star_hud.h"
#include "game/star/board/star_tap_input.h"
#include "protocol/prop_id.h"

namespace game {

// Collects into a local list and hands it over at the end, so a failure leaves taps empty, not
// half filled, with the line and reason in error. The line "120 3 4 # corner" becomes a tap at row
// 3, column 4 from frame 120.
bool StarTapScript::Parse(const std::string& text, int rowCnt, int colCnt, std::vector<Tap>& taps,
                          std::string& error) {
    taps.clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    std::vector<Tap> out;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in an error matches the file.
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
            // stoll stops at the first character that is not a digit: "12x" yields 12 with used =
            // 2 against a length of 3 and is refused. Text without a number, or one too large,
            // throws and ends in the same message.
            if (used != frameWord.size() || tap.Frame < 0)
                return fail("bad frame number \"" + frameWord + "\"");
        } catch (...) {
            return fail("bad frame number \"" + frameWord + "\"");
        }
        // Equal frames are allowed; Step spaces such taps out itself.
        if (!out.empty() && tap.Frame < out.back().Frame) return fail("frames must not go back");
        if (first == "auto" && second.empty()) {
            tap.Auto = true;
            tap.What = Kind::Auto;
        } else if (first == "prop") {
            tap.What = Kind::Prop;
            if (second == "switch") {
                tap.PropId = protocol::PropId::Switch;
            } else if (second == "hammer") {
                tap.PropId = protocol::PropId::Hammer;
            } else if (second == "discolor") {
                tap.PropId = protocol::PropId::Discolor;
            } else {
                return fail("unknown prop \"" + second + "\" (switch, hammer or discolor)");
            }
            if (!extra.empty()) return fail("expected \"FRAME prop NAME\"");
        } else if (first == "choice") {
            tap.What = Kind::Choice;
            if (second.size() != 1 || second[0] < '0' || second[0] > '3' || !extra.empty())
                return fail("expected \"FRAME choice N\" with N from 0 to 3");
            tap.Choice = second[0] - '0';
        } else {
            try {
                size_t usedRow = 0, usedCol = 0;
                // A missing word is an empty string here, which makes stoi throw, so an incomplete
                // line gets the format message below.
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

// An unreadable file returns before anything is changed. Otherwise the script restarts at its
// first tap, and the board's size is needed to reject places outside it.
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
            // Strictly greater, so the first of equal groups in row order wins and a replay picks
            // the same place on the same board. Places of size 0 are never chosen, and nullopt
            // means there was no other.
            if (size > bestSize) {
                bestSize = size;
                best = std::make_pair(r, c);
            }
        }
    }
    return best;
}

// A press and a release at the same point make up a click. Without a current event system the tap
// is dropped.
void StarTapScript::TapScreen(engine::Vector2 screen) {
    engine::EventSystem* events = engine::EventSystem::Current();
    if (events == nullptr) return;
    events->PushPointer(engine::PointerAction::Down, screen);
    events->PushPointer(engine::PointerAction::Up, screen);
}

void StarTapScript::TapPlace(StarGame& game, int row, int col) {
    if (game.LevelCamera() == nullptr || game.Desk() == nullptr) return;
    // Goes from board place to world to screen, because pointer events carry screen positions.
    TapScreen(game.LevelCamera()->WorldToScreenPoint(game.Desk()->PlaceWorldPos(row, col)).ToVector2());
}

namespace {

// The screen point over an interface object seen by the level camera.
std::optional<engine::Vector2> ScreenOf(StarGame& game, engine::GameObject* go) {
    if (go == nullptr || game.LevelCamera() == nullptr) return std::nullopt;
    return game.LevelCamera()->WorldToScreenPoint(go->GetTransform()->Position()).ToVector2();
}

}  // namespace

void StarTapScript::Step(StarGame& game, int64_t frame) {
    // A tap waits until the one before has reached the board.
    if (_next >= _taps.size() || frame <= _lastTapFrame + 1) return;
    const Tap& tap = _taps[_next];
    // A prop's target and choice go to a board that is waiting for them, not taking taps.
    const bool target = game.TapInputCom() && game.TapInputCom()->IsOnSkill;
    if (game.Desk() == nullptr || (!game.Desk()->CanTap && !target)) return;
    if (frame < tap.Frame) return;
    // Advanced before the tap is attempted, so one that finds no place or button is used up and
    // does not block the rest.
    ++_next;
    _lastTapFrame = frame;
    switch (tap.What) {
        case Kind::Auto:
            if (const auto place = BestPlace(game)) TapPlace(game, place->first, place->second);
            break;
        case Kind::Place:
            TapPlace(game, tap.Row, tap.Col);
            break;
        case Kind::Prop:
            if (const auto at = ScreenOf(game, game.Hud() ? game.Hud()->PropButtonGo(tap.PropId) : nullptr))
                TapScreen(*at);
            break;
        case Kind::Choice:
            // The choice is pressed where its object stands on screen, so it needs the discolor
            // board and that choice's object to exist.
            if (StarDiscolorHud* board = game.Hud() ? game.Hud()->Discolor() : nullptr)
                if (const auto at = ScreenOf(game, board->ChoiceGo(tap.Choice))) TapScreen(*at);
            break;
    }
}

}  // namespace game
