#pragma once
// A tap script plays a level without hands: one tap a line, "FRAME ROW COL" for a board place,
// "FRAME auto" for the largest group on the board, or "FRAME prop switch|hammer|discolor" for a
// prop button (the hammer and the discolor then take the next board tap as their target, and
// "FRAME choice N" picks the discolor's colour N, 0 to 3). A tap is made at its frame, or, while the
// board is busy then, at the first later frame it takes taps again; taps go through the real
// pointer path. With a fixed seed the same script replays the same level exactly.
//
//   # comments and blank lines are skipped
//   30 0 4
//   90 auto
//   120 prop hammer
//   121 3 3

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace game {

class StarGame;

class StarTapScript {
public:
    enum class Kind { Place, Auto, Prop, Choice };
    struct Tap {
        int64_t Frame = 0;
        Kind What = Kind::Place;
        bool Auto = false;
        int PropId = 0;
        int Choice = 0;
        int Row = 0;
        int Col = 0;
        int Line = 0;
    };

    // Fills taps from the text; on a bad line, error names it ("line 3: ...") and taps stay empty.
    static bool Parse(const std::string& text, int rowCnt, int colCnt, std::vector<Tap>& taps,
                      std::string& error);
    // Reads and parses a file.
    bool Load(const std::string& path, int rowCnt, int colCnt, std::string& error);
    void SetTaps(std::vector<Tap> taps) { _taps = std::move(taps); }

    // The frame's step: taps the board when the next tap is due and the board takes taps.
    void Step(StarGame& game, int64_t frame);
    // Every tap made and the last one taken by the board (it reaches the board a frame later).
    bool Finished(int64_t frame) const { return _next >= _taps.size() && frame > _lastTapFrame + 1; }
    int TapsMade() const { return static_cast<int>(_next); }

    // The place of the biggest selection a tap can make now (ties: lowest row, then column);
    // none when no tap crushes anything.
    static std::optional<std::pair<int, int>> BestPlace(StarGame& game);
    // Presses and releases the pointer over a board place.
    static void TapPlace(StarGame& game, int row, int col);
    // Presses and releases the pointer over a screen point.
    static void TapScreen(engine::Vector2 screen);

private:
    std::vector<Tap> _taps;
    size_t _next = 0;
    int64_t _lastTapFrame = -2;
};

}  // namespace game
