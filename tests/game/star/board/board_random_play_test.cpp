// Seeded random play of the table levels, taps and props mixed: after every move the board takes
// taps again, and once its animations are over it shows exactly the level's grid (one graphic per
// cell, of its form, at its place, drawn by its row, and nothing else).

#include <cmath>
#include <random>
#include <sstream>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "tests/game/star/board/board_fixture.h"

namespace game::testing {
namespace {

constexpr int kFirstTableLv = 10001;
constexpr int kTableLvCnt = 16;
// A turn with a bomb chain, a long refill and a skill lasts a few seconds; a minute is stuck.
constexpr int kStuckFrames = 3600;

class RandomPlayTest : public BoardTest {
protected:
    // What differs between the board and the grid, empty when nothing does.
    std::string Mismatch() {
        std::ostringstream out;
        int cells = 0;
        for (int r = 0; r < Desk().RowCnt(); ++r) {
            for (int c = 0; c < Desk().ColCnt(); ++c) {
                const GridInfo* g = Lv().GetGrid(r, c);
                StarGrid* e = Desk().EntityAt(r, c);
                if ((g == nullptr) != (e == nullptr)) {
                    out << " place " << r << "," << c
                        << (g ? " has no entity" : " has an entity but no cell");
                    continue;
                }
                if (g == nullptr) continue;
                ++cells;
                const engine::Transform* tf = e->RootTf();
                const engine::Vector3 at = StarDesk::GetGridPos(r, c);
                if (e->GId != g->GId || e->AssetPath() != StarGrid::GridAssetPath(g->CurBindCfgInfo.CfgId) ||
                    e->SortingOrder() != r || tf == nullptr ||
                    std::abs(tf->LocalPosition().x - at.x) > 1e-3f ||
                    std::abs(tf->LocalPosition().y - at.y) > 1e-3f ||
                    std::abs(tf->LocalScale().x - 1) > 1e-3f)
                    out << " place " << r << "," << c << " shows " << e->AssetPath() << " order "
                        << e->SortingOrder();
            }
        }
        int shown = 0;
        engine::Transform* desk = Desk().DeskTf();
        for (int i = 0; i < desk->ChildCount(); ++i) {
            engine::GameObject* go = desk->GetChild(i)->GetGameObject();
            if (go->Name().rfind("Grid", 0) == 0 && go->ActiveSelf()) ++shown;
        }
        if (shown != cells) out << " " << shown << " cell graphics for " << cells << " cells";
        return out.str();
    }
};

TEST_F(RandomPlayTest, EveryMoveEndsTakingTapsWithTheBoardShowingTheGrid) {
    int moves = 0;
    for (uint32_t seed = 1; seed <= 2 * kTableLvCnt; ++seed) {
        std::mt19937 rng(seed);
        ASSERT_TRUE(Game().EnterLv(kFirstTableLv + static_cast<int>(seed % kTableLvCnt)));
        RunUntilTappable();
        for (int move = 0; move < 80 && Game().DeskLockCount() == 0; ++move, ++moves) {
            const int what = static_cast<int>(rng() % 20);
            const int r = static_cast<int>(rng() % 10), c = static_cast<int>(rng() % 10);
            const GridInfo* cell = Lv().GetGrid(r, c);
            if (what == 0 && cell) {
                Desk().StartRoutine(Desk().DoHammer(r, c));
            } else if (what == 1) {
                Desk().StartRoutine(Desk().DoSwitch());
            } else if (what == 2 && cell && !cell->CurDiscolorIdArray().empty()) {
                const auto ids = cell->CurDiscolorIdArray();
                Desk().DoDiscolor(r, c, ids[rng() % ids.size()]);
            } else if (what < 8) {
                Tap(r, c);  // anything, a lone cell or an empty place too
            } else if (const auto best = StarTapScript::BestPlace(Game())) {
                Tap(best->first, best->second);
            } else {
                break;
            }
            SCOPED_TRACE("seed " + std::to_string(seed) + " move " + std::to_string(move) + " kind " +
                         std::to_string(what));
            RunFrames(1);
            ASSERT_LT(RunUntilTappable(), kStuckFrames) << "the board stopped taking taps";
            RunSeconds(0.8f);  // form changes and the switch's moves end after the board opens
            ASSERT_EQ("", Mismatch());
        }
    }
    EXPECT_GT(moves, 1000);
}

}  // namespace
}  // namespace game::testing
