#pragma once
// Base of everything that lives in a scene, and weak references that notice destruction.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

class Object;

namespace detail {
// Shared between an object and every Ref to it; cleared when the object is destroyed.
struct ObjectHandle {
    Object* Target = nullptr;
};
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Destroy() was called and the object goes away at the end of the frame.
    bool IsDestroying() const { return _destroying; }
    uint64_t InstanceId() const { return _instanceId; }

    // Deferred to the end of the current frame (or of the next scene tick); nullptr is ignored.
    // A GameObject takes its children and components with it; a Component leaves its object.
    static void Destroy(Object* obj);
    // At once: OnDisable/OnDestroy run now and the memory is released before returning.
    static void DestroyImmediate(Object* obj);
    // Keeps the object's root across Scene::LoadScene.
    static void DontDestroyOnLoad(Object* obj);

    const std::shared_ptr<detail::ObjectHandle>& Handle() const { return _handle; }

protected:
    virtual void DoDestroy(bool immediate) = 0;
    virtual void DoDontDestroyOnLoad() = 0;
    bool _destroying = false;

private:
    std::shared_ptr<detail::ObjectHandle> _handle;
    uint64_t _instanceId;
};

// A pointer that reads as null once its object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}     // NOLINT
    Ref(T* obj) : _ptr(obj) {  // NOLINT: converts like a pointer
        if (obj) _handle = static_cast<const Object*>(obj)->Handle();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(o.Get()) {}  // NOLINT

    T* Get() const { return (_handle && _handle->Target) ? _ptr : nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    explicit operator bool() const { return IsAlive(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() {
        _ptr = nullptr;
        _handle.reset();
    }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    T* _ptr = nullptr;
    std::shared_ptr<detail::ObjectHandle> _handle;
};

}  // namespace engine
