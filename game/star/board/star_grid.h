#pragma once
// The entity showing one cell of the board: its graphic made by the asset service from the
// cell's form, and the cell's moves, crushes and form changes. Entities are shared: a running
// animation keeps its entity alive until its callback has run.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "game/star/grid_info.h"

namespace asset {
class BaseAsset;
}
namespace engine {
class Transform;
}

namespace game {

class StarGame;

class StarGrid : public std::enable_shared_from_this<StarGrid> {
public:
    using Action = std::function<void()>;

    // Shown for a form whose graphic is missing.
    static constexpr const char* S_PlaceholderPath = "Star/Grid/GridMissing";

    int GId = 0;

    // The graphic's path for a form id.
    static std::string GridAssetPath(int gridCfgId);

    void Born(const GridInfo& info, engine::Transform* deskTf, engine::Vector3 pos, float bornTime,
              bool isAni);
    void Destroy();
    engine::Vector3 GetPosition() const;
    void SetAssetSortingOrder(int order);

    void DoBombCrush(const Action& callback);
    void DoCrush(StarGame& game, int gridColorId, bool isCrushByBomb, engine::Transform* monsterPosTf,
                 Action callback);
    void DoFlyStarLv(StarGame& game, int gridId, Action callback);
    void DoChangeSkin(const GridInfo& newGridInfo, Action callback);
    void DoGridMove(engine::Vector2 newPos, float delayTime, Action callback);
    void DoHammer(StarGame& game, int gridColorId);
    void DoSwitchMove(engine::Vector2 newPos, Action callback);

    bool HasAsset() const { return _cachedRootTf != nullptr; }
    const std::string& AssetPath() const { return _assetPath; }
    engine::Transform* RootTf() const { return _cachedRootTf; }
    // The drawing order of the graphic's sprite; -1 without a graphic.
    int SortingOrder() const;

private:
    // Instantiates _assetPath under parent at localPos; false (logged) when it cannot be made.
    bool MakeAsset(engine::Transform* parent, engine::Vector3 localPos, engine::Vector3 localScale);

    std::shared_ptr<asset::BaseAsset> _curAsset;
    engine::Transform* _cachedRootTf = nullptr;
    std::string _assetPath;
};

using StarGridPtr = std::shared_ptr<StarGrid>;

}  // namespace game
