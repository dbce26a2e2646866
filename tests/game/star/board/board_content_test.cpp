// Every asset the board names is packaged and loads: cell graphics for every form of the cell
// table, effects, props, praise and the environment; and what happens when one is missing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asset/asset_data.h"
#include "asset/asset_mgr.h"
#include "engine/scene/game_object.h"
#include "game/cfg/cfg_mgr.h"
#include "game/cfg/grid_cfg.h"
#include "game/star/board/star_grid.h"
#include "game/star/board/star_hud.h"
#include "game/star/star_grid_kind.h"
#include "tests/game/star/board/board_fixture.h"

namespace game::testing {
namespace {

TEST_F(BoardTest, EveryAssetTheBoardNamesLoads) {
    std::vector<std::string> paths = {
        StarGame::S_EnvPath,  "Effect/Ef_Miss_Hp", "Effect/Ef_MonsterAttack", "Effect/Ef_MonsterDie_2",
        "Effect/Ef_Discolor", "Effect/Ef_Switch",  "Prefab/Hammer",           "Prefab/MonsterMissHp"};
    for (int c = 1; c <= 5; ++c)
        for (const char* kind : {"Effect/Ef_Crush_", "Effect/Ef_Energy_", "Effect/Ef_Attack_"})
            paths.push_back(kind + std::to_string(c));
    for (int id : {StarGridKind::S_SquareBombId, StarGridKind::S_HorizontalBombId,
                   StarGridKind::S_VerticalBombId, StarGridKind::S_CrossBombId})
        paths.push_back("Effect/Ef_Bomb_" + std::to_string(id));
    for (int n : {5, 6, 9, 10, 11}) paths.push_back(StarHud::PraisePath(n));
    for (const GridCfgEntry& row : CfgMgr::GetInstance()->GetCfg<GridCfg>()->_entryList)
        paths.push_back(StarGrid::GridAssetPath(row.Id));
    asset::AssetMgr* mgr = asset::AssetMgr::GetInstance();
    ErrorLines errors;
    for (const std::string& path : paths) {
        auto made = mgr->LoadInstantiateAsset(path, asset::kLifeDestroy);
        EXPECT_TRUE(made && made->Go()) << path;
        if (made) mgr->Unload(made);
    }
    EXPECT_FALSE(errors.Has("Error")) << "a load complained";
}

TEST_F(BoardTest, MissingCellGraphicOrMonsterFigurePlaysOnWithAStandIn) {
    auto lv = MakeLv({"1111"});
    // A form the art does not know, and a monster without a figure.
    auto odd = std::make_shared<GridInfo>(*lv->GridInfoArray[0][0]);
    odd->CurBindCfgInfo.CfgId = odd->OriCfgInfo.CfgId = 9901;
    lv->GridInfoArray[0][1] = odd;
    lv->MonsterInfo.CfgId = 9902;
    ErrorLines errors;
    Play(lv);
    EXPECT_TRUE(errors.Has("Load Grid Res Error Star/Grid/Grid9901"));
    EXPECT_TRUE(errors.Has("加载怪物资源错误"));
    ASSERT_NE(nullptr, Desk().EntityAt(0, 1));
    EXPECT_TRUE(Desk().EntityAt(0, 1)->HasAsset()) << "no stand-in shown";
    ASSERT_NE(nullptr, Game().Monster()->Figure());
    // The level plays on: the row of 1s is crushed, the odd cell with it.
    TapAndSettle(0, 0);
    EXPECT_EQ(nullptr, Lv().GetGrid(0, 0));
    EXPECT_EQ(1, StarData::GetInstance()->StatCrushOpedCnt);
}

}  // namespace
}  // namespace game::testing
