#pragma once
// Item ids with a fixed meaning to the client and the server. Every other id is an ordinary item
// of PropCfg; ids above MaterialAbove are the colour upgrade materials.

namespace protocol::PropId {

inline constexpr int Coins = 1;
inline constexpr int Hearts = 2;
inline constexpr int ScoreMult = 4;
inline constexpr int Stars = 5;       // star levels collected over all levels
inline constexpr int TotalScore = 6;  // best scores summed over all levels
inline constexpr int Boxes = 7;       // star boxes opened
inline constexpr int Switch = 11;     // shuffles every cell of the board
inline constexpr int Discolor = 12;   // changes one cell's colour
inline constexpr int Hammer = 13;     // removes one cell

// Colour c (1 to 5) is upgraded with material MaterialAbove + c.
inline constexpr int MaterialAbove = 10000;

constexpr bool IsMaterial(int propId) { return propId > MaterialAbove; }
constexpr int MaterialOfColor(int colorId) { return MaterialAbove + colorId; }

}  // namespace protocol::PropId
