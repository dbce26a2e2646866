/*
 * Keeps a tree in which each object owns its children and components, and runs the component hooks
 * as activation, parenting and destruction change. Activation passes from parent to child and
 * reaches each component through ComponentBecameActive or ComponentBecameInactive, which also keep
 * the scene's lists in step. An immediate destroy marks the subtree, runs the disable hooks, then
 * the destroy hooks, and only then detaches and frees it. Hooks may change the tree or delete
 * objects during a walk, so the walks compare their list after each step, and handles show whether
 * an object still exists.
 */
#include "engine/scene/game_object.h"

#include <algorithm>

#include "engine/core/console.h"
#include "engine/scene/hook_call.h"
#include "engine/scene/rect_transform.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {
// Assigned to a loop index so that the next ++i starts the walk over at 0.
constexpr size_t kRestart = static_cast<size_t>(-1);
}  // namespace

GameObject::GameObject(std::string name, Scene* scene)
    : _name(std::move(name)), _scene(scene), _transform(this) {}

GameObject::~GameObject() {
    // Children first, then our own components, while this object is still whole.
    while (!_children.empty()) {
        // Taken out of the list before it is destroyed, so code run by its destructor does not
        // find a half-destroyed child there.
        std::unique_ptr<GameObject> child = std::move(_children.back());
        _children.pop_back();
        child.reset();
    }
    while (!_components.empty()) {
        std::unique_ptr<Component> c = std::move(_components.back());
        _components.pop_back();
        c.reset();
    }
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    // A child joins its parent's scene, which need not be the current one.
    Scene* scene = parent ? parent->_scene : &Scene::Current();
    return scene->CreateObject(std::move(name), parent);
}

GameObject* GameObject::Find(std::string_view nameOrPath) { return Scene::Current().Find(nameOrPath); }

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return _children[static_cast<size_t>(index)].get();
}

Component* GameObject::GetComponentAt(int index) const {
    if (index < 0 || index >= ComponentCount()) return nullptr;
    return _components[static_cast<size_t>(index)].get();
}

GameObject* GameObject::Root() {
    GameObject* o = this;
    while (o->_parent) o = o->_parent;
    return o;
}

bool GameObject::KeptAcrossScenes() const {
    const GameObject* o = this;
    while (o->_parent) o = o->_parent;
    // Only the root's flag counts, so a whole tree is kept or dropped together.
    return o->_keep;
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    if (!ancestor) return false;
    // The walk starts at the object itself, so an object counts as its own child; SetParent relies
    // on this.
    for (const GameObject* o = this; o; o = o->_parent) {
        if (o == ancestor) return true;
    }
    return false;
}

int GameObject::GetSiblingIndex() const {
    // Root objects have no parent list, so the scene keeps their order.
    if (!_parent) return _scene->RootIndex(this);
    for (size_t i = 0; i < _parent->_children.size(); ++i) {
        if (_parent->_children[i].get() == this) return static_cast<int>(i);
    }
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    if (!_parent) {
        _scene->MoveRoot(this, index);
        return;
    }
    auto& list = _parent->_children;
    int from = GetSiblingIndex();
    int last = static_cast<int>(list.size()) - 1;
    // The index is clamped and means the final position. Moving A to 2 in A B C D first leaves B C
    // D, then gives B C A D.
    int to = index < 0 ? 0 : (index > last ? last : index);
    if (from < 0 || from == to) return;
    auto self = std::move(list[static_cast<size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + to, std::move(self));
}

GameObject* GameObject::FindChild(std::string_view path) const {
    if (path.empty()) return nullptr;
    // A name may itself contain '/', so the whole text is tried as one name first.
    for (const auto& c : _children) {
        if (c->_name == path) return c.get();
    }
    size_t slash = path.find('/');
    if (slash == std::string_view::npos) return nullptr;
    std::string_view head = path.substr(0, slash);
    std::string_view rest = path.substr(slash + 1);
    for (const auto& c : _children) {
        if (c->_name == head) {
            // A trailing slash is accepted: "a/" finds "a".
            if (rest.empty()) return c.get();
            // Siblings may share a name, so a failed search under one goes on to the next: with
            // two children called "a", "a/b" is found even if only the second has a "b".
            if (GameObject* found = c->FindChild(rest)) return found;
        }
    }
    return nullptr;
}

GameObject* GameObject::FindInDescendants(std::string_view name) const {
    for (const auto& c : _children) {
        if (c->_name == name) return c.get();
        // Depth first: everything below one child is searched before the next sibling is looked
        // at.
        if (GameObject* found = c->FindInDescendants(name)) return found;
    }
    return nullptr;
}

// ---- activation --------------------------------------------------------------------------

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    // Under an inactive parent only the object's own flag changes, and no hook runs until the
    // parent becomes active.
    UpdateActiveInHierarchy(_parent ? _parent->_activeInHierarchy : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && _activeSelf;
    // An unchanged state ends the walk here, since nothing below can change either. This also
    // makes a repeated visit after a restart harmless.
    if (now == _activeInHierarchy) return;
    _activeInHierarchy = now;
    auto handle = Handle();
    // Hooks may destroy components or objects, or flip the activation back; re-check each step.
    // When a list changed under us the walk starts over: the steps are no-ops for what is done.
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        size_t count = _components.size();
        if (now) {
            ComponentBecameActive(c);
        } else {
            ComponentBecameInactive(c);
        }
        // A hook may have deleted this object, whose members must then not be touched, or switched
        // it back, in which case the nested call has already done the rest.
        if (!handle->Target || _activeInHierarchy != now) return;
        // Without the restart, a hook at index 1 that removed component 0 would move the next
        // component into slot 1, and the walk would step over it.
        if (_components.size() != count || i >= count || _components[i].get() != c) i = kRestart;
    }
    for (size_t i = 0; i < _children.size(); ++i) {
        GameObject* child = _children[i].get();
        size_t count = _children.size();
        child->UpdateActiveInHierarchy(now);
        if (!handle->Target || _activeInHierarchy != now) return;
        if (_children.size() != count || i >= count || _children[i].get() != child) i = kRestart;
    }
}

void GameObject::ComponentBecameActive(Component* c) {
    if (c->_destroyed) return;
    auto handle = c->Handle();
    if (!c->_awoken) {
        // Set before the call, so an Awake that causes another activation does not run a second
        // time.
        c->_awoken = true;
        CallHook(c, "Awake", [c] { c->Awake(); });
        // If Awake deactivated the object, OnEnable waits for the next activation.
        if (!handle->Target || !_activeInHierarchy) return;
    }
    // Awake runs for a disabled component too, but OnEnable does not. Testing both flags after
    // Awake respects a SetEnabled call made inside it and avoids a second OnEnable.
    if (c->_enabled && !c->_on) {
        c->_on = true;
        _scene->Register(c);
        // Start is queued with the scene, not called here, so it comes after Awake and OnEnable.
        if (!c->_started) _scene->QueueStart(c);
        CallHook(c, "OnEnable", [c] { c->OnEnable(); });
    }
}

void GameObject::ComponentBecameInactive(Component* c) {
    if (!c->_on) return;
    // Cleared before the hook, so an OnDisable that disables or destroys its own component does
    // not cause a second OnDisable.
    c->_on = false;
    _scene->Unregister(c);
    CallHook(c, "OnDisable", [c] { c->OnDisable(); });
}

void GameObject::AttachComponent(std::unique_ptr<Component> comp) {
    Component* c = comp.get();
    c->_gameObject = this;
    _components.push_back(std::move(comp));
    // The owner and the list are already set, so OnAttach can reach the object. It runs before
    // Awake and also on inactive objects.
    c->OnAttach();
    if (_activeInHierarchy) ComponentBecameActive(c);
}

// ---- parenting ---------------------------------------------------------------------------

std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    if (!_parent) return _scene->TakeRoot(this);
    auto& list = _parent->_children;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) {
            // Ownership passes to the caller, who must store the pointer in another list; letting
            // it go deletes the object and its subtree.
            std::unique_ptr<GameObject> self = std::move(list[i]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            _parent = nullptr;
            return self;
        }
    }
    return nullptr;
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    // This also rejects an object as its own parent. A cycle would make every walk up the parents
    // endless.
    if (parent && parent->IsChildOf(this)) {
        Console::Error("GameObject.SetParent: " + _name + " cannot go under its own descendant " +
                       parent->_name);
        return;
    }
    if (parent && parent->_scene != _scene) {
        Console::Error("GameObject.SetParent: " + _name + " and " + parent->_name +
                       " are in different scenes");
        return;
    }
    // World values depend on the current parent, so they are read before detaching.
    Vector3 worldPos = _transform.Position();
    Vector3 worldEuler = _transform.EulerAngles();
    Vector3 worldScale = _transform.LossyScale();

    std::unique_ptr<GameObject> self = DetachFromParent();
    if (!self) return;
    if (parent) {
        _parent = parent;
        parent->_children.push_back(std::move(self));
    } else {
        _scene->AddRoot(std::move(self));
    }
    _transform.MarkDirty();

    if (worldPositionStays) {
        Vector3 parentScale = parent ? parent->_transform.LossyScale() : Vector3::One();
        // Local scale is world scale over parent scale: 2 under a parent of 4 gives 0.5. A parent
        // scale of 0 leaves the world value as it is.
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        _transform.SetLocalScale({safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                                  safeDiv(worldScale.z, parentScale.z)});
        _transform.SetEulerAngles(worldEuler);
        _transform.SetPosition(worldPos);
    } else if (_transform._rect) {
        _transform._rect->Apply();
    }
    // Activation comes last, so hooks see the object in its new place with its transform set.
    UpdateActiveInHierarchy(parent ? parent->_activeInHierarchy : true);
}

// ---- destruction -------------------------------------------------------------------------

void GameObject::DoDontDestroyOnLoad() {
    if (_parent) Console::Warning("DontDestroyOnLoad only keeps root objects; " + _name + " has a parent");
    // The flag is set despite the warning. It has no effect while there is a parent, but counts
    // once the object is a root.
    _keep = true;
}

// Hooks of the doomed subtree may destroy members of it again; those requests are no-ops, as
// everything below goes with this object anyway.
void GameObject::MarkTearingDown() {
    _tearingDown = true;
    _destroying = true;
    // The whole subtree is marked before any hook runs, so a hook that destroys one of these
    // objects immediately returns early in DoDestroy.
    for (const auto& c : _children) c->MarkTearingDown();
}

void GameObject::RunDisable() {
    // An inactive object has no enabled components left to switch off, and neither has anything
    // below it.
    if (!_activeInHierarchy) return;
    // As if deactivated, without touching the active flag the object reports.
    _activeInHierarchy = false;
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        size_t count = _components.size();
        ComponentBecameInactive(c);
        if (_components.size() != count || i >= count || _components[i].get() != c) i = kRestart;
    }
    for (size_t i = 0; i < _children.size(); ++i) {
        GameObject* child = _children[i].get();
        size_t count = _children.size();
        child->RunDisable();
        if (_children.size() != count || i >= count || _children[i].get() != child) i = kRestart;
    }
}

void GameObject::RunDestroyHooks() {
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        size_t count = _components.size();
        if (c->_awoken && !c->_destroyed) {
            // Set before the hook, so a restarted walk or a destroy request from inside OnDestroy
            // does not run it again.
            c->_destroyed = true;
            CallHook(c, "OnDestroy", [c] { c->OnDestroy(); });
        }
        // A component that never awoke gets no OnDestroy, but is still marked so that it cannot
        // become active any more.
        c->_destroyed = true;
        if (_components.size() != count || i >= count || _components[i].get() != c) i = kRestart;
    }
    // Destroy hooks run from parent to children, while the destructor later frees the children
    // first.
    for (size_t i = 0; i < _children.size(); ++i) {
        GameObject* child = _children[i].get();
        size_t count = _children.size();
        child->RunDestroyHooks();
        if (_children.size() != count || i >= count || _children[i].get() != child) i = kRestart;
    }
}

void GameObject::DoDestroy(bool immediate) {
    if (!immediate) {
        _destroying = true;
        // The object stays in the tree and keeps its active state for now.
        _scene->QueueDestroy(this);
        return;
    }
    if (_tearingDown) return;
    MarkTearingDown();
    auto handle = Handle();
    RunDisable();
    // A hook may have caused this object to be freed, so the handle is asked before any member is
    // used again.
    if (!handle->Target) return;
    RunDestroyHooks();
    if (!handle->Target) return;
    // Detaching first takes the object out of its parent's or the scene's list, so the destructor
    // runs on something no walk can reach.
    std::unique_ptr<GameObject> self = DetachFromParent();
    self.reset();
}

void GameObject::RemoveDestroyedComponent(Component* c) {
    auto it = std::find_if(_components.begin(), _components.end(),
                           [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    // A component already marked as destroyed is left to the call that marked it, so destroying it
    // from its own OnDestroy does not free it while the hook runs.
    if (it == _components.end() || c->_destroyed) return;
    auto handle = c->Handle();
    ComponentBecameInactive(c);
    if (!handle->Target) return;
    // OnDisable may have destroyed the component in a nested call, hence the second look at the
    // flag.
    if (c->_awoken && !c->_destroyed) {
        c->_destroyed = true;
        CallHook(c, "OnDestroy", [c] { c->OnDestroy(); });
        if (!handle->Target) return;
    }
    c->_destroyed = true;
    // Hooks may have added or removed components, which makes the earlier iterator invalid, so the
    // position is searched again.
    it = std::find_if(_components.begin(), _components.end(),
                      [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    if (it == _components.end()) return;
    // Ownership is taken before the slot is erased, so the destructor runs once the list no longer
    // contains the component.
    std::unique_ptr<Component> owned = std::move(*it);
    _components.erase(it);
    owned.reset();
}

}  // namespace engine
