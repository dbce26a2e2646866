#pragma once
// The level's environment scene ("Star/Env/EnvRoot"): the level camera, the background, the
// monster and board anchors, the tap surface, the effect roots and the HUD. Its parts are
// found by their names under the root (the anchors carry no component a link table could
// point at).

#include <memory>

namespace asset {
class BaseAsset;
}
namespace engine {
class Camera;
class GameObject;
class PrefabLink;
class Transform;
}  // namespace engine

namespace game {

class StarTapInput;

class StarEnv {
public:
    static constexpr const char* S_EnvPath = "Star/Env/EnvRoot";

    engine::Camera* CameraCom = nullptr;
    engine::Transform* BgPosTf = nullptr;
    engine::Transform* MonsterPosTf = nullptr;
    engine::Transform* DeskPosTf = nullptr;
    engine::PrefabLink* HudPLink = nullptr;
    StarTapInput* TapInputCom = nullptr;
    engine::Transform* EffectTf = nullptr;
    // Praise and the cells that fly to the star marks, over the board.
    engine::Transform* HudEffectTf = nullptr;
    engine::PrefabLink* MonsterHudLink = nullptr;

    StarEnv() = default;
    ~StarEnv();
    StarEnv(const StarEnv&) = delete;
    StarEnv& operator=(const StarEnv&) = delete;

    // Loads the environment at the world origin; false (with "Load Star Env Failed") when it
    // cannot be made, the fields then stay empty.
    bool Init();
    void UnInit();

    engine::GameObject* Root() const;

private:
    std::shared_ptr<asset::BaseAsset> _asset;
};

}  // namespace game
