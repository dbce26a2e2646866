/*
 * Puts a liveness test in front of each engine call, so a target that is null or being destroyed
 * ends the call quietly. Transforms are judged through Alive by the game object that carries them.
 * Parenting takes one of two routes: a live parent keeps local values, while a null one goes
 * through DetachToRoot, which keeps world values.
 */
#include "framework/base/object_util.h"

#include <string>

#include "engine/prefab/prefab.h"
#include "framework/base/lum_log.h"

namespace fw {

namespace {

bool Alive(const engine::Transform* tf) { return tf != nullptr && ObjectUtil::IsAlive(tf->GetGameObject()); }

// Made again whenever the static reference is empty or its object is being destroyed, so callers
// get a usable holder.
engine::GameObject* NullParent() {
    static engine::Ref<engine::GameObject> holder;
    if (!holder || holder->IsDestroying()) holder = engine::GameObject::Create("NullParent");
    return holder.Get();
}

}  // namespace

void ObjectUtil::Destroy(engine::Object* obj) {
    if (IsAlive(obj)) engine::Object::Destroy(obj);
}

engine::GameObject* ObjectUtil::Clone(const engine::GameObject* original, engine::GameObject* parent) {
    if (!IsAlive(original) || (parent != nullptr && !IsAlive(parent))) return nullptr;
    // Through the prefab form: what a prefab of the original would build is the copy.
    std::vector<std::string> faults;
    // Serialising and instantiating add to the same fault list, which is logged even when no copy
    // results.
    auto prefab = engine::prefab::Prefab::FromJson(engine::prefab::Prefab::Serialize(original, &faults),
                                                   original->Name());
    engine::GameObject* copy = prefab ? prefab->Instantiate(parent, true, &faults) : nullptr;
    for (const std::string& fault : faults) LumLog::LogE("ObjectUtil.Clone : " + fault);
    return copy;
}

void ObjectUtil::DontDestroyOnLoad(engine::Object* obj) {
    if (IsAlive(obj)) engine::Object::DontDestroyOnLoad(obj);
}

void ObjectUtil::SetActive(engine::GameObject* go, bool active) {
    if (IsAlive(go) && go->ActiveSelf() != active) go->SetActive(active);
}

void ObjectUtil::SetParent(engine::Transform* tf, engine::Transform* parent) {
    if (!Alive(tf)) return;
    if (parent == nullptr) {
        DetachToRoot(tf);
        return;
    }
    // Only nullptr means detach; a parent being destroyed leaves tf where it was.
    if (!Alive(parent)) return;
    tf->SetParent(parent, false);
}

void ObjectUtil::DetachToRoot(engine::Transform* tf) {
    if (!Alive(tf)) return;
    engine::GameObject* holder = NullParent();
    // Order matters: the second call takes tf out again, so the holder does not keep it.
    tf->SetParent(holder->GetTransform(), true);
    tf->SetParent(nullptr, true);
}

void ObjectUtil::SetPosition(engine::Transform* tf, const engine::Vector3& position) {
    if (Alive(tf)) tf->SetPosition(position);
}

void ObjectUtil::SetLocalPosition(engine::Transform* tf, const engine::Vector3& position) {
    if (Alive(tf)) tf->SetLocalPosition(position);
}

void ObjectUtil::SetLocalEulerAngles(engine::Transform* tf, const engine::Vector3& euler) {
    if (Alive(tf)) tf->SetLocalEulerAngles(euler);
}

void ObjectUtil::SetLocalScale(engine::Transform* tf, const engine::Vector3& scale) {
    if (Alive(tf)) tf->SetLocalScale(scale);
}

void ObjectUtil::SetActive(engine::Transform* tf, bool active) {
    if (Alive(tf)) SetActive(tf->GetGameObject(), active);
}

}  // namespace fw
