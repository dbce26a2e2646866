#pragma once
// One asset instance handed out by the asset service, and its kinds. Records are shared
// pointers: the service keeps those in use and those cached, callers keep what they load.

#include <memory>
#include <string>
#include <vector>

#include "asset/asset_data.h"
#include "engine/core/math.h"
#include "engine/render/texture.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
class Transform;
class PrefabLink;
class SpriteRenderer;
class AnimationPlayer;
}  // namespace engine

namespace fw {
class ResObj;
}

namespace asset {

class BaseAsset {
public:
    virtual ~BaseAsset() = default;

    AssetData BaseData;              // the request it was made for, without its callback
    fw::ResObj* Resource = nullptr;  // the loaded resource
    engine::Ref<engine::GameObject> RootGo;
    engine::Transform* RootTf = nullptr;  // valid while RootGo lives
    engine::Ref<engine::PrefabLink> RootPLink;
    engine::Vector3 OrignalPosition;
    engine::Vector3 OrignalRotate;
    engine::Vector3 OrignalScale{1, 1, 1};

    engine::GameObject* Go() const { return RootGo.Get(); }
    engine::Transform* Tf() const { return RootGo ? RootTf : nullptr; }
};

class ModelAsset : public BaseAsset {
public:
    std::vector<engine::Ref<engine::SpriteRenderer>> Render;  // every renderer, inactive ones too
    engine::Ref<engine::AnimationPlayer> AnimationCpt;
    // Kept for the asset contract; the host has no separate animator kind, so it stays empty.
    engine::Ref<engine::AnimationPlayer> AnimatorCtrl;
};

// What an audio clip is belongs to the audio layer; the service only carries it.
class AudioAsset : public BaseAsset {
public:
    std::shared_ptr<void> Clip;
};

class SpriteAsset : public BaseAsset {
public:
    engine::SpritePtr SpriteObj;
};

// A sprite atlas of the procedural art, by its name.
struct SpriteAtlas {
    std::string Name;
    engine::SpritePtr GetSprite(const std::string& sprite) const;
};

class SpriteAtlasAsset : public BaseAsset {
public:
    std::shared_ptr<SpriteAtlas> AtlasObj;
    // The atlas's sprite of that name; nullptr without an atlas or such a sprite.
    engine::SpritePtr GetSpriteByName(const std::string& name) const {
        return AtlasObj ? AtlasObj->GetSprite(name) : nullptr;
    }
};

class SkeletonAsset : public BaseAsset {
public:
    engine::Ref<engine::AnimationPlayer> Sg;  // on the root of an interface figure
    engine::Ref<engine::AnimationPlayer> Sa;  // on the root of a scene figure
};

// Window classes derive from this: the service makes their object hierarchy.
class UIWndAsset : public BaseAsset {
public:
    virtual void OnFormAssetCreate() {}
    virtual void OnFormAssetDestroy() {}
    virtual std::string GetPath() const = 0;
};

// Sub-view classes derive from this.
class UIViewAsset : public BaseAsset {
public:
    virtual void OnViewAssetCreate() {}
    virtual void OnViewAssetDestroy() {}
    virtual std::string GetPath() const = 0;
};

}  // namespace asset
