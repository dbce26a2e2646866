/*
 * Owns the root objects and drives the components of the scene one frame at a time. Tick drains
 * the start queue, runs the Update and LateUpdate passes over _running, then carries out queued
 * destroys and a pending load, and compacts _running last. Hooks may enable, disable or destroy
 * components in the middle of a pass, so Unregister blanks entries instead of erasing them and the
 * loops go by index. Each registered component keeps its position in _updateSlot, which lets it be
 * taken out of _running without a search.
 */
#include "engine/scene/scene.h"

#include <algorithm>

#include "engine/core/console.h"
#include "engine/scene/hook_call.h"

namespace engine {

namespace {
// Never destroyed: hooks of objects still alive at exit must not run during static teardown.
Scene* DefaultScene() {
    static Scene* scene = new Scene("Main");
    return scene;
}
Scene* g_current = nullptr;
Scene::Loader& SceneLoader() {
    static Scene::Loader loader;
    return loader;
}
}  // namespace

Scene::Scene(std::string name) : _name(std::move(name)) {
    _running.reserve(256);
    _startQueue.reserve(64);
    _startBatch.reserve(64);
    _destroyQueue.reserve(64);
    _destroyBatch.reserve(64);
}

Scene::~Scene() {
    Reset();
    if (g_current == this) g_current = nullptr;
}

Scene& Scene::Current() { return g_current ? *g_current : *DefaultScene(); }
void Scene::SetCurrent(Scene* scene) { g_current = scene; }

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    if (parent && parent->_scene != this) return parent->_scene->CreateObject(std::move(name), parent);
    std::unique_ptr<GameObject> obj(new GameObject(std::move(name), this));
    GameObject* raw = obj.get();
    if (parent) {
        raw->_parent = parent;
        // The field defaults to true; without this line a child created under an inactive parent
        // would count as active.
        raw->_activeInHierarchy = parent->_activeInHierarchy;
        parent->_children.push_back(std::move(obj));
    } else {
        AddRoot(std::move(obj));
    }
    return raw;
}

GameObject* Scene::GetRoot(int index) const {
    if (index < 0 || index >= RootCount()) return nullptr;
    return _roots[static_cast<size_t>(index)].get();
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    out.reserve(_roots.size());
    for (const auto& r : _roots) out.push_back(r.get());
    return out;
}

namespace {
GameObject* FindActiveByName(GameObject* obj, std::string_view name) {
    // An inactive object ends the search of its whole subtree, since nothing below it can be
    // active in the hierarchy.
    if (!obj->ActiveInHierarchy()) return nullptr;
    if (obj->Name() == name) return obj;
    for (int i = 0, n = obj->ChildCount(); i < n; ++i) {
        if (GameObject* f = FindActiveByName(obj->GetChild(i), name)) return f;
    }
    return nullptr;
}
}  // namespace

GameObject* Scene::Find(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    // Some objects carry a '/' in their name, so the whole text is tried as a name first.
    for (const auto& r : _roots) {
        if (GameObject* f = FindActiveByName(r.get(), nameOrPath)) return f;
    }
    std::string_view path = nameOrPath;
    if (path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
        // Equal lengths mean no leading '/' was removed, so this name has already failed above.
        // With one removed, only roots are compared: "/Canvas" finds a root named Canvas but not a
        // nested one.
        if (path.size() == nameOrPath.size()) return nullptr;
        for (const auto& r : _roots) {
            if (r->ActiveInHierarchy() && r->Name() == path) return r.get();
        }
        return nullptr;
    }
    std::string_view head = path.substr(0, slash);
    std::string_view rest = path.substr(slash + 1);
    // Several roots may share the first name, so the search goes on when one of them has no active
    // match. A trailing slash, as in "Root/", leaves rest empty and yields the root itself.
    for (const auto& r : _roots) {
        if (!r->ActiveInHierarchy() || r->Name() != head) continue;
        GameObject* f = rest.empty() ? r.get() : r->FindChild(rest);
        if (f && f->ActiveInHierarchy()) return f;
    }
    return nullptr;
}

void Scene::AddRoot(std::unique_ptr<GameObject> obj, int index) {
    obj->_parent = nullptr;
    if (index < 0 || index >= RootCount()) {
        _roots.push_back(std::move(obj));
    } else {
        _roots.insert(_roots.begin() + index, std::move(obj));
    }
}

std::unique_ptr<GameObject> Scene::TakeRoot(GameObject* obj) {
    int i = RootIndex(obj);
    if (i < 0) return nullptr;
    std::unique_ptr<GameObject> out = std::move(_roots[static_cast<size_t>(i)]);
    _roots.erase(_roots.begin() + i);
    return out;
}

int Scene::RootIndex(const GameObject* obj) const {
    for (size_t i = 0; i < _roots.size(); ++i) {
        if (_roots[i].get() == obj) return static_cast<int>(i);
    }
    return -1;
}

// The index counts positions after the object has been taken out: with roots A, B, C, moving A to
// 1 gives B, A, C. A negative index is raised to 0 because AddRoot would take it as a request to
// append.
void Scene::MoveRoot(GameObject* obj, int index) {
    std::unique_ptr<GameObject> self = TakeRoot(obj);
    if (self) AddRoot(std::move(self), index < 0 ? 0 : index);
}

void Scene::Register(Component* c) {
    if (c->_updateSlot >= 0) return;
    c->_updateSlot = static_cast<int>(_running.size());
    _running.push_back(c);
}

// The entry becomes null rather than being erased, because a pass may be walking _running and the
// other components' _updateSlot values must stay right. Both start lists are searched, since a
// Start hook can cause this call while _startBatch is still being worked through.
void Scene::Unregister(Component* c) {
    if (c->_updateSlot >= 0) {
        _running[static_cast<size_t>(c->_updateSlot)] = nullptr;
        c->_updateSlot = -1;
        _runningHoles = true;
    }
    if (c->_startQueued) {
        std::replace(_startQueue.begin(), _startQueue.end(), c, static_cast<Component*>(nullptr));
        std::replace(_startBatch.begin(), _startBatch.end(), c, static_cast<Component*>(nullptr));
        c->_startQueued = false;
    }
}

void Scene::QueueStart(Component* c) {
    if (c->_startQueued || c->_started) return;
    c->_startQueued = true;
    _startQueue.push_back(c);
}

void Scene::QueueDestroy(Object* obj) { _destroyQueue.push_back(obj->Handle()); }

// Slides the live entries down in order and rewrites their slots: [A, null, B] becomes [A, B], and
// B's slot goes from 2 to 1. Moving entries under a running pass would make its index skip
// components, so Tick does this last.
void Scene::CompactRunning() {
    size_t w = 0;
    for (size_t r = 0; r < _running.size(); ++r) {
        Component* c = _running[r];
        if (!c) continue;
        c->_updateSlot = static_cast<int>(w);
        _running[w++] = c;
    }
    _running.resize(w);
    _runningHoles = false;
}

void Scene::FlushDestroys() {
    // Destroy hooks can queue more objects while a batch is being worked through; those land in
    // the other vector and are taken on the next turn.
    while (!_destroyQueue.empty()) {
        _destroyBatch.swap(_destroyQueue);
        for (auto& h : _destroyBatch) {
            if (h->Target) Object::DestroyImmediate(h->Target);
        }
        _destroyBatch.clear();
    }
}

void Scene::Tick() {
    if (_ticking) {
        Console::Error("Scene.Tick: called from inside a frame");
        return;
    }
    _ticking = true;
    // Components enabled by another's Start start in this same frame.
    while (!_startQueue.empty()) {
        _startBatch.swap(_startQueue);
        for (size_t i = 0; i < _startBatch.size(); ++i) {
            Component* c = _startBatch[i];
            if (!c) continue;
            c->_startQueued = false;
            _startBatch[i] = nullptr;
            if (c->_started || !c->_on) continue;
            // Set before the call, so a component that throws in Start, or is disabled and enabled
            // again there, is refused by QueueStart and not started twice.
            c->_started = true;
            CallHook(c, "Start", [c] { c->Start(); });
        }
        _startBatch.clear();
    }
    // Components registered during a pass wait for the next frame.
    size_t n = _running.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _running[i];
        if (c && c->_wantsUpdate && c->_started) CallHook(c, "Update", [c] { c->Update(); });
    }
    // Read again, so an already started component that was registered during Update still gets
    // LateUpdate in this frame; one not yet started is held back by the _started check.
    n = _running.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _running[i];
        if (c && c->_wantsLateUpdate && c->_started) CallHook(c, "LateUpdate", [c] { c->LateUpdate(); });
    }
    // Must be cleared before the pending load below, or LoadScene would only store the name again
    // and return.
    _ticking = false;
    FlushDestroys();
    if (_loadPending) {
        _loadPending = false;
        LoadScene(_pendingLoad);
    }
    if (_runningHoles) CompactRunning();
}

void Scene::BroadcastApplicationPause(bool paused) {
    // The size is read on each step, so unlike the passes in Tick this also reaches components
    // registered by the hooks it calls.
    for (size_t i = 0; i < _running.size(); ++i) {
        if (Component* c = _running[i])
            CallHook(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
    }
}

void Scene::BroadcastApplicationQuit() {
    for (size_t i = 0; i < _running.size(); ++i) {
        if (Component* c = _running[i]) CallHook(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
    }
}

int Scene::RunningCount() const {
    return static_cast<int>(std::count_if(_running.begin(), _running.end(), [](Component* c) { return c; }));
}

void Scene::LoadScene(const std::string& name) {
    if (_ticking) {
        _pendingLoad = name;
        _loadPending = true;
        return;
    }
    // Handles are collected first because destroying a root runs hooks that may change _roots or
    // destroy other roots on this list. Roots created by those hooks are not on it.
    std::vector<std::shared_ptr<detail::ObjectHandle>> doomed;
    for (const auto& r : _roots) {
        if (!r->_keep) doomed.push_back(r->Handle());
    }
    for (auto& h : doomed) {
        if (h->Target) Object::DestroyImmediate(h->Target);
    }
    _name = name;
    if (SceneLoader()) SceneLoader()(*this, name);
}

void Scene::SetSceneLoader(Loader loader) { SceneLoader() = std::move(loader); }

void Scene::Reset() {
    // Last created first, so later objects (which may use earlier ones) go away first.
    while (!_roots.empty()) {
        GameObject* last = _roots.back().get();
        Object::DestroyImmediate(last);
        // The object may already be freed here, so last is only compared as an address and not
        // dereferenced. Popping a root that is still in place lets the loop end.
        if (!_roots.empty() && _roots.back().get() == last) _roots.pop_back();  // hooks refused it
    }
    _destroyQueue.clear();
    CompactRunning();
}

}  // namespace engine
