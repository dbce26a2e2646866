/*
 * Hands out one kept object per configuration path, using the object's own name as the lookup key.
 * A root with that name is returned as it is; otherwise the packaged prefab is parsed,
 * instantiated, named and kept across scenes.
 */
#include "ui/widget/ui_shared_cfg.h"

#include "engine/prefab/prefab.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "framework/base/lum_log.h"

namespace ui {

engine::GameObject* UISharedCfg::Acquire(const std::string& path) {
    // Searched by name among the roots: the name holds a '/', which Find would read as a path.
    engine::Scene& scene = engine::Scene::Current();
    for (int i = 0; i < scene.RootCount(); ++i) {
        engine::GameObject* go = scene.GetRoot(i);
        if (go->Name() == path && !go->IsDestroying()) return go;
    }
    auto data = engine::Resources::Load(path);
    if (!data) {
        fw::LumLog::LogE("UISharedCfg : no configuration - " + path);
        return nullptr;
    }
    auto prefab = engine::prefab::Prefab::Parse(data->Text(), path);
    engine::GameObject* go = prefab ? prefab->Instantiate(nullptr, true) : nullptr;
    if (go == nullptr) {
        fw::LumLog::LogE("UISharedCfg : configuration cannot be made - " + path);
        return nullptr;
    }
    // The next Acquire finds the object by this name; without it every call could make another
    // copy.
    go->SetName(path);
    engine::Object::DontDestroyOnLoad(go);
    return go;
}

}  // namespace ui
