/*
 * Gives each object its handle and a process-wide id, and routes the static destroy calls to the
 * virtual DoDestroy.
 */
#include "engine/scene/object.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<uint64_t> g_nextInstanceId{0};
}

Object::Object() : _handle(std::make_shared<detail::ObjectHandle>()), _instanceId(++g_nextInstanceId) {
    _handle->Target = this;
}

Object::~Object() { _handle->Target = nullptr; }

void Object::Destroy(Object* obj) {
    if (!obj || obj->_destroying) return;
    obj->DoDestroy(false);
}

void Object::DestroyImmediate(Object* obj) {
    // _destroying is not checked, so FlushDestroys can finish an object already marked.
    if (!obj) return;
    obj->DoDestroy(true);
}

void Object::DontDestroyOnLoad(Object* obj) {
    if (obj) obj->DoDontDestroyOnLoad();
}

}  // namespace engine
