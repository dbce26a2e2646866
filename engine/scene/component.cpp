/*
 * Lets a component reach its object, switch on or off and be destroyed. The owning GameObject runs
 * the hooks and holds the memory, so most calls do nothing before the component is attached.
 */
#include "engine/scene/component.h"

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

Component::~Component() {
    // Takes the component off the scene's lists, so the scene keeps no pointer to freed memory.
    if (_gameObject && _gameObject->_scene) _gameObject->_scene->Unregister(this);
}

Transform* Component::GetTransform() const { return _gameObject ? _gameObject->GetTransform() : nullptr; }

const std::string& Component::Name() const {
    static const std::string kNone;
    return _gameObject ? _gameObject->Name() : kNone;
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // Under an inactive object only the flag changes; ComponentBecameActive reads it when the
    // object is activated.
    if (!_gameObject || !_gameObject->ActiveInHierarchy() || _destroyed) return;
    if (enabled) {
        _gameObject->ComponentBecameActive(this);
    } else {
        _gameObject->ComponentBecameInactive(this);
    }
}

void Component::DoDestroy(bool immediate) {
    if (!_gameObject) return;
    if (!immediate) {
        // A deferred destroy only marks and queues the component; it stays attached for now.
        _destroying = true;
        _gameObject->_scene->QueueDestroy(this);
        return;
    }
    _gameObject->RemoveDestroyedComponent(this);
}

void Component::DoDontDestroyOnLoad() {
    if (_gameObject) Object::DontDestroyOnLoad(_gameObject);
}

}  // namespace engine
