// Taps to places and what a tap selects: same-coloured groups and bomb chains.

#include <algorithm>
#include <set>
#include <utility>

#include "tests/game/star/board/board_fixture.h"

namespace game::testing {
namespace {

using Places = std::vector<std::pair<int, int>>;

Places PlacesOf(const std::vector<Point>& points) {
    Places out;
    for (const Point& p : points) out.emplace_back(p.RowIdx, p.ColIdx);
    return out;
}

TEST(StarDeskGeometryTest, BoardPointsToPlaces) {
    struct Case {
        float x, y;
        int row, col;  // -1: off the board
    };
    const Case cases[] = {
        {-3.25f, -3.35f, 0, 0}, {3.24f, 3.34f, 9, 9}, {3.25f, 0, -1, -1},  // x = 3.25 computes column 10
        {0, 3.36f, -1, -1},     {-3.26f, 0, -1, -1},  {0.01f, 0.01f, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const auto place = StarDesk::LocalToPlace({c.x, c.y}, 10, 10);
        if (c.row < 0) {
            EXPECT_FALSE(place.has_value());
        } else {
            ASSERT_TRUE(place.has_value());
            EXPECT_EQ(c.row, (*place)[0]);
            EXPECT_EQ(c.col, (*place)[1]);
        }
    }
    // Centres round-trip to their place.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            const auto place = StarDesk::LocalToPlace(StarDesk::GetGridPos(r, c).ToVector2(), 10, 10);
            ASSERT_TRUE(place.has_value());
            EXPECT_EQ(r, (*place)[0]);
            EXPECT_EQ(c, (*place)[1]);
        }
}

TEST_F(BoardTest, TapSelectsTheConnectedSameColouredGroupTappedCellFirst) {
    // An L of five 1s, a diagonal 1 that does not join, a lone 3.
    Play(MakeLv({"2122222222",  // the 1 at row 3 touches the group only diagonally
                 "1222222222",  //
                 "1222223222",  //
                 "1112222222"}));
    Tap(0, 2);
    Places group = PlacesOf(Desk().WillCrushPoints());
    ASSERT_EQ(5u, group.size());
    EXPECT_EQ(std::make_pair(0, 2), group.front());
    const std::set<std::pair<int, int>> distinct(group.begin(), group.end());
    EXPECT_EQ(5u, distinct.size()) << "a cell twice";
    for (const auto& p : group) EXPECT_TRUE(p.second == 0 || p.first == 0) << p.first << "," << p.second;
    RunUntilTappable();
    // A lone cell selects itself and crushes nothing.
    Tap(1, 6);
    EXPECT_EQ(1u, Desk().WillCrushPoints().size());
    EXPECT_EQ(3, Lv().GetGrid(1, 6)->CurColor());
}

TEST_F(BoardTest, BombBlastsAndChainsHitEveryCellOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int row, col;
        size_t bombs;
        size_t cells;
    };
    const std::vector<Case> cases = {
        // A corner square bomb reaches the three other cells of its 2 x 2 corner.
        {"square in corner", {"2345123451", "S123451234"}, 0, 0, 1, 3},
        // A bar bomb whose row holds a vertical bar: the row and that column, each cell once.
        {"horizontal chains vertical", {"1111111111", "1111111111", "H12345V123"}, 0, 0, 2, 8 + 2},
        // A cross bomb whose column holds a square bomb: overlaps are hit once.
        {"cross chains square", {"1234512345", "12S4512345", "12X4512345"}, 0, 2, 2, 9 + 1 + 4},
        // A bomb reaching a single cell removes itself and crushes nothing.
        {"lone reach", {"S1"}, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play(MakeLv(c.rows));
        Tap(c.row, c.col);
        EXPECT_EQ(c.bombs, Desk().WillBombPoints().size());
        Places cells = PlacesOf(Desk().WillCrushPoints());
        EXPECT_EQ(c.cells, cells.size());
        const std::set<std::pair<int, int>> distinct(cells.begin(), cells.end());
        EXPECT_EQ(cells.size(), distinct.size());
        for (const Point& b : Desk().WillBombPoints()) {
            EXPECT_EQ(nullptr, Desk().EntityAt(b.RowIdx, b.ColIdx)) << "bomb entity left";
            EXPECT_TRUE(std::none_of(cells.begin(), cells.end(), [&](auto p) {
                return p == std::make_pair(b.RowIdx, b.ColIdx);
            })) << "a bomb hit as a cell";
        }
        RunUntilTappable();
    }
}

TEST_F(BoardTest, TapsOffTheBoardOnEmptyOrUntappableCellsOrDuringTheFallChangeNothing) {
    Play(MakeLv({"U1", "11"}));
    const auto before = Picture(2);
    Tap(1, 0);  // untappable
    Tap(1, 5);  // empty place
    EXPECT_TRUE(Desk().CanTap);
    EXPECT_EQ(before, Picture(2));
    // Off the board: below it on screen.
    Desk().OnTapDesk({360, 5});
    EXPECT_TRUE(Desk().CanTap);
    // While the cells fall in, taps are dropped.
    StarData::GetInstance()->PlayingLvInfo = MakeLv({"11"});
    Game().EnterLv(StarData::GetInstance()->PlayingLvInfo);
    RunFrames(2);
    ASSERT_FALSE(Desk().CanTap);
    Tap(0, 0);
    RunUntilTappable();
    EXPECT_EQ(std::vector<std::string>({"11........"}), Picture(1));
}

}  // namespace
}  // namespace game::testing
