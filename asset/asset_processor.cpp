/*
 * Turns a loaded resource into a usable record according to BaseData.Type, and takes it apart
 * again. ProcessCreate checks that the record's class fits its type, then either builds a
 * GameObject through InstantiateAsset or reads a content object into one field of the record.
 * ProcessDestroy follows the same switch, with DestroyAsset undoing InstantiateAsset and DropField
 * clearing the field. ProcessRestore puts back the local pose saved when the object was built. The
 * resource itself is not released here; that is left to the caller, as AssetMgr::Unload does.
 */
#include "asset/asset_processor.h"

#include "asset/asset_class_factory.h"
#include "asset/asset_content.h"
#include "engine/anim/animation_player.h"
#include "engine/prefab/prefab_link.h"
#include "engine/render/sprite_library.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/rect_transform.h"
#include "framework/base/lum_log.h"
#include "framework/res/res_obj.h"

namespace asset {

using fw::LumLog;

namespace {

// The record's class for its type; a record of another class is refused with the caller's
// message, which names the record.
template <class T>
T* KindOf(const std::shared_ptr<BaseAsset>& ba, std::string_view wrongClass) {
    // The record must not be null, since its name is read for the message. The result is a
    // borrowed pointer, good only while the record lives.
    auto* kind = dynamic_cast<T*>(ba.get());
    if (!kind) LumLog::LogE(wrongClass, ba->BaseData.Name);
    return kind;
}

// Destroying an asset that holds only a loaded object lets go of that object.
template <class T, class F>
bool DropField(const std::shared_ptr<BaseAsset>& ba, std::string_view wrongClass, F T::*field) {
    // The reset drops only this record's share; anyone else holding the object keeps it alive.
    T* kind = KindOf<T>(ba, wrongClass);
    if (!kind) return false;
    (kind->*field).reset();
    return true;
}

}  // namespace

// Sprites are looked up under "atlas/sprite": with Name "icons", asking for "gold" finds
// "icons/gold". An unnamed atlas answers nullptr at once instead of searching for "/gold".
engine::SpritePtr SpriteAtlas::GetSprite(const std::string& sprite) const {
    if (Name.empty()) return nullptr;
    return engine::SpriteLibrary::Instance().Find(Name + "/" + sprite);
}

std::shared_ptr<BaseAsset> AssetProcessor::CreateAssetClass(int type) {
    auto factory = AssetClassFactory::GetFactory(type);
    if (!factory) {
        LumLog::LogE("AssetProcessor.CreateAssetClass : invalid type - {0}", type);
        return nullptr;
    }
    return factory->CreateObject();
}

bool AssetProcessor::InstantiateAsset(const std::shared_ptr<BaseAsset>& ba) {
    const std::string& name = ba->BaseData.Name;
    // A record that already has a live root keeps it, and its content is not read again; the steps
    // after this block still run and save its current pose.
    if (!ba->RootGo) {
        AssetContent content = AssetContentReader::Read(ba->Resource, ba->BaseData.Filename);
        // Stays null for content that is not a prefab, so a texture or a sound at this path ends
        // in the same error as a failed build.
        engine::GameObject* go = nullptr;
        if (content.Kind == ContentKind::Prefab) {
            // Built inactive: the instance wakes when its user activates it.
            go = content.Prefab->Instantiate(nullptr, false);
        }
        if (!go) {
            LumLog::LogE("AssetProcessor.Instantiate : failed to instantiate - {0}", name);
            return false;
        }
        ba->RootGo = go;
    }
    engine::GameObject* go = ba->RootGo.Get();
    // A fresh prefab is inactive already; this covers a root the record brought along.
    go->SetActive(false);
    ba->RootTf = go->GetTransform();
    // The pose is saved before any user can move the object, for ProcessRestore to write back. An
    // object built at (0, 5, 0) and moved to (3, 5, 0) returns to (0, 5, 0).
    ba->OrignalPosition = ba->RootTf->LocalPosition();
    ba->OrignalRotate = ba->RootTf->LocalEulerAngles();
    ba->OrignalScale = ba->RootTf->LocalScale();
    ba->RootPLink = go->GetComponent<engine::PrefabLink>();
    return true;
}

bool AssetProcessor::ProcessCreate(const std::shared_ptr<BaseAsset>& ba) {
    // This check comes before the switch, so even a type that needs no work there is refused
    // without loaded content.
    if (!ba || !ba->Resource || !ba->Resource->HasContent()) {
        LumLog::LogE("AssetProcessor.ProcessCreate : invalid parameter");
        return false;
    }
    const std::string& name = ba->BaseData.Name;
    switch (ba->BaseData.Type) {
        case AssetTypeModel: {
            auto* m = KindOf<ModelAsset>(ba, "AssetProcessor.ProcessCreate : type is not model - {0}");
            if (!m || !InstantiateAsset(ba)) return false;
            // Cleared first so that running creation again on the same record does not list a
            // renderer twice.
            m->Render.clear();
            // InstantiateAsset has just left the root inactive, so the search must include
            // inactive objects or it would miss the renderers. The same holds for the animation
            // player below.
            for (auto* r : m->Go()->GetComponentsInChildren<engine::SpriteRenderer>(true))
                m->Render.emplace_back(r);
            m->AnimationCpt = m->Go()->GetComponentInChildren<engine::AnimationPlayer>(true);
            m->AnimatorCtrl.Reset();
            return true;
        }
        case AssetTypeInstance:
            return InstantiateAsset(ba);
        case AssetTypeAudio: {
            auto* a = KindOf<AudioAsset>(ba, "AssetProcessor.ProcessCreate : type is not audioclip - {0}");
            if (!a) return false;
            AssetContent c = AssetContentReader::Read(ba->Resource, ba->BaseData.Filename);
            // Clip is an untyped pointer, so nothing can check its kind later; the kind, its name
            // and the object must all fit before it is stored.
            if (c.Kind != ContentKind::Other || c.KindName != "audio" || !c.Object) {
                LumLog::LogE("AssetProcessor.ProcessCreate : resource is not audioclip - {0}", name);
                return false;
            }
            a->Clip = c.Object;
            return true;
        }
        case AssetTypeSprite: {
            auto* s = KindOf<SpriteAsset>(ba, "AssetProcessor.ProcessCreate : type is not SpriteAsset - {0}");
            if (!s) return false;
            AssetContent c = AssetContentReader::Read(ba->Resource, ba->BaseData.Filename);
            if (c.Kind == ContentKind::Sprite) {
                s->SpriteObj = c.Sprite;
                return true;
            }
            // A bare texture is accepted as one sprite covering the whole image: a 128 by 64
            // texture gives W 128 and H 64, with the pivot at the centre.
            if (c.Kind == ContentKind::Texture && c.Texture) {
                LumLog::LogD("AssetProcessor.ProcessCreate : sprite made from a texture - " + name);
                auto sprite = std::make_shared<engine::Sprite>();
                sprite->Name = name;
                sprite->Tex = c.Texture;
                sprite->W = static_cast<float>(c.Texture->Width);
                sprite->H = static_cast<float>(c.Texture->Height);
                sprite->PivotX = sprite->PivotY = 0.5f;
                s->SpriteObj = std::move(sprite);
                return true;
            }
            LumLog::LogE("AssetProcessor.ProcessCreate : resource is not Sprite - {0}", name);
            return false;
        }
        case AssetTypeSpriteAtlas: {
            auto* s = KindOf<SpriteAtlasAsset>(
                ba, "AssetProcessor.ProcessCreate : type is not SpriteAtlasAsset - {0}");
            if (!s) return false;
            AssetContent c = AssetContentReader::Read(ba->Resource, ba->BaseData.Filename);
            if (c.Kind != ContentKind::Atlas) {
                LumLog::LogE("AssetProcessor.ProcessCreate : resource is not SpriteAtlas - {0}", name);
                return false;
            }
            // Only the atlas name is stored. Sprites are looked up at each GetSprite call, so
            // success here does not prove that any given sprite exists.
            s->AtlasObj = std::make_shared<SpriteAtlas>(SpriteAtlas{c.AtlasName});
            return true;
        }
        case AssetTypeSkeleton: {
            auto* s =
                KindOf<SkeletonAsset>(ba, "AssetProcessor.ProcessCreate : type is not SkeletonAsset - {0}");
            if (!s || !InstantiateAsset(ba)) return false;
            auto* player = s->Go()->GetComponent<engine::AnimationPlayer>();
            // A root with a RectTransform is an interface figure and fills Sg; any other is a
            // scene figure and fills Sa. At most one is set. Only the root is searched, unlike the
            // model case, and a missing player leaves both empty while creation still succeeds.
            bool onCanvas = s->Tf()->GetRectTransform() != nullptr;
            s->Sg = onCanvas ? player : nullptr;
            s->Sa = onCanvas ? nullptr : player;
            return true;
        }
        case AssetTypeView: {
            auto* v = KindOf<UIViewAsset>(ba, "AssetProcessor.ProcessCreate : type is not uiasset - {0}");
            if (!v || !InstantiateAsset(ba)) return false;
            // Called last, so the hook can already use Go(), Tf() and RootPLink; the object is
            // still inactive then. The window case keeps the same order.
            v->OnViewAssetCreate();
            return true;
        }
        case AssetTypeWindow: {
            auto* w = KindOf<UIWndAsset>(ba, "AssetProcessor.ProcessCreate : type is not object - {0}");
            if (!w || !InstantiateAsset(ba)) return false;
            w->OnFormAssetCreate();
            return true;
        }
        default:
            return true;
    }
}

void AssetProcessor::ProcessRestore(const std::shared_ptr<BaseAsset>& ba) {
    if (!ba) {
        LumLog::LogE("AssetProcessor.ProcessRestore : invalid parameter");
        return;
    }
    // Null when the record has no living object, as with sounds and sprites, whose pose is then
    // left alone.
    if (engine::Transform* tf = ba->Tf()) {
        tf->SetLocalPosition(ba->OrignalPosition);
        tf->SetLocalEulerAngles(ba->OrignalRotate);
        tf->SetLocalScale(ba->OrignalScale);
    }
    if (ba->BaseData.Type == AssetTypeSkeleton) {
        if (auto* s = dynamic_cast<SkeletonAsset*>(ba.get())) {
            s->Sg.Reset();
            s->Sa.Reset();
        }
    }
}

void AssetProcessor::DestroyAsset(const std::shared_ptr<BaseAsset>& ba) {
    // The object may be gone already; the fields are cleared either way, because RootTf is a plain
    // pointer that must not outlast the root. A second call therefore finds nothing to destroy.
    if (engine::GameObject* go = ba->RootGo.Get()) {
        go->SetActive(false);
        engine::Object::Destroy(go);
    }
    ba->RootTf = nullptr;
    ba->RootPLink.Reset();
    ba->RootGo.Reset();
}

// False means the record was null or of the wrong class and nothing was taken apart, which
// AssetMgr::Unload takes as a reason to keep the resource.
bool AssetProcessor::ProcessDestroy(const std::shared_ptr<BaseAsset>& ba) {
    if (!ba) {
        LumLog::LogE("AssetProcessor.ProcessDestroy : invalid parameter");
        return false;
    }
    switch (ba->BaseData.Type) {
        case AssetTypeModel: {
            auto* m = KindOf<ModelAsset>(ba, "AssetProcessor.ProcessDestroy : type is not model - {0}");
            if (!m) return false;
            m->AnimationCpt.Reset();
            m->AnimatorCtrl.Reset();
            m->Render.clear();
            DestroyAsset(ba);
            return true;
        }
        case AssetTypeInstance:
            // Plain instances have no fields beyond BaseAsset, so no class check is needed.
            DestroyAsset(ba);
            return true;
        case AssetTypeAudio:
            return DropField(ba, "AssetProcessor.ProcessDestroy : type is not audio - {0}",
                             &AudioAsset::Clip);
        case AssetTypeSprite:
            return DropField(ba, "AssetProcessor.ProcessDestroy : type is not SpriteAsset - {0}",
                             &SpriteAsset::SpriteObj);
        case AssetTypeSpriteAtlas:
            return DropField(ba, "AssetProcessor.ProcessDestroy : type is not SpriteAtlasAsset - {0}",
                             &SpriteAtlasAsset::AtlasObj);
        case AssetTypeSkeleton: {
            auto* s =
                KindOf<SkeletonAsset>(ba, "AssetProcessor.ProcessDestroy : type is not SkeletonAsset - {0}");
            if (!s) return false;
            s->Sg.Reset();
            s->Sa.Reset();
            DestroyAsset(ba);
            return true;
        }
        case AssetTypeView: {
            auto* v = KindOf<UIViewAsset>(ba, "AssetProcessor.ProcessDestroy : type is not ui - {0}");
            if (!v) return false;
            // The hook runs before DestroyAsset so that the view can still reach its objects;
            // afterwards Go() and Tf() return null. Windows follow the same order.
            v->OnViewAssetDestroy();
            DestroyAsset(ba);
            return true;
        }
        case AssetTypeWindow: {
            auto* w = KindOf<UIWndAsset>(ba, "AssetProcessor.ProcessDestroy : type is not object - {0}");
            if (!w) return false;
            w->OnFormAssetDestroy();
            DestroyAsset(ba);
            return true;
        }
        // Other types hold nothing to undo, yet report success so that the caller goes on to
        // release the resource.
        default:
            return true;
    }
}

}  // namespace asset
